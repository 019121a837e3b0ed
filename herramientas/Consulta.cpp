#include "Consulta.h"
#include <base/Descriptor.h>
#include <base/Texto.h>
#include <sistema/Lanzamiento.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

namespace publicacion
{

namespace
{
    // A first line longer than this is no answer worth reading.
    constexpr size_t tamanoMaximoLinea = 4096;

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

    int tubo[2];

    if (::pipe2 (tubo, O_CLOEXEC) != 0)
        return {};

    gestor::Descriptor lectura (tubo[0]), escritura (tubo[1]);

    gestor::Inicio inicio;
    inicio.orden = { ejecutable.getFullPathName().toStdString() };

    for (const auto& a : argumentos)
        inicio.orden.push_back (a.toStdString());

    inicio.entorno = gestor::entornoSin ({ "LD_", "XDG_", "DISPLAY=", "WAYLAND_DISPLAY=", "HOME=" });
    inicio.entorno.push_back ("HOME=" + carpeta.getFullPathName().toStdString());
    inicio.salida = escritura.fd;
    inicio.erroresConLaSalida = false;
    inicio.carpeta = carpeta.getFullPathName().toStdString();

    // A group of its own, so that what it starts ends with it.
    inicio.apartado = POSIX_SPAWN_SETPGROUP;
    const auto pid = gestor::iniciar (inicio);
    escritura.cerrar();

    if (pid < 0)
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
