#pragma once

#include <base/Resultado.h>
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

// Where the character at donde stands in the UTF-8 text that starts at inicio, as "línea L,
// columna C": both counted from 1 and the column in characters, as JUCE's parser counts them.
juce::String lugarEnTexto (const char* inicio, const char* donde);

// Whether the bytes open a JSON document at all: past white space, an array or an object. Anything
// else (nothing, an error page) is no document, which is not a mistake in one.
bool abreDocumentoJson (const char* datos, size_t tamano);

// The failure of a text in another encoding than UTF-8, whose first broken sequence is at roto.
Resultado textoNoUtf8 (const char* inicio, const char* roto);

// Parses a catalog text. A text that does not open a JSON document gives a void value, and so does
// one nested deeper than profundidadMaximaJson, which no maker writes. Fails, naming the place as
// lugarEnTexto does, for a broken UTF-8 sequence (textoNoUtf8), for a number
// or exponent of more digits than JUCE's parser reads without overflowing, for a minus sign
// before anything but a digit, which the parser would read as one, and for whatever the parser
// refuses.
Resultado analizarJson (const juce::String& texto, juce::var& json);

} // namespace gestor
