#pragma once

#include <juce_graphics/juce_graphics.h>

// Picture files made by the tests: sound ones in each format, and damaged or oversized ones.
namespace fotos
{
juce::MemoryBlock png (const juce::Image& imagen);
juce::MemoryBlock jpeg (const juce::Image& imagen);
juce::MemoryBlock gif (const juce::Image& imagen);

// A picture of one colour, or of vertical stripes of `ancho` pixels, black and white.
juce::Image lisa (int ancho, int alto, juce::Colour color);
juce::Image rayas (int ancho, int alto, int anchoRaya);

// A valid PNG of 1-bit grey pixels declaring ancho × alto: a few hundred kilobytes that decode to
// gigabytes.
juce::MemoryBlock pngBomba (int ancho, int alto);

// The same bytes cut to a length, with bytes changed at an offset, or with bytes inserted.
juce::MemoryBlock cortado (const juce::MemoryBlock& datos, size_t largo);
juce::MemoryBlock cambiado (const juce::MemoryBlock& datos, size_t donde, std::initializer_list<juce::uint8> bytes);
juce::MemoryBlock insertado (const juce::MemoryBlock& datos, size_t donde, std::initializer_list<juce::uint8> bytes);

// Where a marker sequence first occurs in the bytes.
size_t posicionDe (const juce::MemoryBlock& datos, std::initializer_list<juce::uint8> marca);

// A JPEG whose frame header names a sample precision of 99 bits: refused by every decoder.
juce::MemoryBlock jpegSinPrecision (const juce::Image& imagen);

// A GIF whose image data starts with a code size of 15 bits, beyond what the format allows.
juce::MemoryBlock gifConCodigoRoto (const juce::Image& imagen);

bool guardar (const juce::File& archivo, const juce::MemoryBlock& datos);

// A progressive JPEG as cjpeg writes it (`cjpeg -progressive`; `-sample 1x1` when entero, no chroma
// subsampling), whose last scan is then repeated `repetir` more times, as a hostile file does: each
// copy is read in full and adds nothing. The number of scans is contarEscaneos of it.
juce::MemoryBlock jpegProgresivo (const juce::Image& imagen, int repetir, bool entero = false);
int contarEscaneos (const juce::MemoryBlock& jpeg);

// A JPEG of inks as print shops' and design tools' files are: plain CMYK without Adobe's marker, and
// Adobe's inverted CMYK and YCCK with it (libjpeg writes the marker for those, as Photoshop does).
enum class Tintas { cmyk, cmykAdobe, ycckAdobe };
juce::MemoryBlock jpegTintas (const juce::Image& imagen, Tintas tintas);

// The stored JPEG of a camera that holds `derecha` upright: the picture turned with jpegtran as the
// camera stores it, tagged by exiftool with the EXIF orientation (1 to 8) that turns it back.
juce::MemoryBlock jpegOrientado (const juce::Image& derecha, int orientacion);
} // namespace fotos
