#pragma once

#include <base/Resultado.h>
#include <juce_core/juce_core.h>
#include <functional>

namespace gestor
{

// The space an archive must leave free on the work folder's disk once unpacked.
constexpr juce::int64 margenDisco = 64 * 1024 * 1024;

// Unpacks a zip archive into carpeta, which is made (its parent must exist and it must not).
// The archive is read from its central directory, a block at a time, however large: one that has no
// entries or cannot be read as a zip is "Zip dañado: " + its file name, one with an encrypted entry
// "El zip está cifrado: " + its file name, one with an entry packed in Deflate64
// "El zip usa un método de compresión que no se puede leer (Deflate64): " + its file name. An
// archive comment or data after the archive is allowed.
// Then every entry is read and checked: an absolute name or one with a ".." piece, a link, a size or
// CRC-32 that does not match what the archive declares, a declared total that would leave less than
// margenDisco free, are all refused; files get the owner's read and write bits and the execute bits
// the archive gives them, nothing more. A folder or file that cannot be made is "No se puede crear "
// or "No se puede escribir " + its path. Names are read as nombreDeEntrada says, whatever the
// process's locale. The Finder's metadata ("__MACOSX" folders, "._" files, ".DS_Store") is never
// unpacked. Nothing is ever written outside carpeta. seguir, when set, is asked before each entry.
Resultado extraerZip (const juce::File& archivo, const juce::File& carpeta, const std::function<bool()>& seguir = {});

// The same from an archive already in memory; nombre is the archive's file name for the messages.
Resultado extraerZip (const juce::MemoryBlock& datos, const juce::String& nombre, const juce::File& carpeta,
                         const std::function<bool()>& seguir = {});

} // namespace gestor
