/*
 * Starts other programs with posix_spawn, without a shell, and either leaves them running or
 * collects what they write. A caller fills an Inicio, takes its variables from entornoSin and
 * hands it to iniciar, which turns it into file actions and spawn attributes and gives back a
 * process number. lanzarSuelto and abrirConElEscritorio put the program in a session of its own
 * and return once it has started. ejecutar instead reads the program's output through a pipe up to
 * a deadline, kills it when late, reaps it and only then fills Salida.
 */
#include "Lanzamiento.h"
#include <base/Descriptor.h>
#include <base/Idioma.h>
#include <base/Resultado.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace gestor
{

namespace
{
    // The pointers aim into the strings of textos, which must outlive the result unchanged. Two
    // strings give three pointers, the last one null: posix_spawn finds the end of the arguments
    // and of the variables by it.
    std::vector<char*> punteros (const std::vector<std::string>& textos)
    {
        std::vector<char*> p;

        for (const auto& t : textos)
            p.push_back (const_cast<char*> (t.c_str()));

        p.push_back (nullptr);
        return p;
    }

    // What a program writes may carry names out of a hostile file: every byte but printable ASCII,
    // tabs and line ends is read as "?", so that no broken UTF-8 reaches JUCE's strings.
    juce::String soloAscii (const juce::MemoryBlock& bytes)
    {
        // Built with its size, so that a zero byte in the output does not cut the text short.
        std::string texto (static_cast<const char*> (bytes.getData()), bytes.getSize());

        for (auto& c : texto)
            if (! ((c >= ' ' && c <= '~') || c == '\n' || c == '\t'))
                c = '?';

        return juce::String (texto);
    }

    // Reads what the program writes until it closes its end or the time is up; false when it is.
    bool leerHastaElFin (const Descriptor& salida, juce::uint32 hasta, size_t limite, juce::MemoryOutputStream& texto)
    {
        char bloque[4096];

        for (;;)
        {
            const auto ahora = juce::Time::getMillisecondCounter();

            if (ahora >= hasta)
                return false;

            // Waits for the time still left, worked out anew each turn, so that a program that
            // keeps writing a little does not push the deadline back.
            pollfd espera { salida.fd, POLLIN, 0 };
            const auto listos = ::poll (&espera, 1, (int) (hasta - ahora));

            // A signal that interrupts the wait is not an answer: the turn is repeated with the
            // time that remains.
            if (listos < 0 && errno == EINTR)
                continue;

            // Zero means that the time ran out; a poll that failed is reported the same way, and
            // ejecutar then kills the program.
            if (listos <= 0)
                return false;

            const auto leidos = salida.leer (bloque, sizeof (bloque));

            if (leidos <= 0)
                return true;

            // Past limite the bytes are still read, because a program facing a full pipe would
            // block and never end. With a limite of 10 and 8 bytes held, a read of 5 keeps 2.
            if (texto.getDataSize() < limite)
                texto.write (bloque, std::min ((size_t) leidos, limite - texto.getDataSize()));
        }
    }
}

pid_t iniciar (const Inicio& inicio)
{
    posix_spawn_file_actions_t archivos;
    posix_spawn_file_actions_init (&archivos);
    posix_spawn_file_actions_addopen (&archivos, 0, "/dev/null", O_RDONLY, 0);

    if (inicio.salida < 0)
        posix_spawn_file_actions_addopen (&archivos, 1, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_adddup2 (&archivos, inicio.salida, 1);

    // The child carries out these actions in the order they were added: descriptor 1 must already
    // be in place when it is copied onto 2.
    if (inicio.erroresConLaSalida)
        posix_spawn_file_actions_adddup2 (&archivos, 1, 2);
    else
        posix_spawn_file_actions_addopen (&archivos, 2, "/dev/null", O_WRONLY, 0);

    // Must follow the copy of inicio.salida onto 1, since it closes that descriptor too when its
    // number is 3 or more.
    posix_spawn_file_actions_addclosefrom_np (&archivos, 3);

    // The folder changes before the program is looked up, so a relative path in orden, such as the
    // "./name" that ejecutar gives, is resolved there.
    if (! inicio.carpeta.empty())
        posix_spawn_file_actions_addchdir_np (&archivos, inicio.carpeta.c_str());

    posix_spawnattr_t atributos;
    posix_spawnattr_init (&atributos);
    // Blocked and ignored signals would otherwise pass on to the new program.
    sigset_t ninguna, todas;
    sigemptyset (&ninguna);
    sigfillset (&todas);
    posix_spawnattr_setsigmask (&atributos, &ninguna);
    posix_spawnattr_setsigdefault (&atributos, &todas);
    // Zero asks for a group numbered like the child itself; it counts only when apartado carries
    // POSIX_SPAWN_SETPGROUP.
    posix_spawnattr_setpgroup (&atributos, 0);
    posix_spawnattr_setflags (&atributos, (short) (inicio.apartado | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));

    const auto argumentos = punteros (inicio.orden);
    const auto entorno = punteros (inicio.entorno);
    pid_t pid = -1;
    // An empty orden has no path to start and is refused before the call. posix_spawn returns its
    // error instead of setting errno.
    const auto error = inicio.orden.empty() ? EINVAL
                                            : posix_spawn (&pid, argumentos[0], &archivos, &atributos, argumentos.data(), entorno.data());

    posix_spawnattr_destroy (&atributos);
    posix_spawn_file_actions_destroy (&archivos);
    return error == 0 ? pid : -1;
}

std::vector<std::string> entornoSin (std::initializer_list<const char*> prefijos)
{
    std::vector<std::string> entorno;

    // The prefix is compared with the whole "NAME=value": "LD_" drops "LD_PRELOAD=x" but keeps
    // "LDFLAGS=x". With no prefixes every variable is copied.
    for (auto** v = environ; *v != nullptr; ++v)
        if (std::none_of (prefijos.begin(), prefijos.end(), [v] (const char* p) { return std::strncmp (*v, p, std::strlen (p)) == 0; }))
            entorno.emplace_back (*v);

    return entorno;
}

Resultado lanzarSuelto (const juce::File& ejecutable)
{
    // salida stays at -1 and erroresConLaSalida at true, so output and errors both end on
    // /dev/null.
    Inicio inicio;
    inicio.orden = { ejecutable.getFullPathName().toStdString() };
    inicio.entorno = entornoSin ({});
    inicio.apartado = POSIX_SPAWN_SETSID;

    if (iniciar (inicio) < 0)
        return Resultado::fallo ("No se puede iniciar " + ejecutable.getFullPathName());

    return Resultado::ok();
}

namespace
{
    // The program of this name in a folder of PATH, as a shell would find it; none when there is none.
    juce::File enLaRuta (const char* nombre)
    {
        const auto* ruta = std::getenv ("PATH");

        // Empty and relative entries of PATH are passed over, and an unset PATH offers no folder.
        // access also accepts a folder that may be entered, hence the isDirectory test.
        for (const auto& carpeta : juce::StringArray::fromTokens (ruta != nullptr ? ruta : "", ":", ""))
            if (juce::File::isAbsolutePath (carpeta))
                if (const auto f = juce::File (carpeta).getChildFile (nombre); ::access (f.getFullPathName().toRawUTF8(), X_OK) == 0 && ! f.isDirectory())
                    return f;

        return {};
    }
}

Resultado abrirConElEscritorio (const juce::File& carpeta)
{
    struct Lanzador { const char* nombre; std::vector<std::string> antes; };

    // Only a launcher that is not found leads on to the next; one that is found but does not start
    // ends the call. With gio alone, orden becomes its path, "open" and the folder.
    for (const auto& lanzador : { Lanzador { "xdg-open", {} }, Lanzador { "gio", { "open" } } })
    {
        const auto programa = enLaRuta (lanzador.nombre);

        if (programa == juce::File())
            continue;

        Inicio inicio;
        inicio.orden = { programa.getFullPathName().toStdString() };
        inicio.orden.insert (inicio.orden.end(), lanzador.antes.begin(), lanzador.antes.end());
        inicio.orden.push_back (carpeta.getFullPathName().toStdString());
        inicio.entorno = entornoSin ({});
        inicio.apartado = POSIX_SPAWN_SETSID;
        const auto pid = iniciar (inicio);

        if (pid < 0)
            return Resultado::fallo ("No se puede iniciar " + programa.getFullPathName());

        // A launcher may stay until the file manager it started closes.
        std::thread ([pid] { ::waitpid (pid, nullptr, 0); }).detach();
        // Success means that the launcher started: its exit code is not looked at.
        return Resultado::ok();
    }

    return Resultado::fallo (texto ("No file manager launcher (xdg-open) on this system: open ", "Este sistema no tiene con qué abrir carpetas (xdg-open): abre ")
                             + carpeta.getFullPathName());
}

Resultado ejecutar (const juce::File& ejecutable, const juce::StringArray& argumentos, int plazoMs, Salida& salida, size_t limite)
{
    int tubo[2];

    // O_CLOEXEC keeps both ends out of programs that other threads may start meanwhile; the copy
    // iniciar makes onto descriptor 1 does not carry the flag.
    if (::pipe2 (tubo, O_CLOEXEC) != 0)
        return Resultado::fallo ("No se puede iniciar " + ejecutable.getFullPathName());

    Descriptor lectura (tubo[0]), escritura (tubo[1]);

    Inicio inicio;
    // For /opt/x/tool this gives "./tool", with /opt/x as the folder.
    inicio.orden = { "./" + ejecutable.getFileName().toStdString() };
    inicio.carpeta = ejecutable.getParentDirectory().getFullPathName().toStdString();

    for (const auto& a : argumentos)
        inicio.orden.push_back (a.toStdString());

    // The variables that steer the system's loader stay out.
    inicio.entorno = entornoSin ({ "LD_" });
    inicio.salida = escritura.fd;
    const auto pid = iniciar (inicio);
    // This process's writing end must go before the reading starts: while it is open, the pipe
    // never reports its end.
    escritura.cerrar();

    if (pid < 0)
        return Resultado::fallo ("No se puede iniciar " + ejecutable.getFullPathName());

    juce::MemoryOutputStream texto;
    const auto aTiempo = leerHastaElFin (lectura, juce::Time::getMillisecondCounter() + (juce::uint32) plazoMs, limite, texto);

    // The process has not been reaped yet, so its number cannot have passed to another.
    if (! aTiempo)
        ::kill (pid, SIGKILL);

    int estado = 0;

    // A killed program is waited for as well, so that it does not stay behind as a zombie.
    while (::waitpid (pid, &estado, 0) < 0 && errno == EINTR)
    {
    }

    if (! aTiempo)
        return Resultado::fallo (ejecutable.getFileName() + " no responde");

    salida.texto = soloAscii (texto.getMemoryBlock());
    // Any exit code counts as success of the call; the caller has to look at codigo.
    salida.codigo = WIFEXITED (estado) ? WEXITSTATUS (estado) : -1;
    return Resultado::ok();
}

} // namespace gestor
