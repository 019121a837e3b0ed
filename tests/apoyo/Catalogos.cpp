/*
 * Turns lists of PluginPrueba into a catalog, its plugin archives and the bundles already
 * installed. archivoDe is the common source: the catalog's sizes and sums come from it, and
 * escribirArchivos writes what it gives, so zips::crear has to produce the same bytes for the same
 * entries on each call. escribirCatalogo writes no archives; a test that downloads them calls
 * escribirArchivos with the same list.
 */
#include "Catalogos.h"
#include <Zips.h>
#include <base/Fecha.h>
#include <catalogo/Catalogo.h>
#include <catalogo/Versiones.h>
#include <confianza/Suma.h>
#include <disco/Lugares.h>

gestor::Instalada instaladaDe (const juce::String& texto)
{
    if (texto.isEmpty())
        return {};

    return texto == "?" ? gestor::Instalada::ilegible() : gestor::Instalada::deVersion (texto);
}

namespace
{
    juce::MemoryBlock archivoDe (const PluginPrueba& p)
    {
        return zips::crear (zips::bundle (p.nombre, p.version));
    }

    juce::String sumaDelPlugin (const PluginPrueba& p)
    {
        return p.sha256.isNotEmpty() ? p.sha256 : sumaDe (archivoDe (p));
    }

    // indice varies the cards by position: 0 gets the first colour and is free, 1 the second
    // colour and not free, 2 the first and not free, 3 the second and free.
    gestor::Plugin pluginDe (const PluginPrueba& p, int indice)
    {
        gestor::Plugin plugin;
        plugin.id = p.nombre.toLowerCase();
        plugin.nombre = p.nombre;
        plugin.descripcionEs = juce::String::fromUTF8 ("Descripción de ") + p.nombre;
        plugin.descripcionEn = "Description of " + p.nombre;
        plugin.color = indice % 2 == 0 ? "#D7B579" : "#93A7B8";
        plugin.imagen = p.imagen;
        plugin.gratis = indice % 3 == 0;
        plugin.version = p.version;
        plugin.archivo = p.nombre + "-linux.zip";
        plugin.bundle = p.nombre;
        // Zero counts as a declared size; only a negative one is replaced by the size of the real
        // archive.
        plugin.bytes = p.bytes >= 0 ? p.bytes : (juce::int64) archivoDe (p).getSize();
        plugin.sha256 = sumaDelPlugin (p);
        plugin.novedades.add ({ p.version, "Novedades de " + p.version, "What is new in " + p.version });
        return plugin;
    }

    juce::String textoCatalogo (const std::vector<PluginPrueba>& plugins, const juce::String& versionGestor,
                                const juce::String& archivoGestor, const juce::String& firmaGestor)
    {
        gestor::Catalogo catalogo;

        // The size before the add is the position of the new plugin, so the first one gets 0.
        for (const auto& p : plugins)
            catalogo.plugins.add (pluginDe (p, catalogo.plugins.size()));

        catalogo.versionGestor = versionGestor;
        catalogo.archivoGestor = archivoGestor;
        catalogo.firmaGestor = firmaGestor;
        // Read once for both dates, which keeps them exactly 30 * 86400 = 2592000 seconds apart.
        const auto ahora = gestor::segundosAhora();
        catalogo.publicado = gestor::escribirFechaUtc (ahora);
        catalogo.caduca = gestor::escribirFechaUtc (ahora + 30 * 86400);
        // On one line, as a large catalog must be to stay within what the program reads.
        return juce::JSON::toString (gestor::escribirCatalogo (catalogo, "Linux"), true);
    }

}

void ponerBundle (const juce::File& carpeta, const juce::String& bundle, const juce::String& version)
{
    const auto info = carpeta.getChildFile (bundle + ".vst3/Contents/Resources/moduleinfo.json");
    // Makes the missing folders of the bundle as well, which replaceWithText would not do.
    info.create();
    info.replaceWithText ("{ \"Name\": \"" + bundle + "\", \"Version\": \"" + version + "\" }");
}

juce::String sumaDe (const juce::MemoryBlock& archivo)
{
    gestor::Suma suma;
    suma.anadir (archivo.getData(), archivo.getSize());
    return suma.hex();
}

void escribirArchivos (const juce::File& carpeta, const std::vector<PluginPrueba>& plugins)
{
    for (const auto& p : plugins)
        zips::guardar (carpeta.getChildFile (p.nombre + "-linux.zip"), archivoDe (p));
}

juce::File escribirCatalogo (const juce::File& archivo, const std::vector<PluginPrueba>& plugins,
                             const juce::String& versionGestor, const juce::String& archivoGestor, const juce::String& firmaGestor)
{
    archivo.getParentDirectory().createDirectory();
    archivo.replaceWithText (textoCatalogo (plugins, versionGestor, archivoGestor, firmaGestor));

    // carpetaVst3 is asked at this moment, so the test's home folder must be in place before the
    // call. Plugins with an empty instalada leave the folder as it was.
    for (const auto& p : plugins)
        if (p.instalada.isNotEmpty())
            ponerBundle (gestor::carpetaVst3(), p.nombre, p.instalada);

    return archivo;
}
