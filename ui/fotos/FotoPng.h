#pragma once

#include <juce_graphics/juce_graphics.h>

// PNG pictures through libpng's simplified interface, which reports damaged data as an error.
namespace foto
{

// Decodes a PNG whole, ARGB (premultiplied, as JUCE keeps it) when it has an alpha channel and RGB
// otherwise. A null image for a damaged picture and for one declaring more than `pixeles` pixels.
juce::Image png (const void* datos, size_t tamano, juce::int64 pixeles);

// Writes an image as PNG, favouring speed over size (libpng's fast setting): the window's screenshot,
// whose default compression cost more than everything else the screenshot mode does.
bool escribirPng (const juce::Image& imagen, juce::OutputStream& salida);

} // namespace foto
