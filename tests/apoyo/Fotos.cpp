/*
 * Makes pictures as the bytes of PNG, JPEG and GIF files, both well formed and damaged at a chosen
 * place. JUCE encodes the plain PNG and JPEG; giflib, zlib, libjpeg and the tools cjpeg, jpegtran
 * and exiftool make the other forms. A damaged file starts as a good one: an encoder gives the
 * bytes, a search finds the place and cambiado overwrites it. Results travel as memory blocks, and
 * the tools work on temporary files. A failed tool gives an empty block.
 */
#include "Fotos.h"

#include "Proceso.h"

#include <csetjmp>
#include <cstdio>
#include <gif_lib.h>
#include <jpeglib.h>
#include <zlib.h>

namespace fotos
{

namespace
{
    juce::MemoryBlock escrito (juce::ImageFileFormat&& formato, const juce::Image& imagen)
    {
        juce::MemoryOutputStream salida;
        formato.writeImageToStream (imagen, salida);
        return salida.getMemoryBlock();
    }

    // Writes the highest byte first, as PNG wants its numbers: 300 becomes 00 00 01 2C.
    void escribirEntero (juce::MemoryOutputStream& salida, juce::uint32 v)
    {
        const juce::uint8 b[] { (juce::uint8) (v >> 24), (juce::uint8) (v >> 16), (juce::uint8) (v >> 8), (juce::uint8) v };
        salida.write (b, 4);
    }

    // Writes one PNG chunk. The length counts the data alone, while the checksum covers the type
    // and the data, so both are joined before it is taken. tipo must have four characters.
    void escribirTrozo (juce::MemoryOutputStream& salida, const char* tipo, const juce::MemoryBlock& datos)
    {
        escribirEntero (salida, (juce::uint32) datos.getSize());
        juce::MemoryBlock conTipo (tipo, 4);
        conTipo.append (datos.getData(), datos.getSize());
        salida.write (conTipo.getData(), conTipo.getSize());
        escribirEntero (salida, (juce::uint32) ::crc32 (0, static_cast<const Bytef*> (conTipo.getData()), (uInt) conTipo.getSize()));
    }

    // Where a GIF's first image descriptor starts, walking its colour table and extensions.
    size_t descriptorGif (const juce::MemoryBlock& datos)
    {
        const auto* b = static_cast<const juce::uint8*> (datos.getData());
        // The header and screen descriptor take 13 bytes. Byte 10 tells whether a colour table
        // follows and its size: low bits of 7 mean 3 << 8 = 768 bytes, so the walk goes on at 781.
        auto p = (size_t) 13 + ((b[10] & 0x80) != 0 ? 3u << ((b[10] & 7) + 1) : 0u);

        // An extension is 0x21 and a label, then blocks that each begin with their length, up to a
        // length of 0. Nothing checks for the end of the data, so the GIF must be well formed.
        while (b[p] == 0x21)
        {
            p += 2;

            while (b[p] != 0)
                p += (size_t) b[p] + 1;

            ++p;
        }

        return p;
    }

    // Runs a tool of the system on files; its output must have come.
    bool ejecutar (const juce::StringArray& argumentos, const juce::File& salida)
    {
        Proceso p (argumentos);

        // The exit code is asked for only once the process has ended in time.
        if (! p.esperarFin (120000) || p.codigo() != 0 || ! salida.existsAsFile())
        {
            std::fprintf (stderr, "%s failed: %s\n", argumentos[0].toRawUTF8(), p.salida().toRawUTF8());
            return false;
        }

        return true;
    }

    bool escribirPpm (const juce::Image& imagen, const juce::File& archivo)
    {
        juce::FileOutputStream salida (archivo);
        // JUCE opens an existing file at its end, so the stream goes back to the start and drops
        // the old contents.
        salida.setPosition (0);
        salida.truncate();
        salida.writeText ("P6\n" + juce::String (imagen.getWidth()) + " " + juce::String (imagen.getHeight()) + "\n255\n", false, false, nullptr);
        const juce::Image::BitmapData bits (imagen, juce::Image::BitmapData::readOnly);
        // P6 rows are red, green and blue bytes without padding, while the bitmap's own rows may
        // have padding or another order.
        std::vector<juce::uint8> fila ((size_t) bits.width * 3);

        for (int y = 0; y < bits.height; ++y)
        {
            for (int x = 0; x < bits.width; ++x)
            {
                const auto c = bits.getPixelColour (x, y);
                fila[(size_t) x * 3] = c.getRed();
                fila[(size_t) x * 3 + 1] = c.getGreen();
                fila[(size_t) x * 3 + 2] = c.getBlue();
            }

            salida.write (fila.data(), fila.size());
        }

        // Written out before the status is read, so that a failure in the last buffered bytes
        // shows as well.
        salida.flush();
        return salida.getStatus().wasOk();
    }

