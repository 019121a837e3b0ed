#pragma once

#include <juce_core/juce_core.h>

// The desktop entry that puts the program in the desktop's application menu.

// The name of the program's icon in the desktop's icon theme, as the entry gives it.
constexpr const char* nombreIcono = "quorvel";

// The entry's text, a line feed after every line, starting the program at `ejecutable`, with the
// program's icon.
juce::String textoEntradaEscritorio (const juce::File& ejecutable);

// The value of the "Exec=" line for a path: the path in double quotes, its characters escaped as
// the desktop entry format asks, so that a desktop starts that very file. A path without blanks of
// that kind is written as it is.
juce::String valorExec (const juce::String& ruta);

// The path that valorExec wrote, read back by the format's rules: the key file's escapes, then its
// field codes, then the quoting of the command line. Empty when the value is not one quoted path.
juce::String rutaDeExec (const juce::String& valor);
