#include "Autoactualizacion.h"
#include "Descarga.h"
#include "Descriptor.h"
#include "Disco.h"
#include "Extraccion.h"
#include "Firma.h"
#include "Lanzamiento.h"
#include "Nombres.h"
#include "Suma.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace gestor
{

namespace
{
    // A manager archive is read whole to check its signature; anything far larger is no manager.
    constexpr juce::int64 tamanoMaximoArchivo = 512 * 1024 * 1024;

    const char* ruta (const juce::File& f)
    {
        return f.getFullPathName().toRawUTF8();
    }

    // The new executable, already in the hidden sibling, takes the running one's place; the old one
    // ends under its name + ".old". The path never goes without a whole program: the two are swapped
    // in one step, or the old one gets a second name before the new one takes the first. The names
    // are reached through their open folder, so a longer one never makes a path too long; on failure
    // the hidden sibling is removed.
    juce::Result ponerEnSuSitio (const juce::File& ejecutable)
    {
        const auto nombre = ejecutable.getFileName();
        const auto nuevo = hermanoNuevo (ejecutable).getFileName();
        const auto viejo = nombre + ".old";
        borrarArbol (ejecutable.getSiblingFile (viejo));

        Descriptor carpeta (::open (ruta (ejecutable.getParentDirectory()), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        const auto renombrar = [&] (const juce::String& de, const juce::String& a, unsigned int como)
        {
            return ::renameat2 (carpeta.fd, de.toRawUTF8(), carpeta.fd, a.toRawUTF8(), como) == 0;
        };

        if (carpeta.valido() && renombrar (nuevo, nombre, RENAME_EXCHANGE))
        {
            renombrar (nuevo, viejo, 0);
            return juce::Result::ok();
        }

        auto fallo = juce::Result::fail ("No se puede apartar " + ejecutable.getFullPathName());

        if (carpeta.valido() && ::linkat (carpeta.fd, nombre.toRawUTF8(), carpeta.fd, viejo.toRawUTF8(), 0) == 0)
        {
            if (renombrar (nuevo, nombre, 0))
                return juce::Result::ok();

            fallo = juce::Result::fail ("No se puede colocar el gestor nuevo en " + ejecutable.getFullPathName());
        }

        if (carpeta.valido())
            ::unlinkat (carpeta.fd, nuevo.toRawUTF8(), 0);

        return fallo;
    }

    juce::Result actualizarEn (const Autoactualizacion& como)
    {
        const auto archivo = hijo (como.carpetaTrabajo, como.archivo);
        const auto seguir = [&] { return como.corte == nullptr || ! como.corte->cortado(); };

        Suma suma;

        if (auto r = descargar (juce::URL (como.base + como.archivo), archivo, seguir, como.corte, tamanoMaximoArchivo, como.avance, &suma);
            r.failed())
            return r;

        if (auto r = comprobarSuma (suma, como.sha256, como.exigirSuma, como.archivo); r.failed())
            return r;

        // The bytes that are checked are the bytes that are unpacked.
        juce::MemoryBlock datos;

        if (! archivo.loadFileAsData (datos) || ! firma::valida (datos, como.firma, como.clave))
            return juce::Result::fail (juce::String::fromUTF8 ("Firma no válida: ") + como.archivo);

        const auto nuevo = como.carpetaTrabajo.getChildFile ("nuevo");

        if (auto r = extraerZip (datos, como.archivo, nuevo, seguir); r.failed())
            return r;

        const auto encontrado = buscarEjecutable (nuevo, como.ejecutable.getFileName());

        if (encontrado == juce::File())
            return juce::Result::fail (como.archivo + " no trae " + como.ejecutable.getFileName());

        if (copiarAHermanoNuevo (como.ejecutable, encontrado, 0755).failed())
            return juce::Result::fail ("No se puede colocar el gestor nuevo en " + como.ejecutable.getFullPathName());

        if (auto r = ponerEnSuSitio (como.ejecutable); r.failed())
            return r;

        return lanzarSuelto (como.ejecutable);
    }
}

juce::File buscarEjecutable (const juce::File& carpeta, const juce::String& nombre)
{
    for (const auto& e : juce::RangedDirectoryIterator (carpeta, true, "*", juce::File::findFiles, juce::File::FollowSymlinks::no))
        if (e.getFile().getFileName() == nombre)
            return e.getFile();

    return {};
}

juce::File carpetaTrabajoAutoactualizacion()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("QuorvelGestorNuevo");
}

juce::Result actualizarGestor (const Autoactualizacion& como)
{
    if (! esNombreSimple (como.archivo))
        return juce::Result::fail (juce::String::fromUTF8 ("Nombre no válido: ") + como.archivo);

    if (auto r = prepararCarpetaTrabajo (como.carpetaTrabajo); r.failed())
        return r;

    return actualizarEn (como);
}

} // namespace gestor
