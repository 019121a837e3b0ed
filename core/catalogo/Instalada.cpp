/*
 * Builds the unreadable and known-version states and gives the text shown for each.
 */
#include "Instalada.h"

namespace gestor
{

Instalada Instalada::ilegible()
{
    Instalada i;
    i.estado = Estado::ilegible;
    return i;
}

Instalada Instalada::deVersion (const juce::String& version)
{
    auto i = ilegible();

    // Only text left after trimming makes a version: " 1.2 " gives "1.2", while blanks alone keep
    // the unreadable state set above.
    if (const auto limpia = version.trim(); limpia.isNotEmpty())
    {
        i.estado = Estado::version;
        i.leida = limpia;
    }

    return i;
}

juce::String Instalada::texto() const
{
    switch (estado)
    {
        case Estado::ninguna:  return {};
        case Estado::ilegible: return "?";
        case Estado::version:  return leida;
    }

    return {};
}

} // namespace gestor
