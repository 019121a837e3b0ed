#include "Nombres.h"

namespace gestor
{

bool esNombreSimple (const juce::String& nombre)
{
    // A NUL cannot reach here: it ends a juce::String, and JUCE's JSON parser refuses one.
    return nombre.isNotEmpty() && nombre != "." && nombre != ".."
        && ! nombre.containsAnyOf ("/\\") && ! nombre.startsWithChar ('~');
}

juce::File hijo (const juce::File& carpeta, const juce::String& nombre)
{
    jassert (esNombreSimple (nombre));
    return juce::File (carpeta.getFullPathName() + juce::File::getSeparatorString() + nombre);
}

juce::String marcaPropia()
{
    static const char* const letras = "abcdefghijklmnopqrstuvwxyz0123456789";
    auto& azar = juce::Random::getSystemRandom();
    juce::String marca;

    for (int i = 0; i < 6; ++i)
        marca += juce::String::charToString ((juce::juce_wchar) letras[azar.nextInt (36)]);

    return marca;
}

} // namespace gestor
