/*
 * Turns PNG, JPEG and GIF bytes into JUCE images and shrinks them to the size a card keeps. The
 * first bytes choose the decoder; the result is averaged down, cut to its top rows and stripped of
 * a useless alpha channel. For a file, paraTarjeta first looks for a kept copy, then for a
 * recorded failure, and decodes when it finds neither, recording the outcome for next time.
 * preparada consults the same two records without decoding. In the other direction, escribirPng
 * encodes an image to a stream.
 */
#include "Foto.h"
#include "FotoGuardada.h"
#include "FotoJpeg.h"
#include <Imagenes.h>

#include <gif_lib.h>
#include <png.h>

namespace foto
{

namespace
{
    // Decoders ask this before allocating pixels. The 64-bit parameters keep the product from
    // overflowing: 70000 × 70000 is 4.9 thousand million, too much for an int.
    bool tamanoAceptable (juce::int64 ancho, juce::int64 alto)
    {
        return ancho > 0 && alto > 0 && ancho * alto <= pixelesMaximos;
    }

    bool empiezaPor (const void* datos, size_t tamano, const char* firma, size_t largo)
    {
        // The length is compared first, so data shorter than the signature is not read past its
        // end.
        return tamano >= largo && std::memcmp (datos, firma, largo) == 0;
    }

    struct Decodificada
    {
        juce::Image imagen;
        int ancho = 0, alto = 0;   // as the picture declares itself, before any decoding scale
    };

    // For the decoders that do not scale. An invalid image gives 0 × 0.
    Decodificada conSuTamano (juce::Image imagen)
    {
        return { imagen, imagen.getWidth(), imagen.getHeight() };
    }

    // JUCE keeps ARGB pixels premultiplied; libpng gives them straight.
    void premultiplicar (juce::Image& imagen)
    {
        // The image must be ARGB, as the rows are read as four-byte pixels. Alpha 128, for
        // instance, brings a red of 200 down to about 100.
        const juce::Image::BitmapData bits (imagen, juce::Image::BitmapData::readWrite);

        for (int y = 0; y < bits.height; ++y)
        {
            auto* p = reinterpret_cast<juce::PixelARGB*> (bits.getLinePointer (y));

            for (int x = 0; x < bits.width; ++x)
                p[x].premultiply();
        }
    }

    juce::Image png (const void* datos, size_t tamano)
    {
        png_image imagen {};
        imagen.version = PNG_IMAGE_VERSION;

        // This reads the header alone, which lets the size be judged before the pixels take any
        // memory.
        if (png_image_begin_read_from_memory (&imagen, datos, tamano) == 0)
            return {};

        if (! tamanoAceptable (imagen.width, imagen.height))
        {
            // After a successful begin, libpng holds reading state until the read finishes or this
            // frees it.
            png_image_free (&imagen);
            return {};
        }

        const auto conAlfa = (imagen.format & PNG_FORMAT_FLAG_ALPHA) != 0;
        // The 8-bit formats in JUCE's byte order: libpng converts palettes, greys and 16-bit
        // samples by itself and writes straight into the image. Transparency declared outside the
        // pixels sets the alpha flag too.
        imagen.format = conAlfa ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
        juce::Image resultado (conAlfa ? juce::Image::ARGB : juce::Image::RGB, (int) imagen.width, (int) imagen.height, false);

        {
            // The inner block ends this access to the pixels before premultiplicar opens its own
            // on the same image.
            const juce::Image::BitmapData bits (resultado, juce::Image::BitmapData::writeOnly);

            if (png_image_finish_read (&imagen, nullptr, bits.data, bits.lineStride, nullptr) == 0)
            {
                png_image_free (&imagen);
                return {};
            }
        }

        if (conAlfa)
            premultiplicar (resultado);

        return resultado;
    }

