// A stand-in for a new manager, of the version versionMarcador: asked its --version, it says so, as a
// manager does; started, it says that it is up as a manager does (in the file QUORVEL_AVISAR_ARRANQUE
// names), writes beside itself, in marcador.txt, how it was started (arguments, session, standard
// streams, files left open), and ends.

#include <climits>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{
    std::string destinoDe (int fd)
    {
        char destino[PATH_MAX] = {};
        const auto enlace = "/proc/self/fd/" + std::to_string (fd);
        return ::readlink (enlace.c_str(), destino, sizeof (destino) - 1) > 0 ? destino : "(closed)";
    }

    int abiertosDespuesDe2()
    {
        int n = 0;

        if (auto* d = ::opendir ("/proc/self/fd"))
        {
            while (auto* e = ::readdir (d))
                if (std::atoi (e->d_name) > 2)
                    ++n;

            ::closedir (d);
        }

        return n - 1;   // the folder read here is one of them
    }
}

int main (int argc, char** argv)
{
    if (argc == 2 && std::strcmp (argv[1], "--version") == 0)
    {
        std::printf ("Quorvel %s\n", QUORVEL_VERSION_MARCADOR);
        return 0;
    }

    const auto abiertos = abiertosDespuesDe2();

    if (const auto* arrancado = std::getenv ("QUORVEL_AVISAR_ARRANQUE"))
        ::close (::open (arrancado, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));

    char propio[PATH_MAX] = {};

    if (::readlink ("/proc/self/exe", propio, sizeof (propio) - 1) <= 0)
        return 1;

    auto carpeta = std::string (propio);
    carpeta = carpeta.substr (0, carpeta.rfind ('/'));

    if (auto* f = std::fopen ((carpeta + "/marcador.txt").c_str(), "w"))
    {
        std::fprintf (f, "arguments %d\npid %d\nsession %d\nstdin %s\nstdout %s\nstderr %s\nopen %d\n", argc - 1, (int) ::getpid(),
                      (int) ::getsid (0), destinoDe (0).c_str(), destinoDe (1).c_str(), destinoDe (2).c_str(), abiertos);
        std::fclose (f);
    }

    return 0;
}
