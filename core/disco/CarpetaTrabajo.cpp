/*
 * Makes a job's private folder and clears away those of dead jobs, with the folder's lock as the
 * sign of life. crear() sweeps the leftovers first, then makes a folder, locks it and accepts it
 * only once it proves to be the one still at its path. The open, locked Carpeta is kept in the
 * object until the destructor has removed the tree.
 */
#include "CarpetaTrabajo.h"
#include <base/Resultado.h>
#include <disco/Causas.h>
#include <disco/Disco.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace gestor
{

namespace
{
    bool esMia (const struct stat& st)
    {
        return S_ISDIR (st.st_mode) && st.st_uid == ::geteuid();
    }

    // A folder of this account whose lock nobody holds belongs to a job that is gone. It stays locked
    // here while it is removed.
    void quitarRestosEn (const Carpeta& temporal, const juce::File& modelo)
    {
        const auto prefijo = modelo.getFileName().toStdString();

        for (const auto& nombre : temporal.nombres())
        {
            struct stat st {};

            if (nombre.rfind (prefijo, 0) != 0 || ! temporal.estado (nombre.c_str(), st) || ! esMia (st))
                continue;

            // The name may have come to mean another folder since estado(), so owner and type are
            // checked again on the folder now open.
            const auto resto = temporal.abrirCarpeta (nombre.c_str());

            if (resto.abierta() && resto.estadoPropio (st) && esMia (st) && resto.bloquear())
                borrarArbolEn (temporal, modelo.getSiblingFile (juce::String::fromUTF8 (nombre.c_str())));
        }
    }
}

void CarpetaTrabajo::quitarRestos (const juce::File& modelo)
{
    const Carpeta temporal (modelo.getParentDirectory(), Carpeta::SiEsEnlace::seguir);

    if (temporal.abierta())
        quitarRestosEn (temporal, modelo);
}

CarpetaTrabajo::~CarpetaTrabajo()
{
    // The members outlive this body, so the lock is still held while the tree goes.
    if (abierta.has_value())
        borrarArbol (carpeta);
}

Resultado CarpetaTrabajo::crear (const juce::File& modelo)
{
    const auto donde = modelo.getParentDirectory();
    // Built before the folder is opened, so that nothing comes between a failed call and the
    // reading of errno.
    const auto noSePuede = Resultado::fallo ("No se puede escribir " + donde.getFullPathName());
    const Carpeta temporal (donde, Carpeta::SiEsEnlace::seguir);

    if (! temporal.abierta())
        return falloAlEscribir (donde, errno, noSePuede);

    quitarRestosEn (temporal, modelo);

    // Another job's clean-up may find the new folder in the moment before it is locked, and remove
    // it: then it is made again.
    for (int intento = 0; intento < 8; ++intento)
    {
        // mkdtemp() writes the six characters over the X's, so it needs a buffer of its own that
        // can be changed.
        auto plantilla = (modelo.getFullPathName() + "-XXXXXX").toStdString();

        if (::mkdtemp (plantilla.data()) == nullptr)
            return falloAlEscribir (donde, errno, noSePuede);

        const juce::File hecha (juce::String::fromUTF8 (plantilla.c_str()));
        abierta.emplace (hecha, Carpeta::SiEsEnlace::rechazar);
        struct stat propio {}, enSuSitio {};

        // The path is compared after locking, since a sweep could have removed the folder before.
        // Equal inode and device show that it still stands there. Mode 0700 & 077 gives 0 and
        // passes; 0750 gives 050 and is refused.
        if (abierta->abierta() && abierta->bloquear() && abierta->estadoPropio (propio) && esMia (propio) && (propio.st_mode & 077) == 0
            && ::lstat (plantilla.c_str(), &enSuSitio) == 0 && enSuSitio.st_ino == propio.st_ino && enSuSitio.st_dev == propio.st_dev)
        {
            carpeta = hecha;
            return Resultado::ok();
        }

        abierta.reset();
    }

    return noSePuede;
}

} // namespace gestor
