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

    bool vaciarDentro (int carpeta)
    {
        bool todo = true;

        for (const auto& nombre : nombresEn (carpeta))
        {
            struct stat st {};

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

    mode_t modoDeArchivo (mode_t deOrigen)
    {
        return (deOrigen & 0777) | S_IRUSR | S_IWUSR;
    }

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
            const auto n = ::copy_file_range (de, nullptr, a.fd, nullptr, 1 << 30, 0);

            if (n == 0)
                return true;

            if (n > 0)
                continue;

            if (errno == EINTR)
                continue;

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
                return false;
            }
        }

        return true;
    }

    juce::File hermano (const juce::File& entrada, const char* sufijo)
    {
        return hijo (entrada.getParentDirectory(), "." + entrada.getFileName() + sufijo);
    }

    void sincronizarCarpetaDe (const juce::File& entrada)
    {
        Descriptor carpeta (::open (ruta (entrada.getParentDirectory()), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

        if (carpeta.valido())
            ::fsync (carpeta.fd);
    }

    // Writes the new content with escribir into the hidden sibling of destino and forces it to disk;
    // nothing is left of it on failure.
    juce::Result escribirHermano (const juce::File& destino, mode_t modo, const std::function<bool (const Descriptor&)>& escribir)
    {
        const auto oculto = hermanoNuevo (destino);
        ::unlink (ruta (oculto));

        Descriptor salida (::open (ruta (oculto), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, modo));

        if (salida.valido() && escribir (salida) && ::fsync (salida.fd) == 0 && salida.cerrar())
            return juce::Result::ok();

        ::unlink (ruta (oculto));
        return fallo ("No se puede escribir " + destino.getFullPathName());
    }

    juce::Result reemplazarCon (const juce::File& destino, mode_t modo, const std::function<bool (const Descriptor&)>& escribir)
    {
        if (auto escrito = escribirHermano (destino, modo, escribir); escrito.failed())
            return escrito;

        if (::rename (ruta (hermanoNuevo (destino)), ruta (destino)) != 0)
        {
            ::unlink (ruta (hermanoNuevo (destino)));
            return fallo ("No se puede escribir " + destino.getFullPathName());
        }

        // The rename itself reaches the disk with its folder.
        sincronizarCarpetaDe (destino);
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

juce::Result prepararCarpetaTrabajo (const juce::File& carpeta)
{
    const auto noSePuede = fallo ("No se puede escribir " + carpeta.getFullPathName());
    struct stat st {};

    if (::lstat (ruta (carpeta), &st) == 0)
    {
        if (! S_ISDIR (st.st_mode) || st.st_uid != ::geteuid() || borrarArbol (carpeta).failed())
            return noSePuede;
    }

    if (::mkdir (ruta (carpeta), S_IRWXU) != 0)
        return noSePuede;

    // Made by this call, but checked all the same: the folder it stands in is everyone's.
    if (::lstat (ruta (carpeta), &st) != 0 || ! S_ISDIR (st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        return noSePuede;

    return juce::Result::ok();
}

juce::Result borrarArbol (const juce::File& entrada)
{
    const auto noSePuede = fallo ("No se puede borrar " + entrada.getFullPathName());
    struct stat st {};

    if (::lstat (ruta (entrada), &st) != 0)
        return errno == ENOENT ? juce::Result::ok() : noSePuede;

    if (! S_ISDIR (st.st_mode))
        return ::unlink (ruta (entrada)) == 0 ? juce::Result::ok() : noSePuede;

    Descriptor carpeta (::open (ruta (entrada), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));

    if (! carpeta.valido() || ! vaciarDentro (carpeta.fd) || ::rmdir (ruta (entrada)) != 0)
        return noSePuede;

    return juce::Result::ok();
}

juce::Result copiarArbol (const juce::File& origen, const juce::File& destino, const std::function<bool()>& seguir)
{
    const auto noSePuede = fallo ("No se puede copiar en " + destino.getFullPathName());
    struct stat st {};
    Descriptor de (::open (ruta (origen), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));

    if (! de.valido() || ::fstat (de.fd, &st) != 0 || ::mkdir (ruta (destino), modoDeCarpeta (st.st_mode)) != 0)
        return noSePuede;

    Descriptor a (::open (ruta (destino), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    bool cancelado = false;

    if (a.valido() && copiarDentro (de.fd, a.fd, seguir, cancelado))
        return juce::Result::ok();

    return cancelado ? fallo ("cancelado") : noSePuede;
}

juce::Result reemplazarArchivo (const juce::File& destino, const juce::MemoryBlock& contenido, mode_t modo)
{
    return reemplazarCon (destino, modo, [&] (const Descriptor& salida)
    {
        return salida.escribir (contenido.getData(), contenido.getSize());
    });
}

juce::Result reemplazarConCopia (const juce::File& destino, const juce::File& origen, mode_t modo)
{
    Descriptor de (::open (ruta (origen), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));

    if (! de.valido())
        return fallo ("No se puede leer " + origen.getFullPathName());

    return reemplazarCon (destino, modo, [&] (const Descriptor& salida) { return copiarContenido (de.fd, salida); });
}

juce::Result copiarAHermanoNuevo (const juce::File& destino, const juce::File& origen, mode_t modo)
{
    Descriptor de (::open (ruta (origen), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));

    if (! de.valido())
        return fallo ("No se puede leer " + origen.getFullPathName());

    auto escrito = escribirHermano (destino, modo, [&] (const Descriptor& salida) { return copiarContenido (de.fd, salida); });

    if (escrito.wasOk())
        sincronizarCarpetaDe (destino);

    return escrito;
}

} // namespace gestor
