/*
 * Gathers a plugin's notes in the current language and joins them; both forms share one fallback
 * sentence.
 */
#include "Novedades.h"
#include <base/Idioma.h>
#include <base/Version.h>
#include <catalogo/Versiones.h>

namespace
{
    juce::String unidas (const juce::StringArray& textos, const juce::String& separador)
    {
        if (textos.isEmpty())
            return texto ("Bug fixes and quality-of-life improvements", "Corrección de errores y mejoras de uso");

        return textos.joinIntoString (separador);
    }
}

juce::String textoNovedades (const gestor::Plugin& plugin)
{
    return unidas (gestor::novedadesQueTrae (plugin, ingles), juce::String::fromUTF8 (" · "));
}

juce::String notasDeLaVersion (const gestor::Plugin& plugin)
{
    juce::StringArray textos;

    // Several entries may compare equal to the catalog's version, and each adds its text. An empty
    // text counts as a note, so it keeps the fallback away.
    for (const auto& n : plugin.novedades)
        if (gestor::compararVersiones (n.version, plugin.version) == 0)
            textos.addIfNotAlreadyThere (ingles ? n.en : n.es);

    return unidas (textos, "\n");
}
