/*
 * Deletes and copies folder trees and replaces single files through open folder descriptors, so a
 * step inside a tree names one entry relative to its open folder instead of walking a long path
 * again. Deleting and copying recurse over names listed beforehand, and inner folders are opened
 * without following links. Replacing a file writes a hidden sibling in the same folder, syncs it
 * and then renames it over the target, so the old content stays in place until the new one is
 * complete. The public functions are thin wrappers that pass either a whole path with AT_FDCWD, or
 * a bare file name with the descriptor of its folder.
 */
#include "Disco.h"
#include "Descriptor.h"
#include "Nombres.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gestor
{

namespace
{
    const char* const sufijoNuevo = ".quorvel-nuevo";
    const char* const sufijoViejo = ".quorvel-viejo";

    // The pointer belongs to f's own path string, so it lasts as long as f does; a temporary File
    // is good until the end of the call it is passed to.
    const char* ruta (const juce::File& f)
    {
        return f.getFullPathName().toRawUTF8();
    }

    juce::Result fallo (const juce::String& mensaje)
    {
        return juce::Result::fail (mensaje);
    }

    // The names in a folder, read whole before anything in it changes.
    std::vector<std::string> nombresEn (int carpeta)
    {
        std::vector<std::string> nombres;
        // closedir also closes the descriptor the listing was given, so it gets a duplicate and
        // carpeta stays open for the caller. Both share one read position: listing the same
        // descriptor a second time would start where the first one ended.
        const auto copia = ::dup (carpeta);

        if (copia < 0)
            return nombres;

        if (auto* d = ::fdopendir (copia))
        {
            while (auto* e = ::readdir (d))
                if (std::strcmp (e->d_name, ".") != 0 && std::strcmp (e->d_name, "..") != 0)
                    nombres.push_back (e->d_name);

            ::closedir (d);
        }
        else
        {
            ::close (copia);
        }

        return nombres;
    }

    // Empties an open folder but leaves the folder itself. A failure does not stop it: the rest is
    // still deleted, and the result tells whether every deletion tried went well.
    bool vaciarDentro (int carpeta)
    {
        bool todo = true;

        for (const auto& nombre : nombresEn (carpeta))
        {
            struct stat st {};

            // An entry that cannot be looked at, perhaps already gone, is not counted as a failure
            // here; if it is still there, removing the folder that holds it fails later.
            if (::fstatat (carpeta, nombre.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;

            if (S_ISDIR (st.st_mode))
            {
                Descriptor dentro (::openat (carpeta, nombre.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                todo = dentro.valido() && vaciarDentro (dentro.fd) && todo;
                todo = ::unlinkat (carpeta, nombre.c_str(), AT_REMOVEDIR) == 0 && todo;
            }
            else
            {
                todo = ::unlinkat (carpeta, nombre.c_str(), 0) == 0 && todo;
            }
        }

        return todo;
    }

    // Keeps the nine permission bits, dropping setuid, setgid and sticky, and adds reading and
    // writing for the owner: 0444 becomes 0644, and 04755 becomes 0755. The umask still applies
    // when the file is made.
    mode_t modoDeArchivo (mode_t deOrigen)
    {
        return (deOrigen & 0777) | S_IRUSR | S_IWUSR;
    }

    // The owner gets full access whatever the origin had, 0555 becoming 0755; without it, nothing
    // could be created inside the copy of a read-only folder.
    mode_t modoDeCarpeta (mode_t deOrigen)
    {
        return (deOrigen & 0777) | S_IRWXU;
    }

    // Copies what is left of one open file into another: in the kernel when it can, else through a
    // buffer. False when a read or a write failed.
    bool copiarContenido (int de, const Descriptor& a)
    {
        for (;;)
        {
            // With null offsets the kernel advances the positions of both files, so each round,
            // and the buffered loop below if it takes over, goes on exactly where the last one
            // stopped. One call asks for 1 GiB at most.
            const auto n = ::copy_file_range (de, nullptr, a.fd, nullptr, 1 << 30, 0);

            if (n == 0)
                return true;

            if (n > 0)
                continue;

            if (errno == EINTR)
                continue;

            // These errors mean that this pair of files or this kernel cannot do such a copy, so
            // the buffer is tried instead. Anything else, such as a full disk, is a real failure.
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
                return false;

            break;
        }

        std::vector<char> bloque ((size_t) 1 << 20);

        for (;;)
        {
            const auto leidos = ::read (de, bloque.data(), bloque.size());

            if (leidos < 0 && errno == EINTR)
                continue;

            if (leidos < 0)
                return false;

            if (leidos == 0)
                return true;

            if (! a.escribir (bloque.data(), (size_t) leidos))
                return false;
        }
    }

    // Stops at the first failure and leaves what was already copied. seguir is asked before each
    // entry, not within a file, so a large file is finished before a cancellation is noticed;
    // cancelado then tells that stop apart from an error.
    bool copiarDentro (int origen, int destino, const std::function<bool()>& seguir, bool& cancelado)
    {
        for (const auto& nombre : nombresEn (origen))
        {
            if (seguir && ! seguir())
            {
                cancelado = true;
                return false;
            }

            struct stat st {};

            if (::fstatat (origen, nombre.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                return false;

            if (S_ISDIR (st.st_mode))
            {
                if (::mkdirat (destino, nombre.c_str(), modoDeCarpeta (st.st_mode)) != 0)
                    return false;

                Descriptor de (::openat (origen, nombre.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                Descriptor a (::openat (destino, nombre.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));

                if (! de.valido() || ! a.valido() || ! copiarDentro (de.fd, a.fd, seguir, cancelado))
                    return false;
            }
            else if (S_ISREG (st.st_mode))
            {
                Descriptor de (::openat (origen, nombre.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
                Descriptor a (::openat (destino, nombre.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                        modoDeArchivo (st.st_mode)));

                if (! de.valido() || ! a.valido() || ! copiarContenido (de.fd, a) || ! a.cerrar())
                    return false;
            }
            else
            {
                // A link, pipe, socket or device makes the whole copy fail instead of being left
                // out unnoticed.
                return false;
            }
        }

        return true;
    }

    // For "a.json" and sufijoNuevo this is ".a.json.quorvel-nuevo" in the same folder, which keeps
    // the later rename within one file system.
    juce::File hermano (const juce::File& entrada, const char* sufijo)
    {
        return hijo (entrada.getParentDirectory(), "." + entrada.getFileName() + sufijo);
    }

    // The folder of an entry, open: its hidden sibling is reached through it by name, so the
    // sibling's longer name never makes a path longer than the system takes.
    Descriptor abrirCarpetaDe (const juce::File& entrada)
    {
        return Descriptor (::open (ruta (entrada.getParentDirectory()), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }

    // Writes the new content with escribir into the hidden sibling of destino in carpeta and forces
    // it to disk; nothing is left of it on failure.
    juce::Result escribirHermano (const Descriptor& carpeta, const juce::File& destino, mode_t modo,
                                  const std::function<bool (const Descriptor&)>& escribir)
    {
        const auto oculto = hermanoNuevo (destino).getFileName();
        ::unlinkat (carpeta.fd, oculto.toRawUTF8(), 0);

        // O_EXCL demands a new file: a leftover that the unlink above could not remove makes this
        // fail instead of being written into.
        Descriptor salida (::openat (carpeta.fd, oculto.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, modo));

        // The sync must come before any rename, or a crash could leave the final name on content
        // that never reached the disk. Closing is checked too, since it can report a late write
        // error.
        if (salida.valido() && escribir (salida) && ::fsync (salida.fd) == 0 && salida.cerrar())
            return juce::Result::ok();

        ::unlinkat (carpeta.fd, oculto.toRawUTF8(), 0);
        return fallo ("No se puede escribir " + destino.getFullPathName());
    }

    // Whoever opens destino sees the old content or the new, never a mixture. The rename puts a
    // new file under the name, so a link at destino is itself replaced, not its target, and the
    // mode of the old file is not kept.
    juce::Result reemplazarCon (const juce::File& destino, mode_t modo, const std::function<bool (const Descriptor&)>& escribir)
    {
        const auto carpeta = abrirCarpetaDe (destino);

        if (! carpeta.valido())
            return fallo ("No se puede escribir " + destino.getFullPathName());

        if (auto escrito = escribirHermano (carpeta, destino, modo, escribir); escrito.failed())
            return escrito;

        const auto oculto = hermanoNuevo (destino).getFileName();

        if (::renameat (carpeta.fd, oculto.toRawUTF8(), carpeta.fd, destino.getFileName().toRawUTF8()) != 0)
        {
            ::unlinkat (carpeta.fd, oculto.toRawUTF8(), 0);
            return fallo ("No se puede escribir " + destino.getFullPathName());
        }

        // The rename itself reaches the disk with its folder.
        ::fsync (carpeta.fd);
        return juce::Result::ok();
    }
}

juce::File hermanoNuevo (const juce::File& entrada)
{
    return hermano (entrada, sufijoNuevo);
}

juce::File hermanoViejo (const juce::File& entrada)
{
    return hermano (entrada, sufijoViejo);
}

// Leaves an empty folder that its owner alone can enter. Whatever is already there is deleted
// first, but just when it is a real folder of the effective user; a link, a file or another user's
// folder makes the call fail untouched.
juce::Result prepararCarpetaTrabajo (const juce::File& carpeta)
{
    const auto noSePuede = fallo ("No se puede escribir " + carpeta.getFullPathName());
    struct stat st {};

    if (::lstat (ruta (carpeta), &st) == 0)
    {
        if (! S_ISDIR (st.st_mode) || st.st_uid != ::geteuid() || borrarArbol (carpeta).failed())
            return noSePuede;
    }

    // mkdir fails if anything has taken the name since the deletion, a link included, so an
    // existing entry is never adopted.
    if (::mkdir (ruta (carpeta), S_IRWXU) != 0)
        return noSePuede;

    // Made by this call, but checked all the same: the folder it stands in is everyone's.
    if (::lstat (ruta (carpeta), &st) != 0 || ! S_ISDIR (st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        return noSePuede;

    return juce::Result::ok();
}

namespace
{
    // The tree called nombre in the folder open as carpeta (AT_FDCWD with a whole path for nombre).
    juce::Result borrar (int carpeta, const juce::String& nombre, const juce::File& entrada)
    {
        const auto noSePuede = fallo ("No se puede borrar " + entrada.getFullPathName());
        const auto* n = nombre.toRawUTF8();
        struct stat st {};

        // Deleting what does not exist succeeds, so callers need not check first.
        if (::fstatat (carpeta, n, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? juce::Result::ok() : noSePuede;

        // A link is removed as an entry of its own; what it points to is not touched.
        if (! S_ISDIR (st.st_mode))
            return ::unlinkat (carpeta, n, 0) == 0 ? juce::Result::ok() : noSePuede;

        Descriptor dentro (::openat (carpeta, n, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));

        if (! dentro.valido() || ! vaciarDentro (dentro.fd) || ::unlinkat (carpeta, n, AT_REMOVEDIR) != 0)
            return noSePuede;

        return juce::Result::ok();
    }

    // The target must not exist yet, since mkdirat refuses a taken name; a copy is never merged
    // into an older tree. After a failure or a cancellation the partial copy stays, and removing
    // it is up to the caller.
    juce::Result copiar (const juce::File& origen, int carpeta, const juce::String& nombre, const juce::File& destino,
                         const std::function<bool()>& seguir)
    {
        const auto noSePuede = fallo ("No se puede copiar en " + destino.getFullPathName());
        struct stat st {};
        Descriptor de (::open (ruta (origen), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));

        if (! de.valido() || ::fstat (de.fd, &st) != 0 || ::mkdirat (carpeta, nombre.toRawUTF8(), modoDeCarpeta (st.st_mode)) != 0)
            return noSePuede;

        Descriptor a (::openat (carpeta, nombre.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        bool cancelado = false;

        if (a.valido() && copiarDentro (de.fd, a.fd, seguir, cancelado))
            return juce::Result::ok();

        return cancelado ? fallo ("cancelado") : noSePuede;
    }
}

juce::Result borrarArbol (const juce::File& entrada)
{
    return borrar (AT_FDCWD, entrada.getFullPathName(), entrada);
}

// carpeta must be the open parent folder of entrada: just the file name is used to reach it, and
// the full path serves for the messages.
juce::Result borrarArbolEn (int carpeta, const juce::File& entrada)
{
    return borrar (carpeta, entrada.getFileName(), entrada);
}

juce::Result copiarArbol (const juce::File& origen, const juce::File& destino, const std::function<bool()>& seguir)
{
    return copiar (origen, AT_FDCWD, destino.getFullPathName(), destino, seguir);
}

juce::Result copiarArbolEn (const juce::File& origen, int carpeta, const juce::File& destino, const std::function<bool()>& seguir)
{
    return copiar (origen, carpeta, destino.getFileName(), destino, seguir);
}

juce::Result reemplazarArchivo (const juce::File& destino, const juce::MemoryBlock& contenido, mode_t modo)
{
    return reemplazarCon (destino, modo, [&] (const Descriptor& salida)
    {
        return salida.escribir (contenido.getData(), contenido.getSize());
    });
}

// origen is opened before anything is written, so an unreadable one leaves destino and its folder
// as they were. A read that fails midway is reported as a failure to write destino.
juce::Result reemplazarConCopia (const juce::File& destino, const juce::File& origen, mode_t modo)
{
    Descriptor de (::open (ruta (origen), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));

    if (! de.valido())
        return fallo ("No se puede leer " + origen.getFullPathName());

    return reemplazarCon (destino, modo, [&] (const Descriptor& salida) { return copiarContenido (de.fd, salida); });
}

// Does the first half of a replacement: the synced copy waits under hermanoNuevo (destino),
// destino keeps its content, and the rename is left to the caller.
juce::Result copiarAHermanoNuevo (const juce::File& destino, const juce::File& origen, mode_t modo)
{
    Descriptor de (::open (ruta (origen), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));

    if (! de.valido())
        return fallo ("No se puede leer " + origen.getFullPathName());

    const auto carpeta = abrirCarpetaDe (destino);

    if (! carpeta.valido())
        return fallo ("No se puede escribir " + destino.getFullPathName());

    auto escrito = escribirHermano (carpeta, destino, modo, [&] (const Descriptor& salida) { return copiarContenido (de.fd, salida); });

    // Syncing the folder puts the sibling's name on disk as well, not just its content.
    if (escrito.wasOk())
        ::fsync (carpeta.fd);

    return escrito;
}

} // namespace gestor
