#include "LectorZip.h"
#include <base/Descriptor.h>
#include <disco/Disco.h>

#include <archive.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace gestor
{

namespace
{
    // The reader is handed the archive's bytes in blocks of this size.
    constexpr size_t tamanoBloque = 256 * 1024;

    // How far from the end the end-of-directory record is looked for: the record with the longest
    // comment it can declare fits within it.
    constexpr size_t colaMaxima = 128 * 1024;
    static_assert (colaMaxima <= tamanoBloque, "the end of an archive is read as one block");

    // The end-of-central-directory record: a signature, fixed fields, then a comment whose length is
    // the record's last fixed field.
    namespace finDirectorio
    {
        constexpr unsigned char firma[] = { 'P', 'K', 5, 6 };
        constexpr size_t posicionLargoComentario = 20;
        constexpr size_t largoFijo = 22;
    }

    // Where the archive ends, given its last n bytes cola, which start at inicioCola: right after the
    // fixed fields of the last end-of-directory record whose comment fits in the bytes, or at their
    // end when there is no such record.
    juce::int64 finDeZip (const char* cola, size_t n, juce::int64 inicioCola)
    {
        for (auto i = (juce::int64) n - (juce::int64) finDirectorio::largoFijo; i >= 0; --i)
        {
            const auto* registro = cola + i;
            const auto largoComentario = juce::ByteOrder::littleEndianShort (registro + finDirectorio::posicionLargoComentario);

            if (std::memcmp (registro, finDirectorio::firma, sizeof (finDirectorio::firma)) == 0
                && i + (juce::int64) finDirectorio::largoFijo + largoComentario <= (juce::int64) n)
                return inicioCola + i + (juce::int64) finDirectorio::largoFijo;
        }

        return inicioCola + (juce::int64) n;
    }
}

// The bytes of an archive as the reader sees them, from the start to where finDeZip says, with the
// reader's position among them.
class VistaZip
{
public:
    virtual ~VistaZip() = default;

    // Finds where the reader's bytes end; false when the bytes cannot be read.
    bool acotar()
    {
        const auto tamano = tamanoTotal();

        if (tamano < 0)
            return false;

        const auto inicioCola = juce::jmax ((juce::int64) 0, tamano - (juce::int64) colaMaxima);
        const auto n = (size_t) (tamano - inicioCola);
        const char* cola = nullptr;

        if (leer (inicioCola, n, cola) != (ssize_t) n)
            return false;

        fin = finDeZip (cola, n, inicioCola);
        return true;
    }

    static la_ssize_t alLeer (archive*, void* yo, const void** buffer)
    {
        auto& v = *static_cast<VistaZip*> (yo);
        const auto n = (size_t) juce::jmin ((juce::int64) tamanoBloque, v.fin - v.posicion);
        const char* bytes = nullptr;
        const auto leidos = v.leer (v.posicion, n, bytes);
        *buffer = bytes;

        if (leidos > 0)
            v.posicion += leidos;

        return leidos;
    }

    static la_int64_t alSaltar (archive*, void* yo, la_int64_t bytes)
    {
        auto& v = *static_cast<VistaZip*> (yo);
        const auto salto = juce::jlimit ((juce::int64) 0, v.fin - v.posicion, (juce::int64) bytes);
        v.posicion += salto;
        return salto;
    }

    static la_int64_t alBuscar (archive*, void* yo, la_int64_t desplazamiento, int desde)
    {
        auto& v = *static_cast<VistaZip*> (yo);
        const auto base = desde == SEEK_SET ? 0 : desde == SEEK_CUR ? v.posicion : v.fin;
        const auto destino = base + (juce::int64) desplazamiento;

        if (destino < 0 || destino > v.fin)
            return ARCHIVE_FATAL;

        v.posicion = destino;
        return destino;
    }

private:
    // The size of all the bytes, or -1 when they cannot be read.
    virtual juce::int64 tamanoTotal() const = 0;

    // Points bytes at the n bytes from desde, n at most tamanoBloque and never past the end: how many
    // could be read, fewer only when the bytes end early, or -1 on a read error.
    virtual ssize_t leer (juce::int64 desde, size_t n, const char*& bytes) = 0;

    juce::int64 fin = -1;
    juce::int64 posicion = 0;
};

namespace
{
    // An archive in a file, read from one descriptor into a block of its own.
    class VistaDeArchivo final : public VistaZip
    {
    public:
        explicit VistaDeArchivo (const juce::File& archivo)
            : fd (abrirParaLeer (archivo))
        {
        }

    private:
        juce::int64 tamanoTotal() const override
        {
            struct stat st {};
            return fd.valido() && ::fstat (fd.fd, &st) == 0 && S_ISREG (st.st_mode) ? (juce::int64) st.st_size : -1;
        }

        ssize_t leer (juce::int64 desde, size_t n, const char*& bytes) override
        {
            bytes = bloque.data();
            return fd.leerEn ((off_t) desde, bloque.data(), n);
        }

        Descriptor fd;
        std::vector<char> bloque = std::vector<char> (tamanoBloque);
    };

    // An archive already in memory, handed to the reader where it lies.
    class VistaEnMemoria final : public VistaZip
    {
    public:
        explicit VistaEnMemoria (const juce::MemoryBlock& d)
            : datos (d)
        {
        }

    private:
        juce::int64 tamanoTotal() const override { return (juce::int64) datos.getSize(); }

        ssize_t leer (juce::int64 desde, size_t n, const char*& bytes) override
        {
            bytes = static_cast<const char*> (datos.getData()) + desde;
            return (ssize_t) n;
        }

        const juce::MemoryBlock& datos;
    };
}

LectorZip::LectorZip (const juce::File& archivo)
    : vista (std::make_unique<VistaDeArchivo> (archivo)),
      lector (nullptr, archive_read_free)
{
    abrir();
}

LectorZip::LectorZip (const juce::MemoryBlock& datos)
    : vista (std::make_unique<VistaEnMemoria> (datos)),
      lector (nullptr, archive_read_free)
{
    abrir();
}

LectorZip::LectorZip (LectorZip&&) noexcept = default;
LectorZip::~LectorZip() = default;

void LectorZip::abrir()
{
    if (! vista->acotar())
        return;

    lector.reset (archive_read_new());
    auto* a = lector.get();
    archive_read_support_format_zip_seekable (a);
    archive_read_set_read_callback (a, VistaZip::alLeer);
    archive_read_set_skip_callback (a, VistaZip::alSaltar);
    archive_read_set_seek_callback (a, VistaZip::alBuscar);
    archive_read_set_callback_data (a, vista.get());

    if (archive_read_open1 (a) != ARCHIVE_OK)
        lector.reset();
}

} // namespace gestor
