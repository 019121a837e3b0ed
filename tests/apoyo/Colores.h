#pragma once

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

// Colours compared channel by channel, within a tolerance for the rounding of blends and of the
// display's depth; a failure tells both colours.
inline ::testing::AssertionResult parecido (juce::Colour real, juce::Colour esperado, int tolerancia = 3)
{
    const auto d = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b); };

    if (d (real.getRed(), esperado.getRed()) <= tolerancia && d (real.getGreen(), esperado.getGreen()) <= tolerancia
        && d (real.getBlue(), esperado.getBlue()) <= tolerancia && d (real.getAlpha(), esperado.getAlpha()) <= tolerancia)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "colour " << real.toString() << ", expected " << esperado.toString();
}
