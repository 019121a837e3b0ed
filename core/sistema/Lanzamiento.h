#pragma once

#include <base/Resultado.h>
#include <juce_core/juce_core.h>
#include <string>
#include <sys/types.h>
#include <vector>

namespace gestor
{

// How iniciar starts a program: without a shell, its standard input on /dev/null, its output into
// the file salida (/dev/null when -1) and its errors with it or, unless erroresConLaSalida, on
// /dev/null, none of this process's other files open in it, and every signal at its default and
// none blocked, whatever this process had set for its own.
struct Inicio
{
    std::vector<std::string> orden;      // its path, then its arguments
    std::vector<std::string> entorno;    // its variables, "NAME=value"
    int salida = -1;
    bool erroresConLaSalida = true;
    std::string carpeta;                 // where it runs; this process's folder when empty
    short apartado = 0;                  // POSIX_SPAWN_SETSID (a session of its own), POSIX_SPAWN_SETPGROUP (a group)
};

// Starts the program; its process number, or -1 when it did not start.
pid_t iniciar (const Inicio& inicio);

// This process's variables, less those whose "NAME=value" begins with one of the prefijos.
std::vector<std::string> entornoSin (std::initializer_list<const char*> prefijos);

// Starts the program at `ejecutable` as a process on its own: without a shell and without
// arguments, in a session of its own, its standard streams on /dev/null and none of this process's
// other files open in it. Fails, naming the path, when it does not start.
Resultado lanzarSuelto (const juce::File& ejecutable);

// Opens the folder in the desktop's file manager through the desktop's own launcher (xdg-open, else
// gio), as a process on its own like lanzarSuelto, the folder's path its one argument, and reaps it
// when it ends. Fails, saying so, when the system has neither launcher or it does not start.
Resultado abrirConElEscritorio (const juce::File& carpeta);

// What a program run to its end wrote, its standard output and error together with every byte but
// printable ASCII, tabs and line ends read as "?", and its exit code (-1 when a signal ended it).
struct Salida
{
    juce::String texto;
    int codigo = -1;
};

// Runs the program at `ejecutable` with `argumentos`, without a shell, with this process's
// environment less every LD_ variable, its standard input on /dev/null and none of this process's
// other files open in it, and waits for its end. It is started from its own folder, by its name
// there, so that a path longer than the system takes still runs it. What it writes past `limite` bytes is read and
// dropped. A program still running after plazoMs is killed, and the call fails saying it does not
// answer; one that does not start fails too.
Resultado ejecutar (const juce::File& ejecutable, const juce::StringArray& argumentos, int plazoMs, Salida& salida,
                       size_t limite = 1 << 20);

} // namespace gestor
