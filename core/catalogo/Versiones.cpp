#include "Versiones.h"
#include <base/Texto.h>
#include <base/Version.h>
#include <disco/Lugares.h>
#include <disco/Nombres.h>

namespace gestor
{

namespace
{
    juce::String despuesDe (const juce::String& texto, const juce::String& marca)
    {
        return texto.contains (marca) ? texto.fromFirstOccurrenceOf (marca, false, false) : juce::String();
    }

    juce::String antesDe (const juce::String& texto, const juce::String& marca)
    {
        return texto.upToFirstOccurrenceOf (marca, false, false);
    }
}

juce::String versionEnModuleInfo (const juce::String& texto)
{
    return antesDe (despuesDe (despuesDe (texto, "\"Version\""), "\""), "\"");
}

juce::String versionEnInfoPlist (const juce::String& texto)
{
    return antesDe (despuesDe (despuesDe (texto, "<key>CFBundleShortVersionString</key>"), "<string>"), "</string>");
}

juce::String versionInstalada (const juce::String& bundle)
{
    if (! esNombreSimple (bundle))
        return {};

    const auto carpeta = hijo (carpetaVst3(), bundle + ".vst3");
    return carpeta.exists() ? versionDeBundle (carpeta) : juce::String();
}

juce::String versionDeBundle (const juce::File& carpeta)
{
    auto version = versionEnModuleInfo (leerTextoSano (carpeta.getChildFile ("Contents/Resources/moduleinfo.json")));

    if (version.isEmpty())
        version = versionEnInfoPlist (leerTextoSano (carpeta.getChildFile ("Contents/Info.plist")));

    return version.isNotEmpty() ? version.trim() : juce::String ("?");
}

bool desactualizado (const Plugin& plugin)
{
    return plugin.instalada.isNotEmpty() && compararVersiones (plugin.instalada, plugin.version) < 0;
}

juce::Array<Plugin> desactualizados (const Catalogo& catalogo)
{
    juce::Array<Plugin> lista;

    for (const auto& p : catalogo.plugins)
        if (desactualizado (p))
            lista.add (p);

    return lista;
}

} // namespace gestor
