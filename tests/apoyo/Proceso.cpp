/*
 * Spawns a program with its standard streams redirected, then polls it without blocking until it
 * can be reaped. The poll that finds it ended stores its exit status and resource use in one step;
 * the queries read those stored values, so they mean something only after sigue() or esperarFin()
 * has seen the end. Destroying the object kills a child that still runs.
 */
#include "Proceso.h"
#include "Plazos.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

Proceso::Proceso (const juce::StringArray& argumentos, const juce::File& carpetaTrabajo, const ErroresEn& errores)
{
    std::vector<std::string> textos;
    std::vector<char*> argv;

    for (const auto& a : argumentos)
        textos.push_back (a.toStdString());

    // The pointers refer into textos, so they are taken only once it has stopped growing: a
    // reallocation could leave them dangling.
    for (auto& t : textos)
        argv.push_back (t.data());

    argv.push_back (nullptr);

    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init (&acciones);
    posix_spawn_file_actions_addopen (&acciones, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&acciones, 1, archivoSalida.getFile().getFullPathName().toRawUTF8(),
                                      O_WRONLY | O_CREAT | O_TRUNC, 0600);

    // File actions run in the order they were added: descriptor 1 is already the output file here,
    // so descriptor 2 shares its offset and neither stream overwrites the other.
    if (errores.archivo == juce::File())
        posix_spawn_file_actions_adddup2 (&acciones, 1, 2);
    else
        posix_spawn_file_actions_addopen (&acciones, 2, errores.archivo.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY, 0600);

    if (carpetaTrabajo != juce::File())
        posix_spawn_file_actions_addchdir_np (&acciones, carpetaTrabajo.getFullPathName().toRawUTF8());

    if (posix_spawnp (&pid, argv[0], &acciones, nullptr, argv.data(), environ) != 0)
        pid = -1;

    posix_spawn_file_actions_destroy (&acciones);
}

Proceso::~Proceso()
{
    if (sigue())
    {
        enviarSenal (SIGKILL);
        esperarFin (5000);
    }
}

void Proceso::recoger (int estado, const struct rusage& uso)
{
    terminado = true;
    memoriaMaximaKiB = uso.ru_maxrss;
    segundosCpu = (double) (uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) + (double) (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
    codigoSalida = WIFEXITED (estado) ? WEXITSTATUS (estado) : -1;
    senalFin = WIFSIGNALED (estado) ? WTERMSIG (estado) : 0;
}

bool Proceso::sigue()
{
    if (pid <= 0 || terminado)
        return false;

    int estado = 0;
    rusage uso {};

    // With WNOHANG the call gives 0 while the child runs. A match with pid reaps it, which can
    // happen just once, hence the check of terminado above.
    if (::wait4 (pid, &estado, WNOHANG, &uso) == pid)
        recoger (estado, uso);

    return ! terminado;
}

bool Proceso::esperarFin (int ms)
{
    // A child that never started also counts as not running, so terminado makes the result false
    // for it.
    return esperarSinMensajes ([this] { return ! sigue(); }, ms, 10) && terminado;
}

void Proceso::enviarSenal (int senal)
{
    // Once the child is reaped, the system may give its pid to another process.
    if (pid > 0 && ! terminado)
        ::kill (pid, senal);
}

juce::String Proceso::problema() const
{
    const auto texto = salida();

    if (! terminado)
        return "still running\n" + texto;

    if (senalFin != 0)
        return "ended by signal " + juce::String (senalFin) + "\n" + texto;

    if (codigoSalida != 0)
        return "exit code " + juce::String (codigoSalida) + "\n" + texto;

    for (auto* aviso : { "Sanitizer", "runtime error", "killing thread by force", "FATAL" })
        if (texto.contains (aviso))
            return juce::String ("output holds \"") + aviso + "\"\n" + texto;

    return {};
}
