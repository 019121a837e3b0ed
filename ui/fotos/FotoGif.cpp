/*
 * Walks the records of a GIF held in memory up to its first image, remembering the transparent
 * index announced on the way, and paints that image onto a cleared ARGB canvas. giflib pulls its
 * bytes through a callback whose position lives in a reader on the stack of gif(), so records,
 * extensions and rows must be consumed strictly in file order. A failure reported by giflib at any
 * step gives a null image, even when some rows are already painted.
 */
#include "FotoGif.h"
#include <fotos/FotoTamano.h>

#include <gif_lib.h>

namespace foto
{

namespace
{
    struct LectorGif
    {
        const GifByteType* datos;
        size_t tamano;
        size_t posicion = 0;

        // Hands over at most what is left: with 10 bytes remaining, a request for 16 copies 10 and
        // returns 10, which giflib takes as a failed read.
        static int leer (GifFileType* gif, GifByteType* destino, int bytes)
        {
            auto* lector = static_cast<LectorGif*> (gif->UserData);
            const auto n = juce::jmin ((size_t) juce::jmax (0, bytes), lector->tamano - lector->posicion);
            std::memcpy (destino, lector->datos + lector->posicion, n);
            lector->posicion += n;
            return (int) n;
        }
    };

    // The transparent colour of the next frame, from a graphics control extension; -1 when none.
    int transparenteDe (const GifByteType* extension)
    {
        // giflib puts the block's length in byte 0, so the flags are byte 1 and the colour index
        // byte 4: { 4, 1, 10, 0, 7 } gives 7.
        return extension != nullptr && extension[0] >= 4 && (extension[1] & 1) != 0 ? extension[4] : -1;
    }

    // The first frame's rows, in display order, on a canvas of the picture's size.
    juce::Image leerFrameGif (GifFileType* gif, int transparente, juce::int64 pixeles)
    {
        if (DGifGetImageDesc (gif) != GIF_OK)
            return {};

        const auto& d = gif->Image;
        // The frame's own palette wins over the global one; with neither, the indices have no
        // colours and the frame is refused.
        const auto* paleta = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
        const auto pantalla = tamanoAceptable (gif->SWidth, gif->SHeight, pixeles);

        if (paleta == nullptr || ! tamanoAceptable (d.Width, d.Height, pixeles))
            return {};

        juce::Image lienzo (juce::Image::ARGB, pantalla ? gif->SWidth : d.Width, pantalla ? gif->SHeight : d.Height, true);
        const auto izquierda = pantalla ? d.Left : 0, arriba = pantalla ? d.Top : 0;
        std::vector<GifPixelType> fila ((size_t) d.Width);
        const juce::Image::BitmapData bits (lienzo, juce::Image::BitmapData::writeOnly);
        // First row and step of each interlaced pass: a frame 10 rows high arrives as 0, 8, then
        // 4, then 2, 6, then 1, 3, 5, 7, 9.
        const int inicios[] = { 0, 4, 2, 1 };
        const int pasos[] = { 8, 8, 4, 2 };

        for (int pasada = 0; pasada < (d.Interlace ? 4 : 1); ++pasada)
        {
            for (int y = d.Interlace ? inicios[pasada] : 0; y < d.Height; y += d.Interlace ? pasos[pasada] : 1)
            {
                // Rows are read even when they fall outside the canvas, because the decoder can
                // only advance row by row.
                if (DGifGetLine (gif, fila.data(), d.Width) != GIF_OK)
                    return {};

                const auto yLienzo = arriba + y;

                if (yLienzo < 0 || yLienzo >= bits.height)
                    continue;

                for (int x = 0; x < d.Width; ++x)
                {
                    const auto xLienzo = izquierda + x;
                    const auto indice = (int) fila[(size_t) x];

                    if (xLienzo < 0 || xLienzo >= bits.width || indice == transparente || indice >= paleta->ColorCount)
                        continue;

                    const auto& c = paleta->Colors[indice];
                    reinterpret_cast<juce::PixelARGB*> (bits.getPixelPointer (xLienzo, yLienzo))->setARGB (255, c.Red, c.Green, c.Blue);
                }
            }
        }

        return lienzo;
    }
}

juce::Image gif (const void* datos, size_t tamano, juce::int64 pixeles)
{
    LectorGif lector { static_cast<const GifByteType*> (datos), tamano };
    int error = 0;
    // Declared after lector, so it is closed first and the callback's reader is still alive then.
    std::unique_ptr<GifFileType, void (*) (GifFileType*)> archivo (DGifOpen (&lector, LectorGif::leer, &error),
                                                                   [] (GifFileType* g) { int e = 0; DGifCloseFile (g, &e); });

    if (archivo == nullptr)
        return {};

    int transparente = -1;

    for (;;)
    {
        GifRecordType tipo {};

        if (DGifGetRecordType (archivo.get(), &tipo) != GIF_OK)
            return {};

        if (tipo == IMAGE_DESC_RECORD_TYPE)
            return leerFrameGif (archivo.get(), transparente, pixeles);

        if (tipo != EXTENSION_RECORD_TYPE)
            return {};

        int codigo = 0;
        GifByteType* extension = nullptr;

        if (DGifGetExtension (archivo.get(), &codigo, &extension) != GIF_OK)
            return {};

        if (codigo == GRAPHICS_EXT_FUNC_CODE)
            transparente = transparenteDe (extension);

        // The remaining sub-blocks are drained until giflib gives a null pointer; otherwise the
        // next record would be looked for in the middle of this extension.
        while (extension != nullptr)
            if (DGifGetExtensionNext (archivo.get(), &extension) != GIF_OK)
                return {};
    }
}

} // namespace foto
