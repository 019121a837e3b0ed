#include "CatalogoGuardado.h"
#include <base/Resultado.h>
#include <catalogo/Comprobacion.h>
#include <catalogo/Versiones.h>
#include <confianza/Suma.h>
#include <disco/Disco.h>
#include <disco/Lugares.h>

namespace gestor
{

juce::File catalogoGuardado (const Origen& origen)
{
    const auto clave = origen.clave();

    Suma suma;
    suma.anadir (clave.toRawUTF8(), clave.getNumBytesAsUTF8());
    return carpetaCatalogosGuardados().getChildFile (suma.hex() + ".json");
}

Resultado guardarCatalogo (const Origen& origen, const juce::MemoryBlock& bytes)
{
    const auto archivo = catalogoGuardado (origen);

    if (const auto r = archivo.getParentDirectory().createDirectory(); r.failed())
        return Resultado::fallo (r.getErrorMessage());

    return reemplazarArchivo (archivo, bytes, 0600);
}

Catalogo catalogoGuardadoDe (const Origen& origen)
{
    // The kept file is the program's own: a link standing in its place is not read.
    juce::var json;

    if (analizarCatalogo (leerArchivoCatalogo (catalogoGuardado (origen), false), origen.texto(), json).failed() || ! json.isObject())
        return {};

    auto catalogo = leerCatalogo (json, sistemaLinux);

    leerInstaladas (catalogo);

    return catalogo;
}

} // namespace gestor
