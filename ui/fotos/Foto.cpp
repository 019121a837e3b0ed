#include "Foto.h"
#include <disco/Disco.h>
#include <fotos/FotoGif.h>
#include <fotos/FotoGuardada.h>
#include <fotos/FotoJpeg.h>
#include <fotos/FotoPng.h>
#include <fotos/FotoReduccion.h>
#include <imagenes/Imagenes.h>

namespace foto
{

namespace
{
    bool empiezaPor (const void* datos, size_t tamano, const char* firma, size_t largo)
    {
        return tamano >= largo && std::memcmp (datos, firma, largo) == 0;
    }

    struct Decodificada
    {
        juce::Image imagen;
        int ancho = 0, alto = 0;   // as the picture declares itself, before any decoding scale
    };

    Decodificada conSuTamano (juce::Image imagen)
    {
        return { imagen, imagen.getWidth(), imagen.getHeight() };
    }

    Decodificada decodificarPara (const void* datos, size_t tamano, bool reducir)
    {
        if (empiezaPor (datos, tamano, "\x89PNG", 4))
            return conSuTamano (png (datos, tamano, pixelesMaximos));

        if (empiezaPor (datos, tamano, "\xFF\xD8", 2))
        {
            // reducir: decode at the smallest of the decoder's scales that still covers the size the
            // card keeps.
            const auto j = jpeg (datos, tamano, pixelesMaximos, [reducir] (int ancho, int alto)
            {
                const auto m = reducir ? medidaGuardada (ancho, alto) : Medida { ancho, alto, alto };
                return juce::Point<int> (m.ancho, m.alto);
            });

            return { j.imagen, j.ancho, j.alto };
        }

        if (empiezaPor (datos, tamano, "GIF8", 4))
            return conSuTamano (gif (datos, tamano, pixelesMaximos));

        return {};
    }

    // A picture whose every pixel is opaque is kept without its alpha channel: a quarter less memory.
    juce::Image sinAlfaInutil (const juce::Image& imagen)
    {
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

Medida medidaGuardada (int ancho, int alto)
{
    if (ancho <= 0 || alto <= 0)
        return {};

    const auto cubrir = juce::jmax ((double) (medida::anchoMaximoColumna * escalaMaxima) / ancho, (double) (medida::altoFoto * escalaMaxima) / alto);
    const auto escala = juce::jmin (1.0, cubrir);
    const auto a = juce::jmax (1, juce::roundToInt (ancho * escala));
    const auto h = juce::jmax (1, juce::roundToInt (alto * escala));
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

    const auto m = medidaGuardada (d.ancho, d.alto);
    return sinAlfaInutil (reducida (d.imagen, m.ancho, m.alto, m.filas));
}

juce::Image paraTarjeta (const juce::File& archivo)
{
    if (! archivo.existsAsFile() || archivo.getSize() > gestor::tamanoMaximoImagen)
        return {};

    if (auto guardada = fotoGuardada (archivo); guardada.isValid())
        return guardada;

    juce::MemoryBlock datos;

    if (falloGuardado (archivo) || ! archivo.loadFileAsData (datos))
        return {};

    auto imagen = paraTarjeta (datos.getData(), datos.getSize());

    if (! imagen.isValid())
    {
        // A decoding cut short because the thread is stopping says nothing about the picture. One
        // that does not decode may have been damaged on its way to the disk: the first time, it goes
        // from the cache, so that the next check fetches it again; fetched again, its failure stands.
        if (! juce::Thread::currentThreadShouldExit())
        {
            const auto yaFallo = falloRecordado (archivo);
            guardarFallo (archivo);

            if (! yaFallo)
                gestor::borrarArbol (archivo);
        }

        return {};
    }

    // Once kept on disk, the picture is used from there: its pages are then memory only while painted.
    if (guardarFoto (imagen, archivo))
        if (auto guardada = fotoGuardada (archivo); guardada.isValid())
            return guardada;

    return imagen;
}

Preparada preparada (const juce::File& archivo)
{
    if (! archivo.existsAsFile() || archivo.getSize() > gestor::tamanoMaximoImagen)
        return {};

    if (auto guardada = fotoGuardada (archivo); guardada.isValid())
        return { Estado::lista, guardada };

    return { falloGuardado (archivo) ? Estado::fallida : Estado::pendiente, {} };
}

} // namespace foto
