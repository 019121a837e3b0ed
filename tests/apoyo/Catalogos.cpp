#include "Catalogos.h"
#include <Fecha.h>
#include <Suma.h>
#include <Versiones.h>
#include <Zips.h>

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

    juce::String textoCatalogo (const std::vector<PluginPrueba>& plugins, const juce::String& versionGestor,
                                const juce::String& archivoGestor, const juce::String& firmaGestor)
    {
        juce::Array<juce::var> lista;

        for (const auto& p : plugins)
        {
            auto linux = std::make_unique<juce::DynamicObject>();
            linux->setProperty ("version", p.version);
            linux->setProperty ("archivo", p.nombre + "-linux.zip");
            linux->setProperty ("bundle", p.nombre);
            linux->setProperty ("bytes", p.bytes);
            linux->setProperty ("sha256", sumaDelPlugin (p));

            auto sistemas = std::make_unique<juce::DynamicObject>();
            sistemas->setProperty ("Linux", linux.release());

            auto descripcion = std::make_unique<juce::DynamicObject>();
            descripcion->setProperty ("es", juce::String::fromUTF8 ("Descripción de ") + p.nombre);
            descripcion->setProperty ("en", "Description of " + p.nombre);

            auto nota = std::make_unique<juce::DynamicObject>();
            nota->setProperty ("version", p.version);
            nota->setProperty ("es", "Novedades de " + p.version);
            nota->setProperty ("en", "What is new in " + p.version);

            auto plugin = std::make_unique<juce::DynamicObject>();
            plugin->setProperty ("id", p.nombre.toLowerCase());
            plugin->setProperty ("nombre", p.nombre);
            plugin->setProperty ("descripcion", descripcion.release());
            plugin->setProperty ("color", lista.size() % 2 == 0 ? "#D7B579" : "#93A7B8");
            plugin->setProperty ("imagen", p.imagen);
            plugin->setProperty ("gratis", lista.size() % 3 == 0);
            plugin->setProperty ("sistemas", sistemas.release());
            plugin->setProperty ("novedades", juce::Array<juce::var> { juce::var (nota.release()) });
            lista.add (plugin.release());
        }

        auto linuxGestor = std::make_unique<juce::DynamicObject>();
        linuxGestor->setProperty ("archivo", archivoGestor);
        linuxGestor->setProperty ("firma", firmaGestor);
        auto sistemasGestor = std::make_unique<juce::DynamicObject>();
        sistemasGestor->setProperty ("Linux", linuxGestor.release());
        auto delGestor = std::make_unique<juce::DynamicObject>();
        delGestor->setProperty ("version", versionGestor);
        delGestor->setProperty ("sistemas", sistemasGestor.release());

        const auto ahora = gestor::segundosAhora();
        auto catalogo = std::make_unique<juce::DynamicObject>();
        catalogo->setProperty ("publicado", gestor::escribirFechaUtc (ahora));
        catalogo->setProperty ("caduca", gestor::escribirFechaUtc (ahora + 30 * 86400));
        catalogo->setProperty ("gestor", delGestor.release());
        catalogo->setProperty ("plugins", lista);
        // On one line, as a large catalog must be to stay within what the program reads.
        return juce::JSON::toString (juce::var (catalogo.release()), true);
    }

    void instalarBundle (const juce::String& bundle, const juce::String& version)
    {
        const auto info = gestor::carpetaVst3().getChildFile (bundle + ".vst3/Contents/Resources/moduleinfo.json");
        info.create();
        info.replaceWithText ("{ \"Name\": \"" + bundle + "\", \"Version\": \"" + version + "\" }");
    }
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

    for (const auto& p : plugins)
        if (p.instalada.isNotEmpty())
            instalarBundle (p.nombre, p.instalada);

    return archivo;
}
