/*
 * Starts other programs with posix_spawn, either left to run by themselves or run to their end
 * with their output collected. Both ways build file actions and signal attributes, spawn, release
 * those objects and turn a spawn error into a failed Result. The collecting way also makes a pipe,
 * reads it against a deadline, kills the program if time runs out, reaps it and only then fills
 * the caller's result.
 */
#include "Lanzamiento.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace gestor
{

juce::Result lanzarSuelto (const juce::File& ejecutable)
{
    const auto ruta = ejecutable.getFullPathName().toStdString();
    // The array points into ruta, which must stay alive and unchanged until posix_spawn returns.
    char* argumentos[] = { const_cast<char*> (ruta.c_str()), nullptr };

    posix_spawn_file_actions_t archivos;
    posix_spawn_file_actions_init (&archivos);
    posix_spawn_file_actions_addopen (&archivos, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&archivos, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2 (&archivos, 1, 2);
    // File actions run in the order added, so this comes last, once 0, 1 and 2 are in place.
    posix_spawn_file_actions_addclosefrom_np (&archivos, 3);

    // The new program starts with every signal at its default and none blocked, whatever this
    // process had set for its own.
    posix_spawnattr_t atributos;
    posix_spawnattr_init (&atributos);
    sigset_t ninguna, todas;
    sigemptyset (&ninguna);
    sigfillset (&todas);
    posix_spawnattr_setsigmask (&atributos, &ninguna);
    posix_spawnattr_setsigdefault (&atributos, &todas);
    // The mask and default set stored above take effect only with their flags here. SETSID
    // detaches the program from this process's session and controlling terminal.
    posix_spawnattr_setflags (&atributos, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const auto error = posix_spawn (&pid, ruta.c_str(), &archivos, &atributos, argumentos, environ);

    posix_spawnattr_destroy (&atributos);
    posix_spawn_file_actions_destroy (&archivos);

    if (error != 0)
        return juce::Result::fail ("No se puede iniciar " + ejecutable.getFullPathName());

    return juce::Result::ok();
}

namespace
{
    // This process's environment without the variables that steer the system's loader.
    std::vector<char*> entornoSinLd()
    {
        // Holds pointers borrowed from environ, not copies, so the list is good only while the
        // environment stays unchanged.
        std::vector<char*> entorno;

        for (auto** v = environ; *v != nullptr; ++v)
            if (std::strncmp (*v, "LD_", 3) != 0)
                entorno.push_back (*v);

        entorno.push_back (nullptr);
        return entorno;
    }

    struct Tubo
    {
        // Close-on-exec keeps both ends out of programs that other threads may start meanwhile;
        // the copies dup2 makes in the child do not inherit the flag.
        Tubo() { valido = ::pipe2 (extremos, O_CLOEXEC) == 0; }

        ~Tubo()
        {
            cerrar (0);
            cerrar (1);
        }

        void cerrar (int i)
        {
            if (valido && extremos[i] >= 0)
                ::close (extremos[i]);

            // Marking the end as closed lets the destructor run after an early cerrar without
            // closing a descriptor number that may have been reused.
            extremos[i] = -1;
        }

        int extremos[2] { -1, -1 };
        bool valido = false;

        JUCE_DECLARE_NON_COPYABLE (Tubo)
    };

    // What a program writes may carry names out of a hostile file: every byte but printable ASCII,
    // tabs and line ends is read as "?", so that no broken UTF-8 reaches JUCE's strings.
    juce::String soloAscii (const juce::MemoryBlock& bytes)
    {
        std::string texto (static_cast<const char*> (bytes.getData()), bytes.getSize());

        for (auto& c : texto)
            if (! ((c >= ' ' && c <= '~') || c == '\n' || c == '\t'))
                c = '?';

        return juce::String (texto);
    }

    // Reads what the program writes until it closes its end or the time is up; false when it is.
    bool leerHastaElFin (int fd, juce::uint32 hasta, size_t limite, juce::MemoryOutputStream& texto)
    {
        char bloque[4096];

        for (;;)
        {
            const auto ahora = juce::Time::getMillisecondCounter();

            if (ahora >= hasta)
                return false;

            pollfd espera { fd, POLLIN, 0 };
            // The wait is worked out anew on each turn, so neither signals nor steady output
            // extend the deadline.
            const auto listos = ::poll (&espera, 1, (int) (hasta - ahora));

            if (listos < 0 && errno == EINTR)
                continue;

            if (listos <= 0)
                return false;

            const auto leidos = ::read (fd, bloque, sizeof (bloque));

            if (leidos < 0 && errno == EINTR)
                continue;

            if (leidos <= 0)
                return true;

            // Reading goes on past the limit so that the program does not block on a full pipe.
            // With a limit of 1048576 and 1048000 bytes held, a block of 4096 adds 576 and later
            // ones add nothing.
            if (texto.getDataSize() < limite)
                texto.write (bloque, std::min ((size_t) leidos, limite - texto.getDataSize()));
        }
    }
}

juce::Result ejecutar (const juce::File& ejecutable, const juce::StringArray& argumentos, int plazoMs, Salida& salida, size_t limite)
{
    const auto ruta = ejecutable.getFullPathName().toStdString();
    std::vector<std::string> textos { ruta };

    for (const auto& a : argumentos)
        textos.push_back (a.toStdString());

    std::vector<char*> lista;

    // Pointers are taken only once textos is complete, since growing it could move the strings.
    for (auto& t : textos)
        lista.push_back (t.data());

    lista.push_back (nullptr);

    Tubo tubo;

    if (! tubo.valido)
        return juce::Result::fail ("No se puede iniciar " + ejecutable.getFullPathName());

    posix_spawn_file_actions_t archivos;
    posix_spawn_file_actions_init (&archivos);
    posix_spawn_file_actions_addopen (&archivos, 0, "/dev/null", O_RDONLY, 0);
    // Both outputs share the pipe's write end, and must be duplicated before the closefrom below
    // closes the original.
    posix_spawn_file_actions_adddup2 (&archivos, tubo.extremos[1], 1);
    posix_spawn_file_actions_adddup2 (&archivos, tubo.extremos[1], 2);
    posix_spawn_file_actions_addclosefrom_np (&archivos, 3);

    posix_spawnattr_t atributos;
    posix_spawnattr_init (&atributos);
    sigset_t ninguna, todas;
    sigemptyset (&ninguna);
    sigfillset (&todas);
    posix_spawnattr_setsigmask (&atributos, &ninguna);
    posix_spawnattr_setsigdefault (&atributos, &todas);
    posix_spawnattr_setflags (&atributos, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    auto entorno = entornoSinLd();
    pid_t pid = 0;
    const auto error = posix_spawn (&pid, ruta.c_str(), &archivos, &atributos, lista.data(), entorno.data());

    posix_spawnattr_destroy (&atributos);
    posix_spawn_file_actions_destroy (&archivos);
    // While this process held its own write end open, the read would never see the end of the
    // output.
    tubo.cerrar (1);

    if (error != 0)
        return juce::Result::fail ("No se puede iniciar " + ejecutable.getFullPathName());

    juce::MemoryOutputStream texto;
    const auto aTiempo = leerHastaElFin (tubo.extremos[0], juce::Time::getMillisecondCounter() + (juce::uint32) plazoMs, limite, texto);

    // Must precede waitpid, which would otherwise wait for a program that may never end; the
    // killed program is still reaped below.
    if (! aTiempo)
        ::kill (pid, SIGKILL);

    int estado = 0;

    while (::waitpid (pid, &estado, 0) < 0 && errno == EINTR)
    {
    }

    if (! aTiempo)
        return juce::Result::fail (ejecutable.getFileName() + " no responde");

    salida.texto = soloAscii (texto.getMemoryBlock());
    salida.codigo = WIFEXITED (estado) ? WEXITSTATUS (estado) : -1;
    return juce::Result::ok();
}

} // namespace gestor
