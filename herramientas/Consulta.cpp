#include "Consulta.h"
#include <Descriptor.h>
#include <Texto.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace publicacion
{

namespace
{
    // A first line longer than this is no answer worth reading.
    constexpr size_t tamanoMaximoLinea = 4096;

    bool empiezaPor (const char* texto, const char* prefijo)
    {
        return std::strncmp (texto, prefijo, std::strlen (prefijo)) == 0;
    }

    std::vector<std::string> entornoPara (const juce::File& carpeta)
    {
        std::vector<std::string> entorno;

        for (auto** v = environ; *v != nullptr; ++v)
            if (! empiezaPor (*v, "LD_") && ! empiezaPor (*v, "XDG_") && ! empiezaPor (*v, "DISPLAY=") && ! empiezaPor (*v, "WAYLAND_DISPLAY=")
                && ! empiezaPor (*v, "HOME="))
                entorno.emplace_back (*v);

        entorno.push_back ("HOME=" + carpeta.getFullPathName().toStdString());
        return entorno;
    }

    std::vector<char*> punteros (std::vector<std::string>& textos)
    {
        std::vector<char*> p;

        for (auto& t : textos)
            p.push_back (t.data());

        p.push_back (nullptr);
        return p;
    }

    int restante (juce::uint32 fin)
    {
        return juce::jmax (0, (int) (fin - juce::Time::getMillisecondCounter()));
    }

    // Reads until a line end, the end of the output or the time is up.
    std::string leerPrimeraLinea (int fd, juce::uint32 fin)
    {
        std::string leido;
        char bloque[512];

        while (leido.find ('\n') == std::string::npos && leido.size() < tamanoMaximoLinea)
        {
            pollfd espera { fd, POLLIN, 0 };
            const auto listos = ::poll (&espera, 1, restante (fin));

            if (listos < 0 && errno == EINTR)
                continue;

            if (listos <= 0)
                break;

            const auto n = ::read (fd, bloque, sizeof (bloque));

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                break;

            leido.append (bloque, (size_t) n);
        }

        return leido.substr (0, leido.find ('\n'));
    }

    // Whether the process has ended by fin, without collecting it: while it is not collected its
    // number stays its group's, which can then be ended without hitting another.
    bool acabaAntesDe (pid_t pid, juce::uint32 fin)
    {
        for (;;)
        {
            siginfo_t info {};

            if (::waitid (P_PID, (id_t) pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
                return true;

            if (restante (fin) == 0)
                return false;

            juce::Thread::sleep (10);
        }
    }
}

std::optional<juce::String> primeraLinea (const juce::File& ejecutable, const juce::StringArray& argumentos, const juce::File& carpeta,
                                          int msMaximo)
{
    const auto fin = juce::Time::getMillisecondCounter() + (juce::uint32) msMaximo;

    std::vector<std::string> textos { ejecutable.getFullPathName().toStdString() };

    for (const auto& a : argumentos)
        textos.push_back (a.toStdString());

    auto entorno = entornoPara (carpeta);
    auto argv = punteros (textos);
    auto envp = punteros (entorno);

    int tubo[2];

    if (::pipe2 (tubo, O_CLOEXEC) != 0)
        return {};

    gestor::Descriptor lectura (tubo[0]), escritura (tubo[1]);
    const auto rutaCarpeta = carpeta.getFullPathName().toStdString();

    posix_spawn_file_actions_t archivos;
    posix_spawn_file_actions_init (&archivos);
    posix_spawn_file_actions_addopen (&archivos, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2 (&archivos, escritura.fd, 1);
    posix_spawn_file_actions_addopen (&archivos, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np (&archivos, 3);
    posix_spawn_file_actions_addchdir_np (&archivos, rutaCarpeta.c_str());

    // A group of its own, so that what it starts ends with it; every signal at its default.
    posix_spawnattr_t atributos;
    posix_spawnattr_init (&atributos);
    sigset_t ninguna, todas;
    sigemptyset (&ninguna);
    sigfillset (&todas);
    posix_spawnattr_setpgroup (&atributos, 0);
    posix_spawnattr_setsigmask (&atributos, &ninguna);
    posix_spawnattr_setsigdefault (&atributos, &todas);
    posix_spawnattr_setflags (&atributos, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const auto error = posix_spawn (&pid, argv[0], &archivos, &atributos, argv.data(), envp.data());

    posix_spawnattr_destroy (&atributos);
    posix_spawn_file_actions_destroy (&archivos);
    escritura.cerrar();

    if (error != 0)
        return {};

    const auto linea = leerPrimeraLinea (lectura.fd, fin);
    const auto acabo = acabaAntesDe (pid, fin);
    ::kill (-pid, SIGKILL);

    int estado = 0;

    while (::waitpid (pid, &estado, 0) < 0 && errno == EINTR)
    {
    }

    if (! acabo || ! WIFEXITED (estado) || WEXITSTATUS (estado) != 0)
        return {};

    return gestor::textoSano (linea.data(), linea.size());
}

} // namespace publicacion