    // Feeds giflib from memory, which it does not own. posicion stays within tamano, so the
    // subtraction cannot wrap; with 10 bytes left and 255 asked for, it hands over 10, and giflib
    // takes the short count as a read error.
    struct LectorGif
    {
        const GifByteType* datos;
        size_t tamano;
        size_t posicion = 0;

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
        // extension[0] is the block's length, so index 4 is read when the block reaches it. Bytes
        // 4, 1, 0, 0, 7 give 7; with the second byte 0, the result is -1.
        return extension != nullptr && extension[0] >= 4 && (extension[1] & 1) != 0 ? extension[4] : -1;
    }

    // The first frame's rows, in display order, on a canvas of the picture's size. A logical screen
    // that cannot hold a picture (none at all, or more pixels than the bound) gives way to the
    // frame's own size, as browsers do.
    juce::Image leerFrameGif (GifFileType* gif, int transparente)
    {
        if (DGifGetImageDesc (gif) != GIF_OK)
            return {};

        const auto& d = gif->Image;
        // The frame's own palette wins over the one shared by the whole file.
        const auto* paleta = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
        const auto pantalla = tamanoAceptable (gif->SWidth, gif->SHeight);

        if (paleta == nullptr || ! tamanoAceptable (d.Width, d.Height))
            return {};

        // Cleared to transparent: whatever the frame leaves uncovered or skips stays so.
        juce::Image lienzo (juce::Image::ARGB, pantalla ? gif->SWidth : d.Width, pantalla ? gif->SHeight : d.Height, true);
        const auto izquierda = pantalla ? d.Left : 0, arriba = pantalla ? d.Top : 0;
        std::vector<GifPixelType> fila ((size_t) d.Width);
        const juce::Image::BitmapData bits (lienzo, juce::Image::BitmapData::writeOnly);
        // Interlaced rows arrive in four passes. For ten rows: 0 and 8, then 4, then 2 and 6, then
        // 1, 3, 5, 7 and 9.
        const int inicios[] = { 0, 4, 2, 1 };
        const int pasos[] = { 8, 8, 4, 2 };

        for (int pasada = 0; pasada < (d.Interlace ? 4 : 1); ++pasada)
        {
            for (int y = d.Interlace ? inicios[pasada] : 0; y < d.Height; y += d.Interlace ? pasos[pasada] : 1)
            {
                if (DGifGetLine (gif, fila.data(), d.Width) != GIF_OK)
                    return {};

                const auto yLienzo = arriba + y;

                // Skipped after reading, not before: rows come in sequence from one compressed
                // stream, and an unread one would shift those that follow.
                if (yLienzo < 0 || yLienzo >= bits.height)
                    continue;

                for (int x = 0; x < d.Width; ++x)
                {
                    const auto xLienzo = izquierda + x;
                    const auto indice = (int) fila[(size_t) x];

                    // The frame may stick out of the canvas, and an index may lie beyond a short
                    // palette; both are checked before memory is touched.
                    if (xLienzo < 0 || xLienzo >= bits.width || indice == transparente || indice >= paleta->ColorCount)
                        continue;

                    const auto& c = paleta->Colors[indice];
                    reinterpret_cast<juce::PixelARGB*> (bits.getPixelPointer (xLienzo, yLienzo))->setARGB (255, c.Red, c.Green, c.Blue);
                }
            }
        }

        return lienzo;
    }

    juce::Image gif (const void* datos, size_t tamano)
    {
        LectorGif lector { static_cast<const GifByteType*> (datos), tamano };
        int error = 0;
        // The pointer closes the GIF on every return below. lector is declared earlier, so it
        // outlives the handle that reads through it.
        std::unique_ptr<GifFileType, void (*) (GifFileType*)> archivo (DGifOpen (&lector, LectorGif::leer, &error),
                                                                       [] (GifFileType* g) { int e = 0; DGifCloseFile (g, &e); });

        if (archivo == nullptr)
            return {};

        int transparente = -1;

        // Walks the records up to the first image and ignores later frames. The last graphics
        // control extension before that image sets its transparent colour; reaching the end
        // without an image gives an empty result.
        for (;;)
        {
            GifRecordType tipo {};

            if (DGifGetRecordType (archivo.get(), &tipo) != GIF_OK)
                return {};

            if (tipo == IMAGE_DESC_RECORD_TYPE)
                return leerFrameGif (archivo.get(), transparente);

            if (tipo != EXTENSION_RECORD_TYPE)
                return {};

            int codigo = 0;
            GifByteType* extension = nullptr;

            if (DGifGetExtension (archivo.get(), &codigo, &extension) != GIF_OK)
                return {};

            if (codigo == GRAPHICS_EXT_FUNC_CODE)
                transparente = transparenteDe (extension);

            // The remaining sub-blocks must be consumed, or the next record type would be read
            // from the middle of the extension.
            while (extension != nullptr)
                if (DGifGetExtensionNext (archivo.get(), &extension) != GIF_OK)
                    return {};
        }
    }

