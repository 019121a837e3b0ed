/*
 * Installs a bundle so that its final name changes by renames and not file by file. colocarBundle
 * first brings the whole bundle under a hidden name in the receiving folder, then renames it into
 * place or swaps it with the one already there. limpiarRestos recognises the same hidden names and
 * settles what an interrupted run left behind.
 */
#include "Colocacion.h"
#include "Descriptor.h"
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
    // The pointer belongs to f's own path string, so it must not be kept longer than f.
    const char* ruta (const juce::File& f)
    {
        return f.getFullPathName().toRawUTF8();
    }

    // The folder that receives bundles, open: the hidden siblings are reached through it by name,
    // so their longer names never make a path longer than the system takes.
    struct Carpeta
    {
        explicit Carpeta (const juce::File& f) : abierta (::open (ruta (f), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

        // Links are not followed, so a link counts as present even when its target is gone.
        bool existe (const juce::File& entrada) const
        {
            struct stat st {};
            return ::fstatat (abierta.fd, entrada.getFileName().toRawUTF8(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        }

        // Only the file names are used, so both entries have to sit in the open folder. On failure
        // errno is left for the caller to read.
        bool renombrar (const juce::File& de, const juce::File& a, unsigned int como = 0) const
        {
            return ::renameat2 (abierta.fd, de.getFileName().toRawUTF8(), abierta.fd, a.getFileName().toRawUTF8(), como) == 0;
        }

        void borrar (const juce::File& entrada) const
        {
            borrarArbolEn (abierta.fd, entrada);
        }

        Descriptor abierta;
    };

    // Where the file system cannot swap two entries in one step, the old one is set aside first.
    bool cambiarEnDosPasos (const Carpeta& carpeta, const juce::File& nueva, const juce::File& destino)
    {
        const auto apartada = hermanoViejo (destino);
        // A leftover under this name has to go first, since a folder cannot be renamed over one
        // that is not empty.
        carpeta.borrar (apartada);

        if (! carpeta.renombrar (destino, apartada))
            return false;

        // Between the two renames the bundle has no entry under its own name; if the program ends
        // there, limpiarRestos gives the old one its name back.
        if (! carpeta.renombrar (nueva, destino))
        {
            carpeta.renombrar (apartada, destino);
            return false;
        }

        carpeta.borrar (apartada);
        return true;
    }
}

juce::Result colocarBundle (const juce::File& nuevo, const juce::File& carpeta, Traslado traslado, const std::function<bool()>& seguir)
{
    const auto destino = hijo (carpeta, nuevo.getFileName());
    const auto oculta = hermanoNuevo (destino);
    const Carpeta dentro (carpeta);

    if (! dentro.abierta.valido())
        return juce::Result::fail ("No se puede copiar en " + destino.getFullPathName());

    dentro.borrar (oculta);

    // A rename cannot cross file systems; when it fails the bundle is copied instead, and the
    // source then stays where it was.
    const auto movida = traslado == Traslado::mover
                     && ::renameat (AT_FDCWD, ruta (nuevo), dentro.abierta.fd, oculta.getFileName().toRawUTF8()) == 0;

    if (auto copia = movida ? juce::Result::ok() : copiarArbolEn (nuevo, dentro.abierta.fd, oculta, seguir); copia.failed())
    {
        dentro.borrar (oculta);
        // A cancellation is passed on unchanged so that the caller can tell it from a failure to
        // copy.
        return copia.getErrorMessage() == "cancelado" ? copia : juce::Result::fail ("No se puede copiar en " + destino.getFullPathName());
    }

    if (! dentro.existe (destino))
    {
        // RENAME_NOREPLACE keeps an entry that appeared after the check from being overwritten.
        if (dentro.renombrar (oculta, destino, RENAME_NOREPLACE))
            return juce::Result::ok();

        dentro.borrar (oculta);
        return juce::Result::fail ("No se puede copiar en " + destino.getFullPathName());
    }

    // After the exchange the hidden name holds the old bundle, or the link that stood for it.
    if (dentro.renombrar (oculta, destino, RENAME_EXCHANGE))
    {
        dentro.borrar (oculta);
        return juce::Result::ok();
    }

    // errno still comes from the failed exchange, so no other call may go in between. These two
    // values mean that the swap is not supported; other errors go straight to the failure below.
    if ((errno == EINVAL || errno == ENOSYS) && cambiarEnDosPasos (dentro, oculta, destino))
        return juce::Result::ok();

    dentro.borrar (oculta);
    return juce::Result::fail ("No se puede reemplazar " + destino.getFullPathName()
                               + juce::String::fromUTF8 (" (¿está abierto el DAW?)"));
}

void limpiarRestos (const juce::File& carpeta)
{
    const Carpeta dentro (carpeta);

    if (! dentro.abierta.valido())
        return;

    for (const auto& entrada : juce::RangedDirectoryIterator (carpeta, false, ".*", juce::File::findFilesAndDirectories))
    {
        const auto f = entrada.getFile();
        // Drops the leading dot and the last extension: ".Eco.vst3.abc" gives "Eco.vst3".
        // Unrelated hidden entries are ruled out by the comparisons with the full hidden names
        // below.
        const auto propio = f.getFileName().substring (1).upToLastOccurrenceOf (".", false, false);

        if (! esNombreSimple (propio))
            continue;

        const auto bundle = hijo (carpeta, propio);

        // A new sibling may be half copied, so it is discarded in any case. An old one is
        // discarded only while the bundle exists; otherwise it is the last copy and gets its name
        // back.
        if (f == hermanoNuevo (bundle) || (f == hermanoViejo (bundle) && dentro.existe (bundle)))
            dentro.borrar (f);
        else if (f == hermanoViejo (bundle))
            dentro.renombrar (f, bundle);
    }
}

} // namespace gestor
