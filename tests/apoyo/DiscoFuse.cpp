/*
 * Mounts through bindfs and records in enUso whether that worked, after falta has checked
 * privileges, device and program in that order.
 */
#include "DiscoFuse.h"
#include "DiscoPequeno.h"
#include "Proceso.h"

#include <sys/mount.h>
#include <unistd.h>

namespace
{
    const juce::File bindfs ("/usr/bin/bindfs");
}

juce::String DiscoFuse::falta()
{
    if (! DiscoPequeno::posible())
        return "root and a mount namespace of the tests' own";

    if (::access ("/dev/fuse", R_OK | W_OK) != 0)
        return "/dev/fuse";

    if (! bindfs.existsAsFile())
        return "bindfs (scripts/preparar.sh --pruebas installs it)";

    return {};
}

DiscoFuse::DiscoFuse (const juce::File& real, const juce::File& v) : vista (v)
{
    // Leaves enUso false, so montado() tells the caller and the destructor unmounts nothing.
    if (falta().isNotEmpty() || real.createDirectory().failed() || vista.createDirectory().failed())
        return;

    // bindfs returns once the file system is mounted and serves it from a process of its own.
    Proceso montaje ({ bindfs.getFullPathName(), real.getFullPathName(), vista.getFullPathName() });
    enUso = montaje.esperarFin (20000) && montaje.codigo() == 0;
}

DiscoFuse::~DiscoFuse()
{
    // MNT_DETACH takes the folder out of the tree even while something still has files open in it.
    if (enUso)
        ::umount2 (vista.getFullPathName().toRawUTF8(), MNT_DETACH);
}
