#pragma once

#include <juce_core/juce_core.h>

// Where the program keeps its own copy in the user's data folder (gestor::carpetaDatos):
// "Quorvel/Quorvel" in it.
juce::File ejecutableDeUsuario (const juce::File& datos);

// Puts the program in its per-user folder and starts it from there, unless `ejecutable` already is
// that copy: the copy is replaced whole (a program running from it keeps its own file), the menu
// entry is written in the data folder's "applications" and, when the desktop folder exists, the desktop copy too, each whole; then the
// copy is started, on its own. True when it started. When the copy fails, nothing else is written.
// icono, the program's icon as a PNG, goes whole into the user's icon theme (iconoDeUsuario), which
// the entries name; none writes no icon.
bool colocarEnCarpetaDeUsuario (const juce::File& ejecutable, const juce::File& datos, const juce::File& escritorio,
                                const juce::MemoryBlock& icono = {});

// Where the icon goes in the data folder: the hicolor theme's folder of 256-pixel application icons,
// by the name the entries give.
juce::File iconoDeUsuario (const juce::File& datos);
