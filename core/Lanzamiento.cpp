#include "Lanzamiento.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>

extern char** environ;

namespace gestor
{

juce::Result lanzarSuelto (const juce::File& ejecutable)
{
    const auto ruta = ejecutable.getFullPathName().toStdString();
    char* argumentos[] = { const_cast<char*> (ruta.c_str()), nullptr };

    posix_spawn_file_actions_t archivos;
    posix_spawn_file_actions_init (&archivos);
    posix_spawn_file_actions_addopen (&archivos, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&archivos, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2 (&archivos, 1, 2);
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
    posix_spawnattr_setflags (&atributos, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const auto error = posix_spawn (&pid, ruta.c_str(), &archivos, &atributos, argumentos, environ);

    posix_spawnattr_destroy (&atributos);
    posix_spawn_file_actions_destroy (&archivos);

    if (error != 0)
        return juce::Result::fail ("No se puede iniciar " + ejecutable.getFullPathName());

    return juce::Result::ok();
}

} // namespace gestor
