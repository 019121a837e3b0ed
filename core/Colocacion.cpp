#include "Colocacion.h"
#include "Disco.h"
#include "Nombres.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace gestor
{

namespace
{
    const char* ruta (const juce::File& f)
    {
        return f.getFullPathName().toRawUTF8();
    }

    bool existe (const juce::File& f)
    {
        struct stat st {};
        return ::lstat (ruta (f), &st) == 0;
    }

    // Where the file system cannot swap two entries in one step, the old one is set aside first.
    bool cambiarEnDosPasos (const juce::File& nueva, const juce::File& destino)
    {
        const auto apartada = hermanoViejo (destino);
        borrarArbol (apartada);

        if (::rename (ruta (destino), ruta (apartada)) != 0)
            return false;

        if (::rename (ruta (nueva), ruta (destino)) != 0)
        {
            ::rename (ruta (apartada), ruta (destino));
            return false;
        }

        borrarArbol (apartada);
        return true;
    }
}

juce::Result colocarBundle (const juce::File& nuevo, const juce::File& carpeta, Traslado traslado, const std::function<bool()>& seguir)
{
    const auto destino = hijo (carpeta, nuevo.getFileName());
    const auto oculta = hermanoNuevo (destino);
    borrarArbol (oculta);

    const auto movida = traslado == Traslado::mover && ::rename (ruta (nuevo), ruta (oculta)) == 0;

    if (auto copia = movida ? juce::Result::ok() : copiarArbol (nuevo, oculta, seguir); copia.failed())
    {
        borrarArbol (oculta);
        return copia.getErrorMessage() == "cancelado" ? copia : juce::Result::fail ("No se puede copiar en " + destino.getFullPathName());
    }

    if (! existe (destino))
    {
        if (::renameat2 (AT_FDCWD, ruta (oculta), AT_FDCWD, ruta (destino), RENAME_NOREPLACE) == 0)
            return juce::Result::ok();

        borrarArbol (oculta);
        return juce::Result::fail ("No se puede copiar en " + destino.getFullPathName());
    }

    // After the exchange the hidden name holds the old bundle, or the link that stood for it.
    if (::renameat2 (AT_FDCWD, ruta (oculta), AT_FDCWD, ruta (destino), RENAME_EXCHANGE) == 0)
    {
        borrarArbol (oculta);
        return juce::Result::ok();
    }

    if ((errno == EINVAL || errno == ENOSYS) && cambiarEnDosPasos (oculta, destino))
        return juce::Result::ok();

    borrarArbol (oculta);
    return juce::Result::fail ("No se puede reemplazar " + destino.getFullPathName()
                               + juce::String::fromUTF8 (" (¿está abierto el DAW?)"));
}

void limpiarRestos (const juce::File& carpeta)
{
    for (const auto& entrada : juce::RangedDirectoryIterator (carpeta, false, ".*", juce::File::findFilesAndDirectories))
    {
        const auto f = entrada.getFile();
        const auto propio = f.getFileName().substring (1).upToLastOccurrenceOf (".", false, false);

        if (! esNombreSimple (propio))
            continue;

        const auto bundle = hijo (carpeta, propio);

        if (f == hermanoNuevo (bundle) || (f == hermanoViejo (bundle) && existe (bundle)))
            borrarArbol (f);
        else if (f == hermanoViejo (bundle))
            ::rename (ruta (f), ruta (bundle));
    }
}

} // namespace gestor
