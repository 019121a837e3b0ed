#pragma once

#include <juce_core/juce_core.h>

namespace gestor
{

// Whether the text holds a broken UTF-8 sequence. JUCE keeps bytes read from a file or the network
// as UTF-8 when their lead bytes look right, without looking at the bytes that follow them; its
// string functions then step over such a sequence one way when reading a character and another
// way when moving past it, and can run past the end of the text.
bool utf8Roto (const juce::String& texto);

// The same for the bytes of a name up to its terminating zero, before JUCE makes text of them:
// anything but well-formed UTF-8 counts as broken. JUCE sizes a copy of such bytes by the
// characters it reads in them and then copies the bytes themselves, so a lone continuation byte
// or an overlong form writes past the copy. Surrogate code points pass: JUCE writes the halves
// of a UTF-16 pair that way, and they take as many bytes as they read.
bool utf8Roto (const char* nombre);

// Where the first broken UTF-8 sequence of those bytes starts, by the same rule; nullptr when there
// is none before the terminating zero.
const char* inicioUtf8Roto (const char* nombre);

// Bytes read from a file or the network made into text as JUCE makes them (UTF-16 after its
// byte-order mark, otherwise UTF-8, or Windows-1252 when they are not UTF-8); an empty text when
// they hold a broken UTF-8 sequence, or a zero byte, after which JUCE no longer checks them.
juce::String textoSano (const void* datos, size_t tamano);

// A file's text by the same rule; empty when the file cannot be read.
juce::String leerTextoSano (const juce::File& archivo);

} // namespace gestor
