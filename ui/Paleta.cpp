/*
 * Defines the palette's shared colours as ARGB values; the leading FF in each makes it fully
 * opaque.
 */
#include "Paleta.h"

namespace col
{
const juce::Colour fondo (0xFF0F0E0C);
const juce::Colour panel (0xFF181613);
const juce::Colour linea (0xFF2B2722);
const juce::Colour tinta (0xFFEDE7DB);
const juce::Colour tenue (0xFFA89F8F);
const juce::Colour oro (0xFFD7B579);
const juce::Colour acero (0xFF93A7B8);
const juce::Colour error (0xFFF04A5E);
} // namespace col
