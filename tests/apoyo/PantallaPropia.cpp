#include "PantallaPropia.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
    enum class Arranque { listo, ocupado, tarde };

    // Starts Xvfb on display numero and waits until it takes clients, or until fin. It never resets:
    // by default Xvfb resets whenever its last client leaves, and refuses whoever connects meanwhile.
    Arranque arrancar (int numero, const char* tamano, juce::uint32 fin)
    {
        const auto pantalla = ":" + std::to_string (numero);
        std::vector<const char*> argumentos { "Xvfb", pantalla.c_str(), "-displayfd", "3", "-noreset",
                                              "-screen", "0", tamano, "-nolisten", "tcp" };

        if (std::getenv ("QUORVEL_X11_PROPIO") != nullptr)
            argumentos.insert (argumentos.end(), { "-nolisten", "local" });

        argumentos.push_back (nullptr);
        int tubo[2];

        if (::pipe2 (tubo, O_CLOEXEC) != 0)
            return Arranque::tarde;

        const auto padre = ::getpid();
        const auto pid = ::fork();

        if (pid == 0)
        {
            // The server ends with the test program, however the program ends, and not before: the
            // program's last X connections close as it exits.
            ::prctl (PR_SET_PDEATHSIG, SIGTERM);

            if (::getppid() != padre)
                ::_exit (127);

            const auto nulo = ::open ("/dev/null", O_RDWR);

            if (tubo[1] == 3)
                ::fcntl (3, F_SETFD, 0);
            else
                ::dup2 (tubo[1], 3);

            ::dup2 (nulo, 0);
            ::dup2 (nulo, 1);
            ::dup2 (nulo, 2);
            ::execvp ("Xvfb", const_cast<char* const*> (argumentos.data()));
            ::_exit (127);
        }

        ::close (tubo[1]);

        // The server writes the display's number and a line end to the pipe once it takes clients;
        // it closes the pipe without a word when the display is taken.
        auto resultado = Arranque::tarde;

        while (pid > 0)
        {
            errno = 0;
            const auto resto = (int) (fin - juce::Time::getMillisecondCounter());
            pollfd espera { tubo[0], POLLIN, 0 };
            const auto listo = resto > 0 ? ::poll (&espera, 1, resto) : 0;
            char c = 0;
            const auto leidos = listo > 0 ? ::read (tubo[0], &c, 1) : -1;

            if ((listo < 0 || leidos < 0) && errno == EINTR)
                continue;

            if (leidos == 1 && c != '\n')
                continue;

            if (leidos == 1)
                resultado = Arranque::listo;

            if (leidos == 0)
            {
                ::waitpid (pid, nullptr, 0);
                resultado = Arranque::ocupado;
            }

            break;
        }

        ::close (tubo[0]);
        return resultado;
    }
}

juce::String empezarPantallaPropia (int segundos, const char* tamano)
{
    // Each program takes a display number of its own, from its process id, rather than the lowest
    // free one: an X server that is ending removes its socket's file after it has given up its
    // number, so a server started meanwhile on the same number would lose its socket.
    const auto fin = juce::Time::getMillisecondCounter() + (juce::uint32) segundos * 1000;
    const auto primero = 1000 + (int) (::getpid() % 50000);

    for (int numero = primero; numero < primero + 100; ++numero)
    {
        switch (arrancar (numero, tamano, fin))
        {
            case Arranque::listo:   return ":" + juce::String (numero);
            case Arranque::ocupado: continue;
            case Arranque::tarde:   return {};
        }
    }

    return {};
}
