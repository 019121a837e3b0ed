#pragma once

#include <juce_graphics/juce_graphics.h>

// The sans-serif typeface that the program carries (DejaVu Sans, regular and bold), for a system
// whose fonts give no typeface at all: JUCE would then draw no text, leaving blank buttons and
// titles without a word of why.
juce::Typeface::Ptr letraPropia (bool negrita);

// True when the system has no typeface that JUCE can draw with. Looked at once.
bool sistemaSinLetras();
