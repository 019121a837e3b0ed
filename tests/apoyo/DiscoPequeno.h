#pragma once

#include <juce_core/juce_core.h>

// A memory file system of a given size mounted over a folder for as long as the object lives: a
// disk that fills up, or one that can be made read-only. Mounting needs root and a mount namespace
// of the test process's own, which leaves the machine's mounts alone and is gone with the process.
class DiscoPequeno
{
public:
    // Called first thing in main, while the process has a single thread: a root process moves into
    // a mount namespace of its own.
    static void prepararMontajes();

    // Whether this process can mount one.
    static bool posible();

    DiscoPequeno (const juce::File& carpeta, juce::int64 bytes);
    ~DiscoPequeno();

    bool montado() const { return enUso; }

    // Makes the disk read-only, for root too.
    bool soloLectura();

    // Makes the disk one whose files cannot be run or mapped as code (noexec), as hardened systems
    // mount their temporary folders.
    bool sinEjecutar();

private:
    juce::File carpeta;
    bool enUso = false;

    JUCE_DECLARE_NON_COPYABLE (DiscoPequeno)
};
