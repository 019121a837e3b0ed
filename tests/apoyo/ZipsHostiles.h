#pragma once

#include <Zips.h>
#include <functional>

// Archives that try to write outside their folder, lie about their entries or would fill the disk,
// with the failure each must end in: a function of the archive's file name and of the folder it is
// unpacked into. `fuera` is a folder of the user that none of them may change.
struct ZipHostil
{
    juce::String nombre;
    juce::MemoryBlock zip;
    std::function<juce::String (const juce::String& archivo, const juce::File& carpeta)> mensaje;
};

std::vector<ZipHostil> zipsHostiles (const juce::File& fuera);