    // The content decides the format, not a file name. Unknown data gives an invalid image of size
    // 0 × 0.
    Decodificada decodificarPara (const void* datos, size_t tamano, bool reducir)
    {
        if (empiezaPor (datos, tamano, "\x89PNG", 4))
            return conSuTamano (png (datos, tamano));

        if (empiezaPor (datos, tamano, "\xFF\xD8", 2))
        {
            // reducir: decode at the smallest of the decoder's scales that still covers the size the
            // card keeps.
            const auto j = jpeg (datos, tamano, pixelesMaximos, [reducir] (int ancho, int alto)
            {
                // The full target height is requested, not just the rows to keep: cutting happens
                // later, in reducida.
                const auto m = reducir ? medidaGuardada (ancho, alto) : Medida { ancho, alto, alto };
                return juce::Point<int> (m.ancho, m.alto);
            });

            return { j.imagen, j.ancho, j.alto };
        }

        if (empiezaPor (datos, tamano, "GIF8", 4))
            return conSuTamano (gif (datos, tamano));

        return {};
    }

    // The source pixels that make up each target pixel along one axis when n pixels are averaged
    // down to m: for target pixel i, the entries inicio[i] to inicio[i + 1] of fuente and peso, the
    // weights in 1/65536ths summing to 65536.
    struct Pesos
    {
        // With n = 5 and m = 2 each target covers 2.5 pixels: the first takes pixels 0, 1 and 2
        // with weights 26214, 26214 and 13107, and the last weight becomes 13108 to complete
        // 65536.
        Pesos (int n, int m)
        {
            const auto paso = (double) n / m;

            for (int i = 0; i < m; ++i)
            {
                const auto a = i * paso, b = (i + 1) * paso;
                // Rounding can push b slightly past n; the bound keeps the index inside the
                // source.
                const auto fin = juce::jmin (n, (int) std::ceil (b));
                inicio.push_back (fuente.size());
                juce::uint32 suma = 0;

                for (auto j = (int) a; j < fin; ++j)
                {
                    const auto parte = (juce::jmin (b, j + 1.0) - juce::jmax (a, (double) j)) / paso;
                    fuente.push_back ((size_t) j);
                    peso.push_back ((juce::uint32) juce::roundToInt (parte * 65536.0));
                    suma += peso.back();
                }

                // Gives the rounding error to the last weight. If suma went over 65536 the
                // unsigned difference wraps, and the addition wraps it back.
                peso.back() += 65536 - suma;
            }

            // A closing entry, so that inicio[i + 1] also exists for the last target pixel.
            inicio.push_back (fuente.size());
        }

        std::vector<size_t> inicio, fuente;
        std::vector<juce::uint32> peso;
    };

