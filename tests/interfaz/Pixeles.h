#pragma once

#include <Esperar.h>
#include <TallerFotos.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

// Colours compared channel by channel with a small tolerance for rounding in blends.
inline ::testing::AssertionResult parecido (juce::Colour real, juce::Colour esperado, int tolerancia = 3)
{
    const auto d = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b); };

    if (d (real.getRed(), esperado.getRed()) <= tolerancia && d (real.getGreen(), esperado.getGreen()) <= tolerancia
        && d (real.getBlue(), esperado.getBlue()) <= tolerancia && d (real.getAlpha(), esperado.getAlpha()) <= tolerancia)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "colour " << real.toString() << ", expected " << esperado.toString();
}

// The component painted into an image at scale 1.
inline juce::Image pintar (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

// Whether some pixel of the area has exactly this colour (a glyph pixel fully inside a stroke).
inline bool contieneColor (const juce::Image& imagen, juce::Rectangle<int> area, juce::Colour color, int tolerancia = 2)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (parecido (imagen.getPixelAt (x, y), color, tolerancia))
                return true;

    return false;
}

// Waits until the picture thread has prepared every picture asked of it and the cards have been told.
inline bool esperarFotos()
{
    const juce::SharedResourcePointer<TallerFotos> taller;
    return esperarHasta ([&] { return taller->enReposo(); });
}
