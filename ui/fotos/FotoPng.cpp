#include "FotoPng.h"
#include <fotos/FotoTamano.h>

#include <png.h>

namespace foto
{

namespace
{
    // JUCE keeps ARGB pixels premultiplied; libpng gives them straight.
    void premultiplicar (juce::Image& imagen)
    {
        const juce::Image::BitmapData bits (imagen, juce::Image::BitmapData::readWrite);

        for (int y = 0; y < bits.height; ++y)
        {
            auto* p = reinterpret_cast<juce::PixelARGB*> (bits.getLinePointer (y));

            for (int x = 0; x < bits.width; ++x)
                p[x].premultiply();
        }
    }
}

juce::Image png (const void* datos, size_t tamano, juce::int64 pixeles)
{
    png_image imagen {};
    imagen.version = PNG_IMAGE_VERSION;

    if (png_image_begin_read_from_memory (&imagen, datos, tamano) == 0)
        return {};

    if (! tamanoAceptable (imagen.width, imagen.height, pixeles))
    {
        png_image_free (&imagen);
        return {};
    }

    const auto conAlfa = (imagen.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    imagen.format = conAlfa ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    juce::Image resultado (conAlfa ? juce::Image::ARGB : juce::Image::RGB, (int) imagen.width, (int) imagen.height, false);

    {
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

    if (png_image_write_to_memory (&png, datos.get(), &tamano, 0, bits.data, bits.lineStride, nullptr) == 0)
        return false;

    return salida.write (datos.get(), tamano);
}

} // namespace foto