    // Averages the picture down to a.width × alto, keeping only the top a.height rows of the result:
    // first every source row that counts is averaged across into 8.8 fixed point, then those rows
    // are averaged down.
    template <size_t canales>
    void promediar (const juce::Image::BitmapData& de, const juce::Image::BitmapData& a, int alto)
    {
        // Row weights use the full target height, not a.height; otherwise the kept rows would be
        // squashed instead of cut.
        const Pesos columnas (de.width, a.width), filas (de.height, alto);
        const auto anchoFila = (size_t) a.width * canales;
        // One past the last source row that the kept rows need. Going from 5 rows to 2 and keeping
        // 1, that is 3, so the other two are not averaged. a.height must be at least 1.
        const auto filasUsadas = filas.fuente[filas.inicio[(size_t) a.height] - 1] + 1;
        std::vector<juce::uint16> horizontal (filasUsadas * anchoFila);

        for (size_t f = 0; f < filasUsadas; ++f)
        {
            const auto* origen = de.getLinePointer ((int) f);
            auto* destino = horizontal.data() + f * anchoFila;

            for (size_t x = 0; x < (size_t) a.width; ++x)
            {
                juce::uint32 suma[canales] = {};

                for (auto j = columnas.inicio[x]; j < columnas.inicio[x + 1]; ++j)
                {
                    const auto* pixel = origen + columnas.fuente[j] * (size_t) de.pixelStride;

                    for (size_t c = 0; c < canales; ++c)
                        suma[c] += columnas.peso[j] * pixel[c];
                }

                // The sum is at most 255 × 65536, which becomes 65280 here and fits 16 bits.
                // Adding 128 rounds to nearest.
                for (size_t c = 0; c < canales; ++c)
                    destino[x * canales + c] = (juce::uint16) ((suma[c] + 128) >> 8);
            }
        }

        std::vector<juce::uint32> acumulado (anchoFila);

        for (size_t y = 0; y < (size_t) a.height; ++y)
        {
            std::fill (acumulado.begin(), acumulado.end(), 0u);

            for (auto k = filas.inicio[y]; k < filas.inicio[y + 1]; ++k)
            {
                const auto* fila = horizontal.data() + filas.fuente[k] * anchoFila;
                const auto peso = filas.peso[k];

                for (size_t i = 0; i < anchoFila; ++i)
                    acumulado[i] += peso * fila[i];
            }

            auto* destino = a.getLinePointer ((int) y);

            // The highest total, 65280 × 65536 plus the rounding half, still fits 32 bits and
            // comes out as 255. Weights that sum exactly keep a flat colour unchanged.
            for (size_t i = 0; i < anchoFila; ++i)
                destino[i] = (juce::uint8) ((acumulado[i] + (1u << 23)) >> 24);
        }
    }

