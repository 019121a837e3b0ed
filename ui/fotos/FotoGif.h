#pragma once

#include <juce_graphics/juce_graphics.h>

// GIF pictures through giflib, which reports damaged data as an error.
namespace foto
{

// Decodes the first frame of a GIF into an ARGB image of its logical screen, with the frame's
// transparent colour left clear. A logical screen that cannot hold a picture (none at all, or more
// than `pixeles` pixels) gives way to the frame's own size, as browsers do. A null image for a
// damaged picture and for a frame of more than `pixeles` pixels.
juce::Image gif (const void* datos, size_t tamano, juce::int64 pixeles);

} // namespace foto
