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

Instalada versionInstalada (const juce::String& bundle)
{
    if (! esNombreSimple (bundle))
        return {};

    const auto carpeta = hijo (carpetaVst3(), bundle + ".vst3");
    return carpeta.exists() ? versionDeBundle (carpeta) : Instalada();
}

Instalada versionDeBundle (const juce::File& carpeta)
{
    auto version = versionEnModuleInfo (leerTextoSano (carpeta.getChildFile ("Contents/Resources/moduleinfo.json")));

    if (version.trim().isEmpty())
        version = versionEnInfoPlist (leerTextoSano (carpeta.getChildFile ("Contents/Info.plist")));

    return Instalada::deVersion (version);
}

void leerInstaladas (Catalogo& catalogo)
{
    const auto registro = Registro::leer (archivoRegistro());
    const auto vst3 = carpetaVst3().getLinkedTarget();

    for (auto& p : catalogo.plugins)
        leerInstalada (p, registro, vst3);
}

void leerInstalada (Plugin& plugin, const Registro& registro, const juce::File& vst3)
{
    plugin.instalada = versionInstalada (plugin.bundle);
    plugin.instaladoPorElGestor = false;
    plugin.versionAnterior = {};

    const auto* colocado = registro.de (plugin.id);

    if (colocado == nullptr || ! esNombreSimple (plugin.bundle) || ! Registro::esSuyo (*colocado, vst3, plugin.bundle + ".vst3"))
        return;

    plugin.instaladoPorElGestor = true;

    if (plugin.instalada.hay() && ! plugin.instalada.legible())
        plugin.instalada = Instalada::deVersion (colocado->version);

    plugin.versionAnterior = versionGuardada (carpetaAnteriores (vst3), plugin.id);
}

bool desactualizado (const Plugin& plugin)
{
    return plugin.instalada.hay() && (! plugin.instalada.legible() || compararVersiones (plugin.instalada.version(), plugin.version) < 0);
}

juce::Array<Plugin> desactualizados (const Catalogo& catalogo)
{
    juce::Array<Plugin> lista;

    for (const auto& p : catalogo.plugins)
        if (desactualizado (p))
            lista.add (p);

    return lista;
}

EstadoPlugin estadoDe (const Plugin& plugin)
{
    if (! plugin.instalada.hay())
        return EstadoPlugin::noInstalado;

    return desactualizado (plugin) ? EstadoPlugin::actualizable : EstadoPlugin::alDia;
}

juce::StringArray novedadesQueTrae (const Plugin& plugin, bool enIngles)
{
    juce::StringArray textos;

    for (const auto& n : plugin.novedades)
        if ((! plugin.instalada.legible() || compararVersiones (plugin.instalada.version(), n.version) < 0)
            && compararVersiones (n.version, plugin.version) <= 0)
            textos.addIfNotAlreadyThere (enIngles ? n.en : n.es);

    return textos;
}

} // namespace gestor