    // Averaging ARGB works because the pixels are premultiplied: transparent ones add no colour of
    // their own.
    juce::Image reducida (const juce::Image& fuente, Medida destino)
    {
        juce::Image resultado (fuente.getFormat(), destino.ancho, destino.filas, false);
        const juce::Image::BitmapData de (fuente, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData a (resultado, juce::Image::BitmapData::writeOnly);

        // Already at the target scale: the top rows are copied exactly, one by one because line
        // strides may differ.
        if (de.width == destino.ancho && de.height == destino.alto)
        {
            for (int y = 0; y < a.height; ++y)
                std::memcpy (a.getLinePointer (y), de.getLinePointer (y), (size_t) (a.width * a.pixelStride));
        }
        else if (de.pixelStride == 4)
        {
            promediar<4> (de, a, destino.alto);
        }
        else
        {
            promediar<3> (de, a, destino.alto);
        }

        return resultado;
    }

    // A picture whose every pixel is opaque is kept without its alpha channel: a quarter less memory.
    juce::Image sinAlfaInutil (const juce::Image& imagen)
    {
        // The first pixel that is not opaque ends the search and returns the image as it came.
        // GIFs arrive here as ARGB even when opaque.
        if (imagen.getFormat() != juce::Image::ARGB)
            return imagen;

        const juce::Image::BitmapData bits (imagen, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < bits.height; ++y)
            for (int x = 0; x < bits.width; ++x)
                if (reinterpret_cast<const juce::PixelARGB*> (bits.getPixelPointer (x, y))->getAlpha() != 255)
                    return imagen;

        return imagen.convertedToFormat (juce::Image::RGB);
    }
}

bool escribirPng (const juce::Image& imagen, juce::OutputStream& salida)
{
    // The window paints every pixel opaque: its picture goes out without an alpha channel.
    auto opaca = imagen.convertedToFormat (juce::Image::RGB);
    const juce::Image::BitmapData bits (opaca, juce::Image::BitmapData::readOnly);

    png_image png {};
    png.version = PNG_IMAGE_VERSION;
    png.width = (png_uint_32) bits.width;
    png.height = (png_uint_32) bits.height;
    png.format = PNG_FORMAT_BGR;
    png.flags = PNG_IMAGE_FLAG_FAST;

    // Asked for the size first, libpng would compress the picture twice: the bound of what it can
    // take lets it compress once.
    auto tamano = (png_alloc_size_t) PNG_IMAGE_PNG_SIZE_MAX (png);
    juce::HeapBlock<char> datos (tamano);

    // tamano goes in as the buffer's capacity and comes back as the bytes used, which are what
    // gets written.
    if (png_image_write_to_memory (&png, datos.get(), &tamano, 0, bits.data, bits.lineStride, nullptr) == 0)
        return false;

    return salida.write (datos.get(), tamano);
}

Medida medidaGuardada (int ancho, int alto)
{
    if (ancho <= 0 || alto <= 0)
        return {};

    // The larger ratio makes both sides cover their target, and the cap at 1 prevents enlarging.
    // If the targets were 800 × 400, a 1600 × 1600 picture would need 0.5 and 0.25, and be kept at
    // 800 × 800.
    const auto cubrir = juce::jmax ((double) (medida::anchoMaximoColumna * escalaMaxima) / ancho, (double) (medida::altoFoto * escalaMaxima) / alto);
    const auto escala = juce::jmin (1.0, cubrir);
    const auto a = juce::jmax (1, juce::roundToInt (ancho * escala));
    const auto h = juce::jmax (1, juce::roundToInt (alto * escala));
    // The narrowest column shows the most rows for a given width. With a column of 200 and a photo
    // height of 100, a width of 800 would keep 400 rows.
    const auto filasVisibles = (int) std::ceil ((double) a * medida::altoFoto / medida::anchoMinimoColumna);
    return { a, h, juce::jmin (h, filasVisibles) };
}

juce::Image decodificar (const void* datos, size_t tamano)
{
    return decodificarPara (datos, tamano, false).imagen;
}

juce::Image paraTarjeta (const void* datos, size_t tamano)
{
    const auto d = decodificarPara (datos, tamano, true);

    if (! d.imagen.isValid())
        return {};

    // Measured from the declared size, as the JPEG decoder's target was; measuring an already
    // scaled image could round differently.
    return sinAlfaInutil (reducida (d.imagen, medidaGuardada (d.ancho, d.alto)));
}

juce::Image paraTarjeta (const juce::File& archivo)
{
    if (! archivo.existsAsFile() || archivo.getSize() > gestor::tamanoMaximoImagen)
        return {};

    if (auto guardada = fotoGuardada (archivo); guardada.isValid())
        return guardada;

    juce::MemoryBlock datos;

    // A recorded failure spares decoding the same bad picture again. A file that cannot be read
    // returns without recording one, so it may be tried later.
    if (falloGuardado (archivo) || ! archivo.loadFileAsData (datos))
        return {};

    auto imagen = paraTarjeta (datos.getData(), datos.getSize());

    if (! imagen.isValid())
    {
        // A decoding cut short because the thread is stopping says nothing about the picture.
        if (! juce::Thread::currentThreadShouldExit())
            guardarFallo (archivo);

        return {};
    }

    // Once kept on disk, the picture is used from there: its pages are then memory only while painted.
    if (guardarFoto (imagen, archivo))
        if (auto guardada = fotoGuardada (archivo); guardada.isValid())
            return guardada;

    // Keeping it on disk or reading it back failed: the decoded picture still serves from memory.
    return imagen;
}

// Applies the same file checks and order as paraTarjeta, but leaves the decoding to the caller:
// pendiente means neither a kept picture nor a failure was found.
Preparada preparada (const juce::File& archivo)
{
    if (! archivo.existsAsFile() || archivo.getSize() > gestor::tamanoMaximoImagen)
        return {};

    if (auto guardada = fotoGuardada (archivo); guardada.isValid())
        return { Estado::lista, guardada };

    return { falloGuardado (archivo) ? Estado::fallida : Estado::pendiente, {} };
}

} // namespace foto
