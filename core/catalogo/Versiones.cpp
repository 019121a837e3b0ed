/*
 * Works out which version of a plugin is on disk and what that means against the catalog.
 * leerInstaladas opens the record once and has leerInstalada fill the plugins' fields from the
 * bundle folders, where versionDeBundle cuts the version out of the bundle's own files.
 * desactualizado, estadoDe and novedadesQueTrae then judge by those fields without touching the
 * disk, so their answers are as fresh as the last reading.
 */
#include "Versiones.h"
#include <base/Idioma.h>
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

    // A text without marca comes back whole, unlike in despuesDe, which then gives an empty one.
    juce::String antesDe (const juce::String& texto, const juce::String& marca)
    {
        return texto.upToFirstOccurrenceOf (marca, false, false);
    }
}

juce::String versionEnModuleInfo (const juce::String& texto)
{
    // The key is searched with its quotes, so a longer name ending in Version does not match. From
    // "Version": "2.1.0", the inner step leaves : "2.1.0", the next 2.1.0", and the last 2.1.0.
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

namespace
{
    // The bundle of this name in the first system folder that holds one; none when none does.
    juce::File bundleDelSistema (const juce::String& bundle)
    {
        if (esNombreSimple (bundle))
            for (const auto& sistema : carpetasVst3DelSistema())
                if (const auto carpeta = hijo (sistema, bundle + ".vst3"); carpeta.exists())
                    return carpeta;

        return {};
    }
}

Instalada versionDelSistema (const juce::String& bundle)
{
    const auto carpeta = bundleDelSistema (bundle);
    return carpeta == juce::File() ? Instalada() : versionDeBundle (carpeta);
}

juce::File carpetaDeSuBundle (const Plugin& plugin)
{
    // The user's copy is known from the last reading, while the system folders are searched again
    // here.
    if (plugin.instalada.hay())
        return carpetaVst3();

    const auto delSistema = bundleDelSistema (plugin.bundle);
    return delSistema == juce::File() ? juce::File() : delSistema.getParentDirectory();
}

Instalada versionDeBundle (const juce::File& carpeta)
{
    auto version = versionEnModuleInfo (leerTextoSano (carpeta.getChildFile ("Contents/Resources/moduleinfo.json")));

    // Info.plist is read only when moduleinfo.json gives no version or a blank one.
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
    // Needs the line above done first: the system folders are searched only when the user has no
    // copy.
    plugin.delSistema = plugin.instalada.hay() ? Instalada() : versionDelSistema (plugin.bundle);
    // Cleared before the early return below, so that a plugin without a matching record does not
    // keep what an earlier reading found.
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
    // legible() is tested first, so that only a version that could be read is compared. With 2.0.0
    // in the catalog, an installed 1.9.0 is outdated and an installed 2.0.0 is not.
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
        return plugin.delSistema.hay() ? EstadoPlugin::delSistema : EstadoPlugin::noInstalado;

    return desactualizado (plugin) ? EstadoPlugin::actualizable : EstadoPlugin::alDia;
}

juce::String textoDeEstado (EstadoPlugin estado)
{
    switch (estado)
    {
        case EstadoPlugin::noInstalado:  return texto ("NOT INSTALLED", "NO INSTALADO");
        case EstadoPlugin::actualizable: return texto ("UPDATE AVAILABLE", "ACTUALIZACIÓN DISPONIBLE");
        case EstadoPlugin::delSistema:   return texto ("INSTALLED BY THE SYSTEM", "INSTALADO POR EL SISTEMA");
        // Leaves the switch for the return below, so that the function ends in a text on every
        // path.
        case EstadoPlugin::alDia:        break;
    }

    return texto ("UP TO DATE", "AL DÍA");
}

juce::StringArray novedadesQueTrae (const Plugin& plugin, bool enIngles)
{
    juce::StringArray textos;

    // With 1.0.0 installed and 1.2.0 in the catalog, notes of 1.1.0 and 1.2.0 pass, while those of
    // 1.0.0 and 1.3.0 do not.
    for (const auto& n : plugin.novedades)
        if ((! plugin.instalada.legible() || compararVersiones (plugin.instalada.version(), n.version) < 0)
            && compararVersiones (n.version, plugin.version) <= 0)
            textos.addIfNotAlreadyThere (enIngles ? n.en : n.es);

    return textos;
}

} // namespace gestor
