#pragma once

#include <juce_core/juce_core.h>

// Whether the stand-in of a new manager (prueba_marcador) ran from this folder: it writes its
// marker there. Waits up to ten seconds for it.
bool arrancoEn (const juce::File& carpeta);
