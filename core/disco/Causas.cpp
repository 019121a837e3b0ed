/*
 * Turns an errno value from a refused write into a failure the user can act on. falloAlEscribir
 * picks an explanation by the error, and its helpers then look at the disk again, climbing from
 * the refused path towards the root to find the entry to name. When they find nothing that fits,
 * the caller's own failure is returned. carpetaParaEscribir and arbolBorrable test a folder or a
 * tree ahead of the work and explain a refusal the same way.
 */
#include "Causas.h"
#include <base/Idioma.h>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace gestor
{

namespace
{
    const char* ruta (const juce::File& f)
    {
        // The pointer belongs to the File's own string, so it is good only while f lives and is
        // unchanged.
        return f.getFullPathName().toRawUTF8();
    }

    Resultado sinEscritura (const juce::String& texto)
    {
        return Resultado::fallo (Resultado::Tipo::sinEscritura, texto);
    }

    juce::String nombreDeCuenta (uid_t uid)
    {
        // pw_name points into datos, so the name is copied into a String before the buffer goes.
        // An account without an entry is shown by its number, such as 1001.
        struct passwd pw {}, *encontrada = nullptr;
        std::vector<char> datos (4096);

        if (::getpwuid_r (uid, &pw, datos.data(), datos.size(), &encontrada) == 0 && encontrada != nullptr)
            return juce::String::fromUTF8 (pw.pw_name);

        return juce::String ((int) uid);
    }

    // donde, or the nearest folder above it that exists: where a refusal to make an entry lies.
    juce::File loQueHay (const juce::File& donde)
    {
        auto f = donde;
        struct stat st {};

        // lstat() stops at a broken link as something that exists. The parent of "/" is "/"
        // itself, which ends the climb: for /a/b/c with only /a there, the result is /a.
        while (::lstat (ruta (f), &st) != 0 && f.getParentDirectory() != f)
            f = f.getParentDirectory();

        return f;
    }

    Resultado sinPermiso (const juce::File& donde, const Resultado& sinCausa)
    {
        // A file that could not be created does not exist yet, so the owner that matters is that
        // of the nearest folder above it.
        const auto f = loQueHay (donde);
        struct stat st {};

        if (::lstat (ruta (f), &st) != 0)
            return sinCausa;

        // Root may write anything, and so refuses nothing of another account's.
        if (st.st_uid != ::geteuid())
            return sinEscritura (f.getFullPathName() + texto (" belongs to ", " es de ") + nombreDeCuenta (st.st_uid)
                                 + texto (": delete it with sudo or change its owner", ": bórralo con sudo o cambia su dueño"));

        return sinEscritura (texto ("No permission to write in ", "Sin permiso para escribir en ") + f.getFullPathName());
    }

    // A link of the user's, donde or a folder above it, that leads nowhere: a disk that is not there.
    Resultado enlaceRoto (const juce::File& donde, const Resultado& sinCausa)
    {
        for (auto f = donde;; f = f.getParentDirectory())
        {
            struct stat st {};

            // lstat() finds the link and stat() fails on its target; both are needed to tell a
            // broken link from a missing entry. Only ENOENT counts, so a target that is merely out
            // of reach is not reported as unmounted.
            if (::lstat (ruta (f), &st) == 0 && S_ISLNK (st.st_mode) && ::stat (ruta (f), &st) != 0 && errno == ENOENT)
                return sinEscritura (f.getFullPathName() + texto (" points to a disk that is not mounted",
                                                                   " apunta a un disco que no está montado"));

            if (f.getParentDirectory() == f)
                return sinCausa;
        }
    }

    Resultado noEsCarpeta (const juce::File& f)
    {
        return sinEscritura (f.getFullPathName() + texto (" is not a folder", " no es una carpeta"));
    }

    // The nearest of donde and the folders above it that stands and is no folder.
    Resultado algoNoEsCarpeta (const juce::File& donde, const Resultado& sinCausa)
    {
        for (auto f = donde;; f = f.getParentDirectory())
        {
            struct stat st {};

            // stat() follows links, so a link to a folder is not blamed. If /a/b is a file, /a/b/c
            // cannot be examined and the climb stops at /a/b.
            if (::stat (ruta (f), &st) == 0 && ! S_ISDIR (st.st_mode))
                return noEsCarpeta (f);

            if (f.getParentDirectory() == f)
                return sinCausa;
        }
    }

    // Whether this process may make and remove entries in the folder at f; errno tells why not.
    bool escribible (const juce::File& f)
    {
        // Changing a folder's entries takes both write and search permission. AT_EACCESS asks for
        // the effective user, the one the real writes are judged by, where the plain call would
        // ask for the real one.
        return ::faccessat (AT_FDCWD, ruta (f), W_OK | X_OK, AT_EACCESS) == 0;
    }
}

Resultado falloAlEscribir (const juce::File& donde, int error, const Resultado& sinCausa)
{
    switch (error)
    {
        case ENOSPC:
        // A used-up quota stops the user just as a full disk does, so both give the same message.
        case EDQUOT:
            return discoLleno (donde);
        case EROFS:
            return sinEscritura (loQueHay (donde).getFullPathName() + texto (" is read-only", " es de solo lectura"));
        case EACCES:
        case EPERM:
            return sinPermiso (donde, sinCausa);
        case ENOENT:
            return enlaceRoto (donde, sinCausa);
        case ENOTDIR:
            return algoNoEsCarpeta (donde, sinCausa);
        default:
            return sinCausa;
    }
}

Resultado carpetaParaEscribir (const juce::File& carpeta)
{
    const auto sinCausa = Resultado::fallo ("No se puede escribir " + carpeta.getFullPathName());
    struct stat st {};

    // mkdir() is tried only when nothing stands at the path, and errno then holds the error of
    // whichever call failed last. A broken link passes this step, because lstat() sees the link.
    if (::lstat (ruta (carpeta), &st) != 0 && (errno != ENOENT || ::mkdir (ruta (carpeta), 0777) != 0))
        return falloAlEscribir (carpeta, errno, sinCausa);

    // Here a broken link fails with ENOENT, and falloAlEscribir can name it.
    if (::stat (ruta (carpeta), &st) != 0)
        return falloAlEscribir (carpeta, errno, sinCausa);

    if (! S_ISDIR (st.st_mode))
        return noEsCarpeta (carpeta);

    if (! escribible (carpeta))
        return falloAlEscribir (carpeta, errno, sinCausa);

    return Resultado::ok();
}

Resultado arbolBorrable (const juce::File& entrada)
{
    struct stat st {};

    // A file or a link has no entries of its own to remove, so there is nothing in it to refuse; a
    // missing entry is fine too.
    if (::lstat (ruta (entrada), &st) != 0 || ! S_ISDIR (st.st_mode))
        return Resultado::ok();

    const auto sinCausa = Resultado::fallo ("No se puede borrar " + entrada.getFullPathName());

    if (! escribible (entrada))
        return falloAlEscribir (entrada, errno, sinCausa);

    // Only folders are examined, because removing a file depends on the permissions of the folder
    // that holds it and not on the file's own.
    for (const auto& e : juce::RangedDirectoryIterator (entrada, true, "*", juce::File::findDirectories, juce::File::FollowSymlinks::no))
        if (! escribible (e.getFile()))
            return falloAlEscribir (e.getFile(), errno, sinCausa);

    return Resultado::ok();
}

} // namespace gestor
