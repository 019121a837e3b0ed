#pragma once

#include <juce_core/juce_core.h>

namespace foto
{

// Whether a picture of ancho × alto pixels may be decoded under a bound of `pixeles`: every decoder
// asks it of the size a picture declares in its header, before any memory is taken.
inline bool tamanoAceptable (juce::int64 ancho, juce::int64 alto, juce::int64 pixeles)
{
    return ancho > 0 && alto > 0 && ancho * alto <= pixeles;
}

} // namespace foto
