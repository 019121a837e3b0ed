#pragma once

#include <base/Corte.h>
#include <base/Resultado.h>
#include <juce_core/juce_core.h>

namespace gestor
{

// The space an archive must leave free on the work folder's disk once unpacked.
constexpr juce::int64 margenDisco = 64 * 1024 * 1024;

// Unpacks a zip archive into carpeta, which is made (its parent must exist and it must not).
// The archive is read from its central directory, a block at a time, however large. Before anything
// is written, an archive that has no entries or cannot be read as a zip, one with an encrypted entry
// and one with an entry packed in Deflate64 (which 7-Zip and Windows write, and which cannot be read
// here) are refused, each with a failure that says which it is. An archive comment or data after
// the archive is allowed.
// Then every entry is read and checked: an absolute name or one with a ".." piece, a link, a size or
// CRC-32 that does not match what the archive declares, a declared total that would leave less than
// margenDisco free, are all refused; files get the owner's read and write bits and the execute bits
// the archive gives them, nothing more. Names are read as nombreDeEntrada says, whatever the
// process's locale. The Finder's metadata ("__MACOSX" folders, "._" files, ".DS_Store") is never
// unpacked. Nothing is ever written outside carpeta. corte is asked before each entry and block.
Resultado extraerZip (const juce::File& archivo, const juce::File& carpeta, const Corte& corte);

// The same, naming the archive nombre in the messages, for an archive kept under a name of its own.
Resultado extraerZip (const juce::File& archivo, const juce::String& nombre, const juce::File& carpeta, const Corte& corte);

// The same from an archive already in memory; nombre is the archive's file name for the messages.
Resultado extraerZip (const juce::MemoryBlock& datos, const juce::String& nombre, const juce::File& carpeta, const Corte& corte);

} // namespace gestor
