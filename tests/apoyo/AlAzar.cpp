/*
 * Fills a block from a juce::Random started with the caller's seed.
 */
#include "AlAzar.h"

juce::MemoryBlock bytesAlAzar (size_t tamano, juce::int64 semilla)
{
    juce::MemoryBlock bytes (tamano);
    juce::Random (semilla).fillBitsRandomly (bytes.getData(), bytes.getSize());
    return bytes;
}
