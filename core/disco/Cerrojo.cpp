#include "Cerrojo.h"
#include <base/Resultado.h>
#include <disco/Carpeta.h>

#include <sys/file.h>
#include <sys/stat.h>

namespace gestor
{

Resultado Cerrojo::tomar (const juce::File& archivo, const Corte& corte, const std::function<void()>& esperando)
{
    const auto noSePuede = Resultado::fallo ("No se puede escribir " + archivo.getFullPathName());

    // The settings folder may be a link of the user's; the lock file itself is never followed.
    const auto carpeta = archivo.getParentDirectory();
    Carpeta::actual().crearCarpeta (carpeta.getFullPathName().toRawUTF8(), S_IRWXU);
    auto abierto = Carpeta (carpeta, Carpeta::SiEsEnlace::seguir).abrirOCrear (archivo.getFileName().toRawUTF8(), S_IRUSR | S_IWUSR);
    struct stat st {};

    if (! abierto.valido() || ::fstat (abierto.fd, &st) != 0 || ! S_ISREG (st.st_mode))
        return noSePuede;

    for (bool avisado = false;;)
    {
        if (::flock (abierto.fd, LOCK_EX | LOCK_NB) == 0)
        {
            descriptor = std::move (abierto);
            return Resultado::ok();
        }

        if (errno != EWOULDBLOCK && errno != EINTR)
            return noSePuede;

        if (! std::exchange (avisado, true) && esperando)
            esperando();

        // Polled rather than waited for: a closing window must end the wait within moments.
        if (corte.cortado())
            return cancelado();

        juce::Thread::sleep (100);

        if (corte.cortado())
            return cancelado();
    }
}

} // namespace gestor
