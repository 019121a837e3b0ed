#pragma once

#include <juce_core/juce_core.h>

namespace gestor
{

// Compares two dotted version texts piece by piece: -1 when a is older than b, 0 when equal, 1 when newer.
int compararVersiones (const juce::String& a, const juce::String& b);

} // namespace gestor