    juce::MemoryBlock leido (const juce::File& archivo)
    {
        juce::MemoryBlock datos;
        archivo.loadFileAsData (datos);
        return datos;
    }

    // The write callback for giflib, which takes a count other than n as an error; UserData is the
    // stream given to EGifOpen.
    int escribirGif (GifFileType* gif, const GifByteType* datos, int n)
    {
        static_cast<juce::MemoryOutputStream*> (gif->UserData)->write (datos, (size_t) n);
        return n;
    }
}

juce::MemoryBlock png (const juce::Image& imagen)
{
    return escrito (juce::PNGImageFormat(), imagen);
}

juce::MemoryBlock jpeg (const juce::Image& imagen)
{
    juce::JPEGImageFormat formato;
    formato.setQuality (0.95f);
    return escrito (std::move (formato), imagen);
}

juce::MemoryBlock gif (const juce::Image& imagen)
{
    // A palette of the picture's own colours when it has few, else of 3-3-2 bits of red, green, blue.
    std::vector<juce::Colour> colores;

    // Stops at the 257th distinct colour, which is enough to know that a palette of 256 cannot
    // hold them all.
    for (int y = 0; y < imagen.getHeight() && colores.size() <= 256; ++y)
        for (int x = 0; x < imagen.getWidth() && colores.size() <= 256; ++x)
            if (std::find (colores.begin(), colores.end(), imagen.getPixelAt (x, y)) == colores.end())
                colores.push_back (imagen.getPixelAt (x, y));

    const auto exacta = colores.size() <= 256;
    auto* paleta = GifMakeMapObject (256, nullptr);

    for (int i = 0; i < 256; ++i)
    {
        // An exact palette is filled up with black. In the other, the index itself holds the
        // colour: (255, 128, 0) gets 7 << 5 | 4 << 2 | 0 = 240, and entry 240 is (255, 145, 0).
        const auto c = exacta ? (i < (int) colores.size() ? colores[(size_t) i] : juce::Colours::black)
                              : juce::Colour ((juce::uint8) ((i >> 5) * 255 / 7), (juce::uint8) (((i >> 2) & 7) * 255 / 7), (juce::uint8) ((i & 3) * 255 / 3));
        paleta->Colors[i] = { c.getRed(), c.getGreen(), c.getBlue() };
    }

    juce::MemoryOutputStream salida;
    int error = 0;
    auto* archivo = EGifOpen (&salida, escribirGif, &error);
    // The palette goes in as the table of the whole file and the image has none of its own;
    // gifConCodigoRoto counts on that.
    EGifPutScreenDesc (archivo, imagen.getWidth(), imagen.getHeight(), 8, 0, paleta);
    EGifPutImageDesc (archivo, 0, 0, imagen.getWidth(), imagen.getHeight(), false, nullptr);
    std::vector<GifPixelType> fila ((size_t) imagen.getWidth());

    for (int y = 0; y < imagen.getHeight(); ++y)
    {
        for (int x = 0; x < imagen.getWidth(); ++x)
        {
            const auto c = imagen.getPixelAt (x, y);
            fila[(size_t) x] = exacta ? (GifPixelType) (std::find (colores.begin(), colores.end(), c) - colores.begin())
                                      : (GifPixelType) ((c.getRed() >> 5) << 5 | (c.getGreen() >> 5) << 2 | c.getBlue() >> 6);
        }

        EGifPutLine (archivo, fila.data(), imagen.getWidth());
    }

    // Closing writes the end of the file, so salida is complete only after this. giflib made its
    // own copy of the palette, hence the separate free.
    EGifCloseFile (archivo, &error);
    GifFreeMapObject (paleta);
    return salida.getMemoryBlock();
}

juce::Image lisa (int ancho, int alto, juce::Colour color)
{
    juce::Image imagen (juce::Image::RGB, ancho, alto, false);
    imagen.clear (imagen.getBounds(), color);
    return imagen;
}

juce::Image rayas (int ancho, int alto, int anchoRaya)
{
    auto imagen = lisa (ancho, alto, juce::Colours::white);

    // Black comes first: with a width of 10 and stripes of 2, columns 0-1, 4-5 and 8-9 are black.
    // anchoRaya must be above 0, or x would never advance.
    for (int x = 0; x < ancho; x += 2 * anchoRaya)
        imagen.clear ({ x, 0, anchoRaya, alto }, juce::Colours::black);

    return imagen;
}

// Makes a valid black PNG that is small as a file and large once decoded. Rows are compressed one
// at a time, so the whole picture is never in memory: at 8000 by 8000 it would be 8000 rows of
// 1001 bytes, about 8 MB. alto must be at least 1, since the last row is what ends the stream.
juce::MemoryBlock pngBomba (int ancho, int alto)
{
    juce::MemoryOutputStream salida;
    salida.write ("\x89PNG\r\n\x1a\n", 8);

    juce::MemoryOutputStream cabecera;
    escribirEntero (cabecera, (juce::uint32) ancho);
    escribirEntero (cabecera, (juce::uint32) alto);
    cabecera.write ("\x01\x00\x00\x00\x00", 5);  // 1-bit grey, deflate, no filter, not interlaced
    escribirTrozo (salida, "IHDR", cabecera.getMemoryBlock());

    // Eight pixels fit in a byte, rounded up, plus the filter byte that begins each row: a width
    // of 9 gives 2 + 1 = 3.
    const auto bytesFila = (size_t) (ancho + 7) / 8 + 1;
    std::vector<Bytef> fila (bytesFila, 0), trozo (1 << 20);
    z_stream z {};
    deflateInit (&z, 9);
    juce::MemoryOutputStream comprimido;

    for (int y = 0; y < alto; ++y)
    {
        z.next_in = fila.data();
        z.avail_in = (uInt) bytesFila;

        // A full output buffer means that zlib may hold more, so it is called again until some
        // room is left.
        do
        {
            z.next_out = trozo.data();
            z.avail_out = (uInt) trozo.size();
            deflate (&z, y == alto - 1 ? Z_FINISH : Z_NO_FLUSH);
            comprimido.write (trozo.data(), trozo.size() - z.avail_out);
        } while (z.avail_out == 0);
    }

    deflateEnd (&z);
    escribirTrozo (salida, "IDAT", comprimido.getMemoryBlock());
    escribirTrozo (salida, "IEND", {});
    return salida.getMemoryBlock();
}

// A length beyond the end gives all the data.
juce::MemoryBlock cortado (const juce::MemoryBlock& datos, size_t largo)
{
    return { datos.getData(), juce::jmin (largo, datos.getSize()) };
}

juce::MemoryBlock cambiado (const juce::MemoryBlock& datos, size_t donde, std::initializer_list<juce::uint8> bytes)
{
    auto copia = datos;

    // Bytes that would fall past the end are dropped, so the size never changes.
    for (auto b : bytes)
        if (donde < copia.getSize())
            copia[donde++] = (char) b;

    return copia;
}

// donde may be at most the size of the data; a larger one would make the length of the tail wrap
// around.
juce::MemoryBlock insertado (const juce::MemoryBlock& datos, size_t donde, std::initializer_list<juce::uint8> bytes)
{
    juce::MemoryBlock copia (datos.getData(), donde);
    for (auto b : bytes)
        copia.append (&b, 1);

    copia.append (static_cast<const char*> (datos.getData()) + donde, datos.getSize() - donde);
    return copia;
}

size_t posicionDe (const juce::MemoryBlock& datos, std::initializer_list<juce::uint8> marca)
{
    const auto* b = static_cast<const juce::uint8*> (datos.getData());
    const auto* fin = b + datos.getSize();
    const std::vector<juce::uint8> buscada (marca);
    // A mark that is not there gives the size of the data, which cambiado then leaves unchanged.
    return (size_t) (std::search (b, fin, buscada.begin(), buscada.end()) - b);
}

juce::MemoryBlock jpegSinPrecision (const juce::Image& imagen)
{
    const auto datos = jpeg (imagen);
    // The frame header is FF C0, two bytes of length and then the sample precision, so 4 bytes on
    // is the precision.
    return cambiado (datos, posicionDe (datos, { 0xFF, 0xC0 }) + 4, { 99 });
}

juce::MemoryBlock gifConCodigoRoto (const juce::Image& imagen)
{
    const auto datos = gif (imagen);
    // The image descriptor takes 1 + 8 + 1 = 10 bytes and, with no colour table of its own, is
    // followed by the LZW minimum code size. GIF codes have at most 12 bits, so 15 cannot be
    // valid.
    return cambiado (datos, descriptorGif (datos) + 10, { 15 });
}

// Makes a progressive JPEG and repeats its last scan repetir more times: a file of 10 scans with
// repetir 5 ends up with 15. entero keeps the colour channels at full resolution.
juce::MemoryBlock jpegProgresivo (const juce::Image& imagen, int repetir, bool entero)
{
    const juce::TemporaryFile ppm (".ppm"), jpg (".jpg");

    if (! escribirPpm (imagen, ppm.getFile()))
        return {};

    juce::StringArray argumentos { "cjpeg", "-progressive", "-quality", "85" };

    if (entero)
        argumentos.addArray ({ "-sample", "1x1" });

    argumentos.addArray ({ "-outfile", jpg.getFile().getFullPathName(), ppm.getFile().getFullPathName() });

    if (! ejecutar (argumentos, jpg.getFile()))
        return {};

    // The last scan runs from its SOS marker to the EOI that ends the file.
    auto datos = leido (jpg.getFile());
    const auto* b = static_cast<const juce::uint8*> (datos.getData());
    size_t ultimo = 0;

    // Within compressed data an FF is followed by 00 or a restart marker, so FF DA does not turn
    // up there by chance.
    for (size_t i = 0; i + 1 < datos.getSize(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xDA)
            ultimo = i;

    const auto fin = datos.getSize() - 2;
    // The copy leaves out the end marker, since decoders stop at the first one; it is put back
    // once after the copies. Tables defined before the scan stay in force and need no repeating.
    const juce::MemoryBlock escaneo (b + ultimo, fin - ultimo);
    juce::MemoryBlock resultado (b, fin);

    for (int i = 0; i < repetir; ++i)
        resultado.append (escaneo.getData(), escaneo.getSize());

    resultado.append ("\xFF\xD9", 2);
    return resultado;
}

// Counts each FF DA pair in the file, so one inside a header segment would count as well.
int contarEscaneos (const juce::MemoryBlock& jpeg)
{
    const auto* b = static_cast<const juce::uint8*> (jpeg.getData());
    int n = 0;

    for (size_t i = 0; i + 1 < jpeg.getSize(); ++i)
        n += b[i] == 0xFF && b[i + 1] == 0xDA ? 1 : 0;

    return n;
}

namespace
{
    // base must stay the first member: libjpeg keeps a pointer to it, which saltarJpeg casts back
    // to the whole struct.
    struct ErroresJpeg
    {
        jpeg_error_mgr base;
        std::jmp_buf salto;
    };

    // libjpeg does not expect error_exit to return, and its default ends the process; this jumps
    // back to comprimirTintas, which then returns false.
    [[noreturn]] void saltarJpeg (j_common_ptr info)
    {
        std::longjmp (reinterpret_cast<ErroresJpeg*> (info->err)->salto, 1);
    }

    // Inks of a colour, as simple print conversions make them: black takes the common part.
    std::array<int, 4> tintasDe (juce::Colour c)
    {
        // For (200, 100, 50), k is 55 and the inks are 0, 100 * 255 / 200 = 127 and 150 * 255 /
        // 200 = 191. Pure black is answered apart, as it would divide by zero.
        const auto k = 255 - juce::jmax (c.getRed(), c.getGreen(), c.getBlue());

        if (k == 255)
            return { 0, 0, 0, 255 };

        const auto tinta = [k] (int luz) { return (255 - luz - k) * 255 / (255 - k); };
        return { tinta (c.getRed()), tinta (c.getGreen()), tinta (c.getBlue()), k };
    }

    // Compresses rows of four inks per pixel into a buffer that libjpeg allocates and jpegTintas
    // frees.
    bool comprimirTintas (jpeg_compress_struct& info, const std::vector<JSAMPLE>& muestras, int ancho, int alto, Tintas tintas,
                          unsigned char** datos, unsigned long* tamano)
    {
        ErroresJpeg errores;
        info.err = jpeg_std_error (&errores.base);
        errores.base.error_exit = saltarJpeg;

        // Set before the first libjpeg call that can fail, because an error jumps back here with a
        // value other than 0.
        if (setjmp (errores.salto) != 0)
        {
            jpeg_destroy_compress (&info);
            return false;
        }

        jpeg_create_compress (&info);
        jpeg_mem_dest (&info, datos, tamano);
        info.image_width = (JDIMENSION) ancho;
        info.image_height = (JDIMENSION) alto;
        info.input_components = 4;
        info.in_color_space = JCS_CMYK;
        jpeg_set_defaults (&info);
        jpeg_set_colorspace (&info, tintas == Tintas::ycckAdobe ? JCS_YCCK : JCS_CMYK);
        // Must follow jpeg_set_colorspace, which turns the marker on for both colour spaces; plain
        // CMYK goes without it.
        info.write_Adobe_marker = tintas != Tintas::cmyk;
        jpeg_set_quality (&info, 95, TRUE);
        jpeg_start_compress (&info, TRUE);

        while (info.next_scanline < info.image_height)
        {
            auto* fila = const_cast<JSAMPLE*> (muestras.data()) + (size_t) info.next_scanline * (size_t) ancho * 4;
            jpeg_write_scanlines (&info, &fila, 1);
        }

        jpeg_finish_compress (&info);
        jpeg_destroy_compress (&info);
        return true;
    }
}

juce::MemoryBlock jpegTintas (const juce::Image& imagen, Tintas tintas)
{
    // Adobe's files hold every ink inverted: 255 is no ink.
    std::vector<JSAMPLE> muestras ((size_t) imagen.getWidth() * (size_t) imagen.getHeight() * 4);

    for (int y = 0; y < imagen.getHeight(); ++y)
    {
        for (int x = 0; x < imagen.getWidth(); ++x)
        {
            const auto t = tintasDe (imagen.getPixelAt (x, y));

            for (size_t i = 0; i < 4; ++i)
                muestras[((size_t) y * (size_t) imagen.getWidth() + (size_t) x) * 4 + i]
                    = (JSAMPLE) (tintas == Tintas::cmyk ? t[i] : 255 - t[i]);
        }
    }

    jpeg_compress_struct info {};
    unsigned char* datos = nullptr;
    unsigned long tamano = 0;
    juce::MemoryBlock resultado;

    if (comprimirTintas (info, muestras, imagen.getWidth(), imagen.getHeight(), tintas, &datos, &tamano))
        resultado.append (datos, tamano);

    std::free (datos);
    return resultado;
}

// orientacion runs from 1 to 8 and picks the transform by position. With 6 the stored picture is
// turned by 270 degrees, and a viewer that turns it by 90 shows it upright.
juce::MemoryBlock jpegOrientado (const juce::Image& derecha, int orientacion)
{
    // What jpegtran does to the upright picture is what the orientation undoes.
    const char* giros[] { "", "", "-flip horizontal", "-rotate 180", "-flip vertical", "-transpose", "-rotate 270", "-transverse", "-rotate 90" };
    const juce::TemporaryFile recta (".jpg"), guardada (".jpg");

    if (! guardar (recta.getFile(), jpeg (derecha)))
        return {};

    // -perfect makes jpegtran fail when the picture's sides do not fit whole blocks, rather than
    // leave an edge untransformed; the result is then empty.
    auto argumentos = juce::StringArray::fromTokens (juce::String ("jpegtran -perfect ") + giros[orientacion], false);
    // Orientation 1 has no transform, and an empty argument would be taken for a file name.
    argumentos.removeEmptyStrings();
    argumentos.addArray ({ "-outfile", guardada.getFile().getFullPathName(), recta.getFile().getFullPathName() });

    // The tag comes after the transform, so it describes the final pixels. -n lets exiftool take
    // the orientation as a number, not as its description.
    if (! ejecutar (argumentos, guardada.getFile())
        || ! ejecutar ({ "exiftool", "-q", "-overwrite_original", "-n", "-Orientation=" + juce::String (orientacion),
                         guardada.getFile().getFullPathName() }, guardada.getFile()))
        return {};

    return leido (guardada.getFile());
}

bool guardar (const juce::File& archivo, const juce::MemoryBlock& datos)
{
    return archivo.getParentDirectory().createDirectory().wasOk() && archivo.replaceWithData (datos.getData(), datos.getSize());
}

} // namespace fotos
