#include "AvisoDescarga.h"

namespace gestor
{

namespace
{
    juce::String sufijoAvance (juce::int64 recibidos, juce::int64 total)
    {
        const auto cifra = total > 0 ? juce::String (juce::jmin ((juce::int64) 100, recibidos * 100 / total)) + "%"
                                     : juce::String ((double) recibidos / (1024.0 * 1024.0), 1) + " MiB";
        return juce::String::fromUTF8 ("  ·  ") + cifra;
    }
}

AvisoDescarga::AvisoDescarga (std::function<void (const juce::String&)> p) : publicar (std::move (p)) {}

void AvisoDescarga::empezar (const juce::String& texto)
{
    base = texto;
    ultimo = texto;
    publicar (texto);
}

void AvisoDescarga::avanzar (juce::int64 recibidos, juce::int64 total)
{
    const auto texto = base + sufijoAvance (recibidos, total);

    if (texto != ultimo)
    {
        ultimo = texto;
        publicar (texto);
    }
}

} // namespace gestor
