/*
 * Mounts a tmpfs of a chosen size on a folder, inside a mount namespace that prepararMontajes must
 * set up first, since posible() is false until then.
 */
#include "DiscoPequeno.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace
{
    bool montajesPropios = false;
}

void DiscoPequeno::prepararMontajes()
{
    // A new namespace can still share mount events with the one it was copied from; making "/"
    // private, recursively, keeps the tests' mounts from reaching the system.
    montajesPropios = ::geteuid() == 0 && ::unshare (CLONE_NEWNS) == 0
                      && ::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool DiscoPequeno::posible()
{
    return montajesPropios;
}

DiscoPequeno::DiscoPequeno (const juce::File& c, juce::int64 bytes)
    : carpeta (c)
{
    const auto opciones = "size=" + juce::String (bytes) + ",mode=0755";
    enUso = posible() && carpeta.createDirectory().wasOk()
            && ::mount ("quorvel-pruebas", carpeta.getFullPathName().toRawUTF8(), "tmpfs", MS_NOSUID | MS_NODEV,
                        opciones.toRawUTF8()) == 0;
}

DiscoPequeno::~DiscoPequeno()
{
    if (enUso)
        ::umount2 (carpeta.getFullPathName().toRawUTF8(), MNT_DETACH);
}

bool DiscoPequeno::soloLectura()
{
    // A remount replaces the flags, so nosuid and nodev are given again; calling sinEjecutar
    // afterwards makes the disk writable once more.
    return enUso && ::mount (nullptr, carpeta.getFullPathName().toRawUTF8(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                             nullptr) == 0;
}

bool DiscoPequeno::sinEjecutar()
{
    return enUso && ::mount (nullptr, carpeta.getFullPathName().toRawUTF8(), nullptr, MS_REMOUNT | MS_NOEXEC | MS_NOSUID | MS_NODEV,
                             nullptr) == 0;
}
