#pragma once

#include <juce_core/juce_core.h>

// A folder shown again through a FUSE file system (bindfs) for as long as the object lives, as users'
// plugin folders on sshfs, NAS shares and other FUSE mounts are: it refuses the renames that swap two
// entries or that keep an entry that is there (EINVAL). Needs root, /dev/fuse, bindfs, and the mount
// namespace of DiscoPequeno::prepararMontajes.
class DiscoFuse
{
public:
    // What is missing for one, or empty when it can be made.
    static juce::String falta();

    // Shows the folder real at vista; both are made when missing.
    DiscoFuse (const juce::File& real, const juce::File& vista);
    ~DiscoFuse();

    bool montado() const { return enUso; }

private:
    juce::File vista;
    bool enUso = false;

    JUCE_DECLARE_NON_COPYABLE (DiscoFuse)
};
