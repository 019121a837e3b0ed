#pragma once

#include <juce_graphics/juce_graphics.h>

// JPEG pictures through libjpeg's own interface, which lets the program bound what one picture may
// cost: a progressive picture of many scans, or one whose coefficients would fill the memory, is
// refused part way instead of decoded for a minute.
namespace foto
{

// Scans beyond this make a picture undecodable: real progressive pictures have about ten.
constexpr int escaneosMaximos = 50;

// The most the decoder may allocate for one picture, the whole-picture coefficient buffer of a
// progressive picture included.
constexpr long memoriaMaximaJpeg = 128L * 1024 * 1024;

struct Jpeg
{
    juce::Image imagen;      // upright, with the picture's EXIF orientation applied
    int ancho = 0, alto = 0; // the upright picture as it declares itself, before any decoding scale
};

// The picture whose upright size is ancho × alto is decoded at no less than this many pixels across
// and down; the decoder picks the smallest of its scales that gives them.
using MinimoJpeg = std::function<juce::Point<int> (int ancho, int alto)>;

// Decodes a JPEG, grey, colour, CMYK or YCCK (Adobe's inverted form included), turned upright by
// its EXIF orientation. A null image for a damaged picture, one of more than `pixeles` pixels, too
// many scans or too much memory, and when the current thread is asked to stop.
Jpeg jpeg (const void* datos, size_t tamano, juce::int64 pixeles, const MinimoJpeg& minimo);

// The EXIF orientation (1 to 8) that the APP1 segment's data names; 1 when it names none.
int orientacionExif (const juce::uint8* datos, size_t tamano);

// The image turned as an EXIF orientation says it should be shown.
juce::Image enderezada (const juce::Image& imagen, int orientacion);

} // namespace foto
