#pragma once

#include <juce_graphics/juce_graphics.h>

// The reduction of a decoded picture to the size a card keeps, by averaging in fixed point: every
// source pixel counts for the share of a target pixel it covers.
namespace foto
{

// The picture (RGB or ARGB) averaged down to ancho × alto, of which only the top `filas` rows are
// made and returned; a picture already ancho × alto is copied. It only reduces: ancho and alto are
// at most the picture's own.
juce::Image reducida (const juce::Image& fuente, int ancho, int alto, int filas);

} // namespace foto
