#include "Autoactualizacion.h"
#include <base/Resultado.h>
#include <confianza/Firma.h>
#include <confianza/Suma.h>
#include <disco/Carpeta.h>
#include <disco/CarpetaTrabajo.h>
#include <disco/Disco.h>
#include <disco/Nombres.h>
#include <red/Descarga.h>
#include <sistema/Lanzamiento.h>
#include <zip/Extraccion.h>

#include <cstdio>

namespace gestor
{

namespace
{
    // A manager archive is read whole to check its signature; anything far larger is no manager.
    constexpr juce::int64 tamanoMaximoArchivo = 512 * 1024 * 1024;

    // The new executable, already in the hidden sibling, takes the running one's place; the old one
    // ends under its set-aside name. The path never goes without a whole program. The names are
    // reached through their open folder, so a longer one never makes a path too long; on failure the
    // hidden sibling is removed.
    Resultado ponerElNuevo (const juce::File& ejecutable)
    {
        const Carpeta carpeta (ejecutable.getParentDirectory(), Carpeta::SiEsEnlace::seguir);
        const auto puesta = carpeta.abierta() ? ponerEnSuSitio (carpeta, ejecutable, ejecutableViejo (ejecutable).getFileName())
                                              : Puesta::viejoSinApartar;

        if (puesta == Puesta::hecha)
            return Resultado::ok();

        if (carpeta.abierta())
            carpeta.borrarArchivo (hermanoNuevo (ejecutable).getFileName().toRawUTF8());

        if (puesta == Puesta::viejoSinApartar)
            return Resultado::fallo ("No se puede apartar " + ejecutable.getFullPathName());

        return Resultado::fallo ("No se puede colocar el gestor nuevo en " + ejecutable.getFullPathName());
    }

    Resultado actualizarEn (const Autoactualizacion& como, const juce::File& trabajo, Corte& corte)
    {
        const auto archivo = hijo (trabajo, como.archivo);

        Suma suma;

        if (auto r = descargar ({ juce::URL (como.base + como.archivo), archivo, tamanoMaximoArchivo, como.avance, &suma }, corte);
            r.failed())
            return r;

        if (auto r = comprobarSuma (suma, como.sha256, como.exigirSuma, como.archivo); r.failed())
            return r;

        // The bytes that are checked are the bytes that are unpacked.
        juce::MemoryBlock datos;

        if (! archivo.loadFileAsData (datos) || ! firma::valida (datos, como.firma, como.clave))
            return Resultado::fallo (juce::String::fromUTF8 ("Firma no válida: ") + como.archivo);

        const auto nuevo = trabajo.getChildFile ("nuevo");

        if (auto r = extraerZip (datos, como.archivo, nuevo, corte); r.failed())
            return r;

        const auto encontrado = buscarEjecutable (nuevo, como.ejecutable.getFileName());

        if (encontrado == juce::File())
            return Resultado::fallo (como.archivo + " no trae " + como.ejecutable.getFileName());

        if (copiarAHermanoNuevo (como.ejecutable, encontrado, 0755).failed())
            return Resultado::fallo ("No se puede colocar el gestor nuevo en " + como.ejecutable.getFullPathName());

        if (auto r = ponerElNuevo (como.ejecutable); r.failed())
            return r;

        return lanzarSuelto (como.ejecutable);
    }
}

juce::File ejecutableViejo (const juce::File& ejecutable)
{
    return ejecutable.getSiblingFile (ejecutable.getFileName() + ".old");
}

void borrarEjecutableViejo (const juce::File& ejecutable)
{
    borrarArbol (ejecutableViejo (ejecutable));
}

juce::File buscarEjecutable (const juce::File& carpeta, const juce::String& nombre)
{
    for (const auto& e : juce::RangedDirectoryIterator (carpeta, true, "*", juce::File::findFiles, juce::File::FollowSymlinks::no))
        if (e.getFile().getFileName() == nombre)
            return e.getFile();

    return {};
}

Resultado actualizarGestor (const Autoactualizacion& como, Corte& corte)
{
    if (! esNombreSimple (como.archivo))
        return Resultado::fallo (juce::String::fromUTF8 ("Nombre no válido: ") + como.archivo);

    Cerrojo cerrojo;

    if (auto r = cerrojo.tomar (como.cerrojo, corte, como.esperando); r.failed())
        return r;

    CarpetaTrabajo trabajo;

    if (auto r = trabajo.crear (como.carpetaTrabajo); r.failed())
        return r;

    return actualizarEn (como, trabajo.ruta(), corte);
}

} // namespace gestor
