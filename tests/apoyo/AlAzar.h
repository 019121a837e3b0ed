#pragma once

#include <juce_core/juce_core.h>

// Bytes that do not compress, the same for the same seed.
juce::MemoryBlock bytesAlAzar (size_t tamano, juce::int64 semilla);
