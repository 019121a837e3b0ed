#pragma once

#include <juce_core/juce_core.h>

// A fingerprint of a folder tree: every entry's path relative to the root, its type and permission
// bits, the target of a link and the hash of a file's bytes, one line each, sorted. Two trees with
// the same fingerprint hold the same things. Links are never followed; folders named in `fuera`
// (paths relative to the root) are left out.
juce::String huella (const juce::File& raiz, const juce::StringArray& fuera = {});

// The permission bits of an entry, without following a link; -1 when it does not exist.
int modoDe (const juce::File& entrada);

// A path under dentroDe exactly `largo` bytes long, in folders of at most 200 bytes each; nothing
// is made.
juce::File rutaDeLargo (const juce::File& dentroDe, int largo);

// The bytes of a file; none when it cannot be read.
juce::MemoryBlock bytesDe (const juce::File& archivo);
