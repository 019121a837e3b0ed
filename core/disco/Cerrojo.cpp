#include "Cerrojo.h"
#include <base/Resultado.h>
#include <disco/Carpeta.h>
#include <disco/Causas.h>

#include <sys/file.h>
#include <sys/stat.h>

namespace gestor
{

namespace
{
    // The lock file, made owner-only with its folder when missing; not open when it is no file. The
    // settings folder may be a link of the user's; the lock file itself is never followed.
    Descriptor abrir (const juce::File& archivo)
    {
        const auto carpeta = archivo.getParentDirectory();
        Carpeta::actual().crearCarpeta (carpeta.getFullPathName().toRawUTF8(), S_IRWXU);
        auto abierto = Carpeta (carpeta, Carpeta::SiEsEnlace::seguir).abrirOCrear (archivo.getFileName().toRawUTF8(), S_IRUSR | S_IWUSR);
        struct stat st {};

        if (! abierto.valido() || ::fstat (abierto.fd, &st) != 0 || ! S_ISREG (st.st_mode))
            return Descriptor();

        return abierto;
    }
}

bool Cerrojo::tomarSiLibre (const juce::File& archivo)
{
    auto abierto = abrir (archivo);

    if (abierto.valido() && ::flock (abierto.fd, LOCK_EX | LOCK_NB) == 0)
        descriptor = std::move (abierto);

    return tomado();
}

Resultado Cerrojo::tomar (const juce::File& archivo, const Corte& corte, const std::function<void()>& esperando)
{
    const auto noSePuede = Resultado::fallo ("No se puede escribir " + archivo.getFullPathName());
    auto abierto = abrir (archivo);

    // The settings folder may be what refuses (another account's, after a manager run by root with
    // this user's home), else the lock file itself.
    if (! abierto.valido())
    {
        const auto error = errno;

        if (auto r = carpetaParaEscribir (archivo.getParentDirectory()); r.failed())
            return r;

        return falloAlEscribir (archivo, error, noSePuede);
    }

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
