/*
 * Every operation here is one system call made relative to an open folder descriptor, so an entry
 * is found from that folder and not by walking its path again. Opening, by path or through
 * abrirCarpeta, yields an object that may hold no folder, and callers test abierta() before going
 * on. Failures come back as false or an invalid Descriptor with the cause left in errno, which
 * must be read before another call changes it.
 */
#include "Carpeta.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace gestor
{

namespace
{
    // O_DIRECTORY makes the open fail on anything but a folder. O_CLOEXEC keeps a started program
    // from inheriting the descriptor, which would hold a lock taken by bloquear() after this
    // process closed its own.
    constexpr int comoCarpeta = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
}

Carpeta::Carpeta (const juce::File& ruta, SiEsEnlace siEsEnlace)
    : descriptor (::open (ruta.getFullPathName().toRawUTF8(), comoCarpeta | (siEsEnlace == SiEsEnlace::rechazar ? O_NOFOLLOW : 0)))
{
}

Carpeta::Carpeta (Descriptor abierto) : descriptor (std::move (abierto))
{
}

Carpeta Carpeta::actual()
{
    // Never closed: the descriptor closes only what it opened.
    return Carpeta (Descriptor (AT_FDCWD));
}

bool Carpeta::abierta() const
{
    // AT_FDCWD is a negative marker and no real descriptor, so the folder given by actual() has to
    // be let through by name.
    return descriptor.valido() || descriptor.fd == AT_FDCWD;
}

std::vector<std::string> Carpeta::nombres() const
{
    std::vector<std::string> nombres;
    // closedir() also closes the descriptor that fdopendir() was given, so the listing gets a
    // duplicate and the folder itself stays open.
    const auto copia = ::dup (descriptor.fd);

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

bool Carpeta::estado (const char* nombre, struct stat& st) const
{
    return ::fstatat (descriptor.fd, nombre, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool Carpeta::estadoPropio (struct stat& st) const
{
    return ::fstat (descriptor.fd, &st) == 0;
}

bool Carpeta::existe (const char* nombre) const
{
    // A link that leads nowhere counts as existing, because estado() looks at the link itself.
    struct stat st {};
    return estado (nombre, st);
}

Carpeta Carpeta::abrirCarpeta (const char* nombre) const
{
    return Carpeta (Descriptor (::openat (descriptor.fd, nombre, comoCarpeta | O_NOFOLLOW)));
}

Descriptor Carpeta::leerArchivo (const char* nombre, SiEsEnlace siEsEnlace) const
{
    const auto enlace = siEsEnlace == SiEsEnlace::rechazar ? O_NOFOLLOW : 0;
    // O_NONBLOCK lets a pipe without a writer open at once, so a valid descriptor does not prove a
    // regular file.
    return Descriptor (::openat (descriptor.fd, nombre, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | enlace));
}

Descriptor Carpeta::crearArchivo (const char* nombre, mode_t modo) const
{
    return Descriptor (::openat (descriptor.fd, nombre, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, modo));
}

Descriptor Carpeta::abrirOCrear (const char* nombre, mode_t modo) const
{
    // Without O_EXCL or O_TRUNC, a file already there keeps its contents and its permission bits.
    return Descriptor (::openat (descriptor.fd, nombre, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, modo));
}

Descriptor Carpeta::abrirAlFinal (const char* nombre) const
{
    return Descriptor (::openat (descriptor.fd, nombre, O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
}

bool Carpeta::crearCarpeta (const char* nombre, mode_t modo) const
{
    return ::mkdirat (descriptor.fd, nombre, modo) == 0;
}

bool Carpeta::borrarArchivo (const char* nombre) const
{
    return ::unlinkat (descriptor.fd, nombre, 0) == 0;
}

bool Carpeta::borrarCarpetaVacia (const char* nombre) const
{
    return ::unlinkat (descriptor.fd, nombre, AT_REMOVEDIR) == 0;
}

bool Carpeta::renombrar (const char* de, const char* a, unsigned int como) const
{
    return ::renameat2 (descriptor.fd, de, descriptor.fd, a, como) == 0;
}

bool Carpeta::enlazar (const char* de, const char* a) const
{
    return ::linkat (descriptor.fd, de, descriptor.fd, a, 0) == 0;
}

bool Carpeta::traer (const juce::File& origen, const char* nombre) const
{
    // A plain rename replaces a file standing at nombre and fails between file systems;
    // colocarBundle then copies instead.
    return ::renameat (AT_FDCWD, origen.getFullPathName().toRawUTF8(), descriptor.fd, nombre) == 0;
}

bool Carpeta::moverA (const char* nombre, const Carpeta& otra, const char* nuevo) const
{
    return ::renameat2 (descriptor.fd, nombre, otra.descriptor.fd, nuevo, RENAME_NOREPLACE) == 0;
}

bool Carpeta::sincronizar() const
{
    return ::fsync (descriptor.fd) == 0;
}

bool Carpeta::sincronizarDisco() const
{
    return ::syncfs (descriptor.fd) == 0;
}

bool Carpeta::bloquear() const
{
    // The working folder of actual() has no descriptor to lock, so it is refused here.
    return descriptor.valido() && ::flock (descriptor.fd, LOCK_EX | LOCK_NB) == 0;
}

} // namespace gestor
