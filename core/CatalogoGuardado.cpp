/*
 * Keeps a copy of each source's catalog text on disk and reads it back as a Catalogo. Saving and
 * reading meet in catalogoGuardado, which derives the same file name from the same source.
 * Installed versions are looked up again at each read rather than stored.
 */
#include "CatalogoGuardado.h"
#include "Comprobacion.h"
#include "Disco.h"
#include "Imagenes.h"
#include "Json.h"
#include "Suma.h"
#include "Versiones.h"

namespace gestor
{

juce::File carpetaCatalogosGuardados()
{
    return carpetaImagenes().getParentDirectory().getChildFile ("catalogos");
}

juce::File catalogoGuardado (const juce::String& origen)
{
    // An origin that starts with "http" is hashed as it stands; any other is taken as a file and
    // hashed by its full path.
    const auto clave = origen.startsWith ("http") ? origen : archivoDeCatalogo (origen).getFullPathName();

    Suma suma;
    suma.anadir (clave.toRawUTF8(), clave.getNumBytesAsUTF8());
    return carpetaCatalogosGuardados().getChildFile (suma.hex() + ".json");
}

juce::Result guardarCatalogo (const juce::String& origen, const juce::String& texto)
{
    const auto archivo = catalogoGuardado (origen);

    if (const auto r = archivo.getParentDirectory().createDirectory(); r.failed())
        return r;

    return reemplazarArchivo (archivo, juce::MemoryBlock (texto.toRawUTF8(), texto.getNumBytesAsUTF8()), 0600);
}

Catalogo catalogoGuardadoDe (const juce::String& origen)
{
    // The kept file is the program's own: a link standing in its place is not read.
    const auto json = analizarJson (leerArchivoCatalogo (catalogoGuardado (origen), false));

    // Text that does not parse to an object gives an empty catalog, not an error.
    if (! json.isObject())
        return {};

    auto catalogo = leerCatalogo (json, "Linux");

    for (auto& p : catalogo.plugins)
        p.instalada = versionInstalada (p.bundle);

    return catalogo;
}

} // namespace gestor
