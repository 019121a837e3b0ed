#pragma once

#include <juce_core/juce_core.h>

namespace gestor
{

// A catalog value used as a file name is outside input: only a plain name may lead to a file, one
// that is not empty, not "." or "..", holds no "/", "\" or NUL, and does not start with "~" (which
// JUCE takes as the home folder).
bool esNombreSimple (const juce::String& nombre);

// The entry called nombre right inside carpeta. Unlike juce::File::getChildFile, a name that starts
// with "~" stays a name instead of leading to the home folder; nombre must be a plain name.
juce::File hijo (const juce::File& carpeta, const juce::String& nombre);

// Six letters and digits drawn at random: the mark of one job's own names beside those that other
// jobs, of this account or another, may have left.
juce::String marcaPropia();

} // namespace gestor
