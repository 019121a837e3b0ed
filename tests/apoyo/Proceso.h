#pragma once

#include <juce_core/juce_core.h>
#include <sys/resource.h>
#include <sys/types.h>

// A program that a test starts as a process of its own, without a shell, its output kept in a file.
// Unlike juce::ChildProcess it tells how the process really ended: by its exit code or by a signal.
class Proceso
{
public:
    // Where its standard error goes instead of beside its output: a file, or a terminal's device.
    struct ErroresEn
    {
        juce::File archivo;
    };

    explicit Proceso (const juce::StringArray& argumentos, const juce::File& carpetaTrabajo = {}, const ErroresEn& errores = {});
    ~Proceso();

    bool empezado() const { return pid > 0; }
    pid_t id() const { return pid; }

    // Waits up to ms milliseconds for the end; false when it still runs.
    bool esperarFin (int ms);
    bool sigue();
    void enviarSenal (int senal);

    // After the end: the exit code (-1 when a signal ended it) and the signal (0 when it exited).
    int codigo() const { return codigoSalida; }
    int senal() const { return senalFin; }

    // The peak resident memory of the ended process, in MiB. Linux counts in it what the starting
    // process held when it started it, so it is an upper bound.
    double memoriaMaximaMiB() const { return (double) memoriaMaximaKiB / 1024.0; }

    // The processor time the ended process spent, user and system, in seconds.
    double cpuSegundos() const { return segundosCpu; }

    juce::String salida() const { return archivoSalida.getFile().loadFileAsString(); }

    // Empty when the process exited with code 0 and its output tells of no sanitizer report and no
    // thread that JUCE ended by force; otherwise what went wrong, with the output.
    juce::String problema() const;

private:
    void recoger (int estado, const struct rusage& uso);

    juce::TemporaryFile archivoSalida;
    pid_t pid = -1;
    bool terminado = false;
    int codigoSalida = -1;
    int senalFin = 0;
    long memoriaMaximaKiB = 0;
    double segundosCpu = 0.0;

    JUCE_DECLARE_NON_COPYABLE (Proceso)
};
