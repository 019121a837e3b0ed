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

} // namespace gestor
