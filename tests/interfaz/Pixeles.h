#pragma once

#include <Colores.h>
#include <Plazos.h>
#include <fotos/TallerFotos.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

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
    return esperarConMensajes ([&] { return taller->enReposo(); });
}
