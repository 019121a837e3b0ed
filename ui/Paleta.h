#pragma once

#include <juce_graphics/juce_graphics.h>

namespace col
{
extern const juce::Colour fondo;   // window background; text of primary buttons
extern const juce::Colour panel;   // cards, plain buttons, the fade over pictures
extern const juce::Colour linea;   // rules, dividers, outlines
extern const juce::Colour tinta;   // main text; fill of primary buttons
extern const juce::Colour tenue;   // secondary text, notices, disabled text
extern const juce::Colour oro;     // paid, update available, new manager
extern const juce::Colour acero;   // free, up to date
extern const juce::Colour error;   // a notice that reports a failure
} // namespace col
