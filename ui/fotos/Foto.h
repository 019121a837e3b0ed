#pragma once

#include "Medidas.h"
#include <juce_graphics/juce_graphics.h>

// The pictures of the cards, read from the picture cache by the program's own decoders (FotoPng.h,
// FotoJpeg.h, FotoGif.h), each of which reports damaged data as an error instead of crashing on it,
// and reduced to the size a card keeps (FotoReduccion.h).
namespace foto
{

// Pictures declaring more pixels than this are refused from their header, before any memory is taken.
constexpr juce::int64 pixelesMaximos = 40 * 1000 * 1000;

// A card's picture area is medida::altoFoto high and as wide as a column of the card grid. The window
// may be drawn at twice its size.
constexpr int escalaMaxima = 2;

// The size a picture of ancho × alto pixels is kept at: scaled, never enlarged, to the smallest size
// that still covers the widest area at the largest scale, and cut below the lowest row that any card
// can show (the picture is top-aligned and the narrowest card shows the most rows).
struct Medida
{
    int ancho = 0;
    int alto = 0;    // of the whole scaled picture
    int filas = 0;   // the rows of it that are kept
};

Medida medidaGuardada (int ancho, int alto);

// A PNG, JPEG or GIF (its first frame) decoded whole; a null image for anything else, for a picture
// that does not decode, and for one declaring more than pixelesMaximos.
juce::Image decodificar (const void* datos, size_t tamano);

// The picture as a card keeps it (medidaGuardada), from the bytes of a file; null as above.
juce::Image paraTarjeta (const void* datos, size_t tamano);

// The same from a cached picture file, decoded at most once for each version of the file: the result
// is kept beside the cache (FotoGuardada.h) and a later call maps it from there, and a file that does
// not decode is remembered there too and not read again. Null when the file is missing, larger than
// the cache keeps, or does not decode. It may take seconds: never on the message thread.
juce::Image paraTarjeta (const juce::File& archivo);

// What a card can show of a cached picture file without decoding anything: the kept picture when
// there is one, else whether it is still to be made (paraTarjeta) or is known not to decode.
enum class Estado { ninguna, pendiente, lista, fallida };

struct Preparada
{
    Estado estado = Estado::ninguna;   // ninguna: no file, or one too large to be a picture
    juce::Image imagen;
};

Preparada preparada (const juce::File& archivo);

} // namespace foto
