/*
 * Keeps the interface language as one atomic flag, Spanish at first, and works out the language to
 * speak from the settings or, failing those, the environment.
 */
#include "Idioma.h"

#include <cstdlib>

std::atomic<bool> ingles { false };

juce::String texto (const char* en, const char* es)
{
    return juce::String::fromUTF8 (ingles ? en : es);
}

juce::String idiomaDelSistema()
{
    // An empty variable counts as unset, as it does for the system's own message catalogs.
    const auto variable = [] (const char* nombre)
    {
        const auto* valor = std::getenv (nombre);
        return valor != nullptr ? juce::String::fromUTF8 (valor) : juce::String();
    };

    auto lista = juce::StringArray::fromTokens (variable ("LANGUAGE"), ":", "");
    lista.removeEmptyStrings();
    // StringArray gives an empty text past its end, so an unset LANGUAGE falls through to the loop
    // below.
    auto idioma = lista[0];

    for (auto* nombre : { "LC_ALL", "LC_MESSAGES", "LANG" })
        if (idioma.isEmpty())
            idioma = variable (nombre);

    return idioma.startsWith ("es") ? "es" : "en";
}

juce::String idiomaElegido (const juce::PropertySet& ajustes)
{
    // A kept value other than "en" counts as Spanish.
    return ajustes.getValue ("idioma", idiomaDelSistema()) == "en" ? "en" : "es";
}
