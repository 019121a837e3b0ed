#pragma once

#include <juce_graphics/juce_graphics.h>

// The program's icon, drawn in its palette: the window shows it, and the placement puts it in the
// user's icon theme for the menu entry. Square, lado pixels a side.
juce::Image iconoDelPrograma (int lado = 256);

// The same as a PNG file's bytes.
juce::MemoryBlock iconoEnPng (int lado = 256);
