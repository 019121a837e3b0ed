#pragma once

#include <juce_core/juce_core.h>
#include <optional>

namespace gestor
{

// What a library's or a program's own headers say, read as bytes: nothing of it is loaded or run.
struct CabeceraElf
{
    // A 64-bit, little-endian shared object for x86-64, as a plugin's library and a position-
    // independent program are.
    bool paraX86_64 = false;

    // A 64-bit, little-endian program for x86-64, of either kind.
    bool programaX86_64 = false;

    // The symbol versions it asks of the libraries it needs ("GLIBC_2.34", "GLIBCXX_3.4.29"…),
    // read from its version-needs section; only for an x86-64 one.
    juce::StringArray versionesPedidas;
};

// The headers of archivo, or nothing when it is not an ELF file (too short, another magic number,
// unreadable). A damaged version-needs section is read as far as it holds.
std::optional<CabeceraElf> leerElf (const juce::File& archivo);

} // namespace gestor
