#include "FotoJpeg.h"
#include <fotos/FotoTamano.h>

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace foto
{

namespace
{
    struct Errores
    {
        jpeg_error_mgr base;
        std::jmp_buf salto;
    };

    [[noreturn]] void saltar (j_common_ptr info)
    {
        std::longjmp (reinterpret_cast<Errores*> (info->err)->salto, 1);
    }

    void callar (j_common_ptr) {}

    // Called by libjpeg while it reads the scans and the rows: every scan past the bound, and a
    // request to stop the thread, end the decoding.
    void vigilar (j_common_ptr info)
    {
        if (reinterpret_cast<j_decompress_ptr> (info)->input_scan_number > escaneosMaximos || juce::Thread::currentThreadShouldExit())
            saltar (info);
    }

    // What the decoding asks of its caller between the header and the pixels. It lives outside the
    // function that holds the jump back from an error, where no object with a destructor may live.
    struct Destino
    {
        virtual ~Destino() = default;

        // After the header: chooses the scale and the output colours; false refuses the picture.
        virtual bool elegir (j_decompress_ptr info) = 0;

        // After the output size is known: where row y goes, and what to do once it is there.
        virtual bool reservar (j_decompress_ptr info) = 0;
        virtual JSAMPROW fila (JDIMENSION y) = 0;
        virtual void acabarFila (JDIMENSION y) = 0;
    };

    bool descomprimir (const unsigned char* datos, size_t tamano, Destino& destino, jpeg_decompress_struct& info)
    {
        Errores errores;
        jpeg_progress_mgr progreso {};
        info.err = jpeg_std_error (&errores.base);
        errores.base.error_exit = saltar;
        errores.base.output_message = callar;
        progreso.progress_monitor = vigilar;

        if (setjmp (errores.salto) != 0)
        {
            jpeg_destroy_decompress (&info);
            return false;
        }

        jpeg_create_decompress (&info);
        info.mem->max_memory_to_use = memoriaMaximaJpeg;
        info.progress = &progreso;
        jpeg_mem_src (&info, datos, (unsigned long) tamano);
        jpeg_save_markers (&info, JPEG_APP0 + 1, 0xFFFF);
        jpeg_read_header (&info, TRUE);

        if (! destino.elegir (&info))
        {
            jpeg_destroy_decompress (&info);
            return false;
        }

        jpeg_start_decompress (&info);

        if (! destino.reservar (&info))
        {
            jpeg_destroy_decompress (&info);
            return false;
        }

        while (info.output_scanline < info.output_height)
        {
            const auto y = info.output_scanline;
            auto fila = destino.fila (y);
            jpeg_read_scanlines (&info, &fila, 1);
            destino.acabarFila (y);
        }

        // The rest of the file is not read: a picture with damage after its last row still shows.
        jpeg_destroy_decompress (&info);
        return true;
    }

    juce::uint32 leer (const juce::uint8* p, int bytes, bool motorola)
    {
        juce::uint32 v = 0;

        for (int i = 0; i < bytes; ++i)
            v |= (juce::uint32) p[motorola ? i : bytes - 1 - i] << (8 * (bytes - 1 - i));

        return v;
    }

    // Decodes into an RGB image: colour and grey straight, CMYK and YCCK through a row of inks.
    struct DestinoImagen : Destino
    {
        DestinoImagen (juce::int64 p, const MinimoJpeg& m) : pixeles (p), minimo (m) {}

        bool elegir (j_decompress_ptr info) override
        {
            const auto w = (juce::int64) info->image_width, h = (juce::int64) info->image_height;

            if (! tamanoAceptable (w, h, pixeles))
                return false;

            for (auto* m = info->marker_list; m != nullptr; m = m->next)
                if (m->marker == JPEG_APP0 + 1 && (orientacion = orientacionExif (m->data, m->data_length)) != 1)
                    break;

            const auto girada = orientacion >= 5;
            ancho = (int) (girada ? h : w);
            alto = (int) (girada ? w : h);
            tinta = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
            info->out_color_space = tinta ? JCS_CMYK : JCS_EXT_BGR;
            const auto pedido = minimo (ancho, alto);

            // The smallest of the decoder's scales (n / 8) that still covers the size asked for.
            for (int n = 1; n <= 8; ++n)
            {
                info->scale_num = (unsigned int) n;
                info->scale_denom = 8;
                jpeg_calc_output_dimensions (info);
                const auto a = (int) (girada ? info->output_height : info->output_width);
                const auto b = (int) (girada ? info->output_width : info->output_height);

                if (n == 8 || (a >= pedido.x && b >= pedido.y))
                    break;
            }

            return true;
        }

        bool reservar (j_decompress_ptr info) override
        {
            imagen = juce::Image (juce::Image::RGB, (int) info->output_width, (int) info->output_height, false);
            bits = std::make_unique<juce::Image::BitmapData> (imagen, juce::Image::BitmapData::writeOnly);
            invertida = info->saw_Adobe_marker;

            if (tinta)
                tintas.resize ((size_t) info->output_width * 4);

            return true;
        }

        JSAMPROW fila (JDIMENSION y) override
        {
            return tinta ? tintas.data() : bits->getLinePointer ((int) y);
        }

        // Inks to light as a browser shows a picture without a colour profile. Adobe's programs
        // write the inks inverted, and mark their files so.
        void acabarFila (JDIMENSION y) override
        {
            if (! tinta)
                return;

            auto* destino = bits->getLinePointer ((int) y);

            for (size_t x = 0; x < tintas.size() / 4; ++x)
            {
                const auto* t = tintas.data() + 4 * x;
                const auto luz = [&] (int i) { return invertida ? (int) t[i] : 255 - (int) t[i]; };
                const auto k = luz (3);
                auto* p = destino + 3 * x;
                p[0] = (juce::uint8) ((luz (2) * k + 127) / 255);
                p[1] = (juce::uint8) ((luz (1) * k + 127) / 255);
                p[2] = (juce::uint8) ((luz (0) * k + 127) / 255);
            }
        }

        const juce::int64 pixeles;
        const MinimoJpeg& minimo;
        int orientacion = 1, ancho = 0, alto = 0;
        bool tinta = false, invertida = false;
        juce::Image imagen;
        std::unique_ptr<juce::Image::BitmapData> bits;
        std::vector<JSAMPLE> tintas;
    };
}

int orientacionExif (const juce::uint8* datos, size_t tamano)
{
    // "Exif", two zeros, then a TIFF header: byte order, 42, and where the first folder of tags starts.
    if (tamano < 14 || std::memcmp (datos, "Exif\0\0", 6) != 0)
        return 1;

    const auto* tiff = datos + 6;
    const auto largo = tamano - 6;
    const auto motorola = tiff[0] == 'M' && tiff[1] == 'M';

    if (! motorola && ! (tiff[0] == 'I' && tiff[1] == 'I'))
        return 1;

    const auto carpeta = (size_t) leer (tiff + 4, 4, motorola);

    if (carpeta + 2 > largo)
        return 1;

    const auto entradas = (size_t) leer (tiff + carpeta, 2, motorola);

    for (size_t i = 0; i < entradas && carpeta + 2 + 12 * (i + 1) <= largo; ++i)
    {
        const auto* e = tiff + carpeta + 2 + 12 * i;

        // Tag 274, one value of type SHORT, held in the entry itself.
        if (leer (e, 2, motorola) == 0x0112 && leer (e + 2, 2, motorola) == 3)
        {
            const auto valor = (int) leer (e + 8, 2, motorola);
            return valor >= 1 && valor <= 8 ? valor : 1;
        }
    }

    return 1;
}

juce::Image enderezada (const juce::Image& imagen, int orientacion)
{
    if (orientacion <= 1 || orientacion > 8)
        return imagen;

    const auto w = imagen.getWidth(), h = imagen.getHeight();
    const auto girada = orientacion >= 5;
    juce::Image resultado (imagen.getFormat(), girada ? h : w, girada ? w : h, false);
    const juce::Image::BitmapData de (imagen, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData a (resultado, juce::Image::BitmapData::writeOnly);

    // Where each pixel of the upright picture comes from in the stored one.
    const auto origen = [&] (int x, int y) -> juce::Point<int>
    {
        switch (orientacion)
        {
            case 2:  return { w - 1 - x, y };
            case 3:  return { w - 1 - x, h - 1 - y };
            case 4:  return { x, h - 1 - y };
            case 5:  return { y, x };
            case 6:  return { y, h - 1 - x };
            case 7:  return { w - 1 - y, h - 1 - x };
            default: return { w - 1 - y, x };
        }
    };

    for (int y = 0; y < a.height; ++y)
    {
        for (int x = 0; x < a.width; ++x)
        {
            const auto o = origen (x, y);
            std::memcpy (a.getPixelPointer (x, y), de.getPixelPointer (o.x, o.y), (size_t) a.pixelStride);
        }
    }

    return resultado;
}

Jpeg jpeg (const void* datos, size_t tamano, juce::int64 pixeles, const MinimoJpeg& minimo)
{
    DestinoImagen destino (pixeles, minimo);
    jpeg_decompress_struct info {};

    if (! descomprimir (static_cast<const unsigned char*> (datos), tamano, destino, info))
        return {};

    destino.bits.reset();
    return { enderezada (destino.imagen, destino.orientacion), destino.ancho, destino.alto };
}

} // namespace foto
