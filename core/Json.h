#pragma once

#include <juce_core/juce_core.h>

namespace gestor
{

// Deepest nesting of arrays and objects accepted in a catalog text. JUCE's JSON parser recurses
// once per level, so a hostile document of a few hundred thousand brackets would otherwise exhaust
// the stack.
constexpr int profundidadMaximaJson = 256;

// Whether the text opens more than limite arrays or objects inside each other, counted the way the
// parser reads it: brackets inside strings (in double or single quotes, each closed by its own
// kind, with backslash escapes) do not count.
bool anidaMasDe (const juce::String& texto, int limite);

// Parses a catalog text; gives a void value for a text with a broken UTF-8 sequence, for one nested
// deeper than profundidadMaximaJson, for one with a number or exponent of more digits than JUCE's
// parser reads without overflowing, and for one with a minus sign before anything but a digit,
// which the parser would read as one.
juce::var analizarJson (const juce::String& texto);

} // namespace gestor
