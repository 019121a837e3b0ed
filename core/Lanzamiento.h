#pragma once

#include <juce_core/juce_core.h>

namespace gestor
{

// Starts the program at `ejecutable` as a process on its own: without a shell and without
// arguments, in a session of its own, its standard streams on /dev/null and none of this process's
// other files open in it. Fails with "No se puede iniciar " + the path when it does not start.
juce::Result lanzarSuelto (const juce::File& ejecutable);

// What a program run to its end wrote, its standard output and error together with every byte but
// printable ASCII, tabs and line ends read as "?", and its exit code (-1 when a signal ended it).
struct Salida
{
    juce::String texto;
    int codigo = -1;
};

// Runs the program at `ejecutable` with `argumentos`, without a shell, with this process's
// environment less every LD_ variable, its standard input on /dev/null and none of this process's
// other files open in it, and waits for its end. What it writes past `limite` bytes is read and
// dropped. A program still running after plazoMs is killed and the call fails with
// ejecutable's file name + " no responde"; one that does not start is "No se puede iniciar " + the path.
juce::Result ejecutar (const juce::File& ejecutable, const juce::StringArray& argumentos, int plazoMs, Salida& salida,
                       size_t limite = 1 << 20);

} // namespace gestor
