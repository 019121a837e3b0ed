/*
 * Stores the outcome of decoding a picture file in a second file: a header followed by raw pixel
 * lines, or a header alone when decoding failed. Both outcomes share one path, so writing either
 * replaces the other. The writers stamp the header with the source's current size and time; the
 * readers rebuild the header they expect and compare it byte by byte, so a changed source no
 * longer matches. A matching picture is mapped into an image that owns the mapping.
 */
#include "FotoGuardada.h"
#include <disco/Disco.h>
#include <disco/Lugares.h>
#include <disco/Nombres.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace foto
{

namespace
{
    // The pixels start on a page of their own, so that the file maps as it is.
    constexpr size_t tamanoCabecera = 4096;
    // Fifteen characters and the closing zero fill the 16 bytes exactly, as the memcpy into the
    // header needs.
    constexpr char firma[16] = "QUORVEL-TARJETA";
    // Part of the comparison: raising it makes the files already kept stop matching, which a
    // change of layout requires.
    constexpr juce::uint32 version = 1;

    // Written to disk as it lies in memory. The sizes add up to 16 + 6 × 4 + 2 × 8 = 56, and
    // reservado puts the 64-bit fields at offset 40, a multiple of 8, so no padding with undefined
    // bytes enters the comparison.
    struct Cabecera
    {
        char firma[16];
        juce::uint32 version, ancho, alto, formato, bytesPorLinea, reservado;
        juce::int64 tamanoOrigen, fechaOrigen;
    };

    static_assert (sizeof (Cabecera) == 56, "a header without padding compares byte by byte");

    // Zero marks a format that is not kept; guardarFoto refuses it.
    int bytesPorPixel (juce::Image::PixelFormat formato)
    {
        return formato == juce::Image::RGB ? 3 : formato == juce::Image::ARGB ? 4 : 0;
    }

    // As JUCE lays out the lines of its own images.
    int bytesPorLinea (juce::Image::PixelFormat formato, int ancho)
    {
        // Rounded up to a multiple of 4: an RGB line of 5 pixels takes 15 bytes and is stored in
        // 16.
        return (bytesPorPixel (formato) * juce::jmax (1, ancho) + 3) & ~3;
    }

    Cabecera cabeceraDe (const juce::File& archivo, juce::Image::PixelFormat formato, int ancho, int alto)
    {
        Cabecera c {};
        std::memcpy (c.firma, firma, sizeof (firma));
        c.version = version;
        c.ancho = (juce::uint32) ancho;
        c.alto = (juce::uint32) alto;
        c.formato = (juce::uint32) formato;
        c.bytesPorLinea = (juce::uint32) bytesPorLinea (formato, ancho);
        c.tamanoOrigen = archivo.getSize();
        c.fechaOrigen = archivo.getLastModificationTime().toMilliseconds();
        return c;
    }

    // An image whose pixels are a private mapping of a kept picture's file: reading costs memory only
    // for the pages read, and drawing into it never reaches the file.
    class PixelesMapeados : public juce::ImagePixelData
    {
    public:
        // Takes ownership of the mapping; tamano is the length of the whole of it, header
        // included, because munmap needs the same range that was mapped.
        PixelesMapeados (void* base, size_t tamano, juce::Image::PixelFormat formato, int ancho, int alto)
            : juce::ImagePixelData (formato, ancho, alto), mapa (base), bytes (tamano),
              pixelStride (bytesPorPixel (formato)), lineStride (bytesPorLinea (formato, ancho))
        {
        }

        ~PixelesMapeados() override { ::munmap (mapa, bytes); }

        std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
        {
            sendDataChangeMessage();
            return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
        }

        void initialiseBitmapData (juce::Image::BitmapData& bits, int x, int y, juce::Image::BitmapData::ReadWriteMode modo) override
        {
            // In an RGB image 5 pixels wide, pixel (2, 3) lies 2 × 3 + 3 × 16 = 54 bytes into the
            // pixels, so 4150 into the mapping.
            const auto desplazamiento = (size_t) x * (size_t) pixelStride + (size_t) y * (size_t) lineStride;
            bits.data = static_cast<juce::uint8*> (mapa) + tamanoCabecera + desplazamiento;
            bits.size = (size_t) height * (size_t) lineStride - desplazamiento;
            bits.pixelFormat = pixelFormat;
            bits.lineStride = lineStride;
            bits.pixelStride = pixelStride;

            if (modo != juce::Image::BitmapData::readOnly)
                sendDataChangeMessage();
        }

        juce::ImagePixelData::Ptr clone() override
        {
            // The copy lives in ordinary memory, independent of the mapping. One memcpy is enough
            // only while bytesPorLinea agrees with the line stride of JUCE's software images.
            juce::Image copia (pixelFormat, width, height, false);
            const juce::Image::BitmapData de (juce::Image (*this), juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData a (copia, juce::Image::BitmapData::writeOnly);
            std::memcpy (a.data, de.data, (size_t) lineStride * (size_t) height);
            return copia.getPixelData();
        }

        std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

    private:
        void* mapa;
        size_t bytes;
        const int pixelStride, lineStride;

        JUCE_DECLARE_NON_COPYABLE (PixelesMapeados)
    };

    // The kept file of a picture, open for reading, and its size when it is a regular file.
    struct ArchivoGuardado
    {
        // The size stays 0 for a file that is missing or not regular, which makes leerCabecera
        // return false without touching the descriptor.
        explicit ArchivoGuardado (const juce::File& guardada)
            : abierto (gestor::abrirParaLeer (guardada))
        {
            struct stat st {};

            if (abierto.valido() && ::fstat (abierto.fd, &st) == 0 && S_ISREG (st.st_mode))
                tamano = (size_t) st.st_size;
        }

        bool leerCabecera (Cabecera& cabecera) const
        {
            return tamano >= sizeof (cabecera) && ::pread (abierto.fd, &cabecera, sizeof (cabecera), 0) == (ssize_t) sizeof (cabecera);
        }

        const gestor::Descriptor abierto;
        size_t tamano = 0;

        JUCE_DECLARE_NON_COPYABLE (ArchivoGuardado)
    };

    bool escribir (const juce::File& archivo, const juce::MemoryBlock& contenido)
    {
        const auto destino = fotoGuardadaDe (archivo);
        destino.getParentDirectory().createDirectory();
        return gestor::reemplazarArchivo (destino, contenido, 0644).wasOk();
    }
}

// Only the file name counts: sources of the same name in different folders share one kept file.
juce::File fotoGuardadaDe (const juce::File& archivo)
{
    return gestor::hijo (gestor::carpetaFotosDeTarjetas(), archivo.getFileName());
}

bool guardarFoto (const juce::Image& imagen, const juce::File& archivo)
{
    if (bytesPorPixel (imagen.getFormat()) == 0)
        return false;

    const auto cabecera = cabeceraDe (archivo, imagen.getFormat(), imagen.getWidth(), imagen.getHeight());
    // Zero-filled, so the rest of the header page and the ends of the lines have defined content.
    // An RGB image of 5 × 4 takes 4096 + 16 × 4 = 4160 bytes.
    juce::MemoryBlock contenido (tamanoCabecera + (size_t) cabecera.bytesPorLinea * cabecera.alto, true);
    std::memcpy (contenido.getData(), &cabecera, sizeof (cabecera));
    const juce::Image::BitmapData bits (imagen, juce::Image::BitmapData::readOnly);

    // Copied line by line because the image's own stride may differ from the stored one.
    for (int y = 0; y < bits.height; ++y)
        std::memcpy (static_cast<char*> (contenido.getData()) + tamanoCabecera + (size_t) y * cabecera.bytesPorLinea,
                     bits.getLinePointer (y), (size_t) (bits.width * bits.pixelStride));

    return escribir (archivo, contenido);
}

bool guardarFallo (const juce::File& archivo)
{
    // A failure is these 56 bytes alone, with no pixel page; its format keeps fotoGuardada from
    // taking it for a picture.
    const auto cabecera = cabeceraDe (archivo, juce::Image::UnknownFormat, 0, 0);
    return escribir (archivo, juce::MemoryBlock (&cabecera, sizeof (cabecera)));
}

bool falloGuardado (const juce::File& archivo)
{
    const ArchivoGuardado guardado (fotoGuardadaDe (archivo));
    Cabecera leida {};
    const auto esperada = cabeceraDe (archivo, juce::Image::UnknownFormat, 0, 0);
    return guardado.leerCabecera (leida) && std::memcmp (&leida, &esperada, sizeof (leida)) == 0;
}

bool falloRecordado (const juce::File& archivo)
{
    const ArchivoGuardado guardado (fotoGuardadaDe (archivo));
    Cabecera leida {};
    auto esperada = cabeceraDe (archivo, juce::Image::UnknownFormat, 0, 0);

    if (! guardado.leerCabecera (leida))
        return false;

    // Taking the source's size and time from the file itself leaves them out of the comparison, so
    // a failure of an earlier version counts too, while a kept picture still differs by its
    // format.
    esperada.tamanoOrigen = leida.tamanoOrigen;
    esperada.fechaOrigen = leida.fechaOrigen;
    return std::memcmp (&leida, &esperada, sizeof (leida)) == 0;
}

juce::Image fotoGuardada (const juce::File& archivo)
{
    const ArchivoGuardado guardado (fotoGuardadaDe (archivo));
    Cabecera leida {};
    // The format comes from disk and is checked before the cast; RGB merely stands in when the
    // header is no use, and legible then rejects the file.
    const auto legible = guardado.leerCabecera (leida) && (leida.formato == juce::Image::RGB || leida.formato == juce::Image::ARGB);
    const auto formato = legible ? (juce::Image::PixelFormat) leida.formato : juce::Image::RGB;
    const auto esperada = cabeceraDe (archivo, formato, (int) leida.ancho, (int) leida.alto);

    // The expected header borrows the width and height just read, so the comparison cannot vouch
    // for them; the range and the exact file length do. Touching mapped pages beyond the end of a
    // shorter file would kill the process with SIGBUS.
    const auto valida = legible && std::memcmp (&leida, &esperada, sizeof (leida)) == 0 && leida.ancho > 0 && leida.alto > 0 && leida.ancho <= 65536 && leida.alto <= 65536
                     && guardado.tamano == tamanoCabecera + (size_t) leida.bytesPorLinea * leida.alto;

    // A private mapping may be writable although the file is open only for reading, and it stays
    // valid after the descriptor is closed.
    void* mapa = valida ? ::mmap (nullptr, guardado.tamano, PROT_READ | PROT_WRITE, MAP_PRIVATE, guardado.abierto.fd, 0) : MAP_FAILED;

    if (mapa == MAP_FAILED)
        return {};

    // The image counts references to the pixels; the last one to go unmaps the file.
    return juce::Image (new PixelesMapeados (mapa, guardado.tamano, formato, (int) leida.ancho, (int) leida.alto));
}

} // namespace foto
