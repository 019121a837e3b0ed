#include "Extraccion.h"
#include <base/Descriptor.h>
#include <base/Resultado.h>
#include <disco/Carpeta.h>
#include <zip/LectorZip.h>
#include <zip/NombresDeEntrada.h>

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <clocale>
#include <locale.h>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace gestor
{

namespace
{
    // The bytes of an entry are written a block of this size at a time.
    constexpr size_t tamanoBloque = 256 * 1024;

    // The archive to unpack, which is read twice: its headers first, then its entries.
    struct Fuente
    {
        std::function<LectorZip()> abrir;
        juce::String nombre;

        Resultado danado() const { return Resultado::fallo (juce::String::fromUTF8 ("Zip dañado: ") + nombre); }
    };

    // Deflate64, which 7-Zip writes when asked and Windows for large files, is a method libarchive
    // cannot inflate; it names an entry's method in the format's name while the entry is read.
    bool usaDeflate64 (archive* lector)
    {
        const auto* formato = archive_format_name (lector);
        return formato != nullptr && juce::String (formato).endsWith ("(deflation-64-bit)");
    }

    juce::String texto (const std::vector<std::string>& piezas, size_t n)
    {
        juce::StringArray t;

        for (size_t i = 0; i < n; ++i)
            t.add (juce::String::fromUTF8 (piezas[i].c_str()));

        return t.joinIntoString ("/");
    }

    // Reads every entry's header: an archive without entries is damaged, one with an encrypted entry
    // or one packed in a method that cannot be read is refused, and the bytes every entry declares
    // must fit the free space of the folder's disk.
    Resultado revisar (const Fuente& fuente, const juce::File& carpeta)
    {
        const auto lector = fuente.abrir();

        if (lector.get() == nullptr)
            return fuente.danado();

        juce::int64 total = 0;
        int entradas = 0;
        archive_entry* entrada = nullptr;
        int r = ARCHIVE_OK;

        while ((r = archive_read_next_header (lector.get(), &entrada)) == ARCHIVE_OK)
        {
            if (archive_entry_is_encrypted (entrada))
                return Resultado::fallo (juce::String::fromUTF8 ("El zip está cifrado: ") + fuente.nombre);

            if (usaDeflate64 (lector.get()))
                return Resultado::fallo (juce::String::fromUTF8 ("El zip usa un método de compresión que no se puede leer (Deflate64): ")
                                           + fuente.nombre);

            ++entradas;

            if (archive_entry_size_is_set (entrada))
                total += juce::jmax ((la_int64_t) 0, archive_entry_size (entrada));
        }

        if (r != ARCHIVE_EOF || entradas == 0)
            return fuente.danado();

        struct statvfs disco {};

        if (::statvfs (carpeta.getParentDirectory().getFullPathName().toRawUTF8(), &disco) != 0
            || total > (juce::int64) disco.f_bavail * (juce::int64) disco.f_frsize - margenDisco)
            return discoLleno (carpeta);

        return Resultado::ok();
    }

    class Extractor
    {
    public:
        Extractor (const Fuente& o, const juce::File& c, const Corte& k)
            : fuente (o), carpeta (c), corte (k)
        {
        }

        Resultado extraer()
        {
            const auto lector = fuente.abrir();

            if (lector.get() == nullptr)
                return fuente.danado();

            const Carpeta donde (carpeta.getParentDirectory(), Carpeta::SiEsEnlace::seguir);
            const auto* nombre = carpeta.getFileName().toRawUTF8();

            if (! donde.abierta() || ! donde.crearCarpeta (nombre, S_IRWXU))
                return noSeCrea (carpeta.getFullPathName());

            raiz.emplace (donde.abrirCarpeta (nombre));

            if (! raiz->abierta())
                return noSeCrea (carpeta.getFullPathName());

            archive_entry* entrada = nullptr;
            int r = ARCHIVE_OK;

            // A warning about an entry (sizes that disagree between its two headers, for one) is
            // taken for damage: the archive must say one thing about each entry.
            while ((r = archive_read_next_header (lector.get(), &entrada)) == ARCHIVE_OK)
            {
                if (corte.cortado())
                    return cancelado();

                if (auto resultado = extraerEntrada (lector.get(), entrada); resultado.failed())
                    return resultado;
            }

            return r == ARCHIVE_EOF ? Resultado::ok() : fuente.danado();
        }

    private:
        static Resultado noSeCrea (const juce::String& ruta) { return Resultado::fallo ("No se puede crear " + ruta); }

        Resultado extraerEntrada (archive* lector, archive_entry* entrada)
        {
            const auto nombre = nombreDeEntrada (archive_entry_pathname (entrada));
            const auto piezas = nombre ? piezasDeEntrada (nombre->c_str()) : std::nullopt;

            if (! piezas)
                return fuente.danado();

            if (archive_entry_hardlink (entrada) != nullptr || archive_entry_filetype (entrada) == AE_IFLNK)
                return Resultado::fallo ("El zip trae un enlace: " + juce::String::fromUTF8 (nombre->c_str()));

            if (piezas->empty() || esDelFinder (texto (*piezas, piezas->size())))
                return Resultado::ok();

            const auto modo = (mode_t) archive_entry_perm (entrada) & 0777;

            switch (archive_entry_filetype (entrada))
            {
                case AE_IFDIR:
                    return abrirCarpetas (*piezas, piezas->size(), modo).abierta()
                               ? Resultado::ok()
                               : noSeCrea (rutaDe (*piezas, piezas->size()));

                case AE_IFREG:
                    return escribirArchivo (lector, entrada, *piezas, modo);

                default:
                    return fuente.danado();
            }
        }

        juce::String rutaDe (const std::vector<std::string>& piezas, size_t n) const
        {
            return carpeta.getFullPathName() + "/" + texto (piezas, n);
        }

        // The folder of the first n pieces, each made when missing (one an earlier entry made stays)
        // and opened without following a link: anything but a folder there leaves it closed.
        Carpeta abrirCarpetas (const std::vector<std::string>& piezas, size_t n, mode_t modo) const
        {
            auto actual = raiz->abrirCarpeta (".");

            for (size_t i = 0; i < n && actual.abierta(); ++i)
            {
                const auto* nombre = piezas[i].c_str();
                actual.crearCarpeta (nombre, (i + 1 == n ? modo : 0755) | S_IRWXU);
                actual = actual.abrirCarpeta (nombre);
            }

            return actual;
        }

        Resultado escribirArchivo (archive* lector, archive_entry* entrada, const std::vector<std::string>& piezas, mode_t modo)
        {
            const auto ruta = rutaDe (piezas, piezas.size());
            const auto noSePuede = Resultado::fallo ("No se puede escribir " + ruta);
            const auto dentro = abrirCarpetas (piezas, piezas.size() - 1, 0755);

            if (! dentro.abierta())
                return noSeCrea (rutaDe (piezas, piezas.size() - 1));

            auto salida = dentro.crearArchivo (piezas.back().c_str(), modo | S_IRUSR | S_IWUSR);

            if (! salida.valido())
                return noSePuede;

            const auto declarado = archive_entry_size_is_set (entrada) ? (juce::int64) archive_entry_size (entrada) : (juce::int64) -1;
            juce::int64 escritos = 0;

            for (;;)
            {
                if (corte.cortado())
                    return cancelado();

                const auto leidos = archive_read_data (lector, bloque.data(), bloque.size());

                if (leidos < 0)
                    return fuente.danado();

                if (leidos == 0)
                    break;

                // An entry that inflates past what it declares is refused before it fills the disk.
                escritos += leidos;

                if (declarado >= 0 && escritos > declarado)
                    return fuente.danado();

                if (! salida.escribir (bloque.data(), (size_t) leidos))
                    return noSePuede;
            }

            if (declarado >= 0 && escritos != declarado)
                return fuente.danado();

            return salida.cerrar() ? Resultado::ok() : noSePuede;
        }

        const Fuente& fuente;
        const juce::File& carpeta;
        const Corte& corte;
        std::optional<Carpeta> raiz;
        std::vector<char> bloque = std::vector<char> (tamanoBloque);
    };

    // Entry names flagged as UTF-8 are converted to the locale's character set, and a locale that is
    // not UTF-8 (LANG=C, or one that is not installed) cannot hold them: the reader then warns, which
    // is taken for damage. The extracting thread reads in a UTF-8 locale of its own meanwhile.
    class LocaleUtf8
    {
    public:
        LocaleUtf8()
            : propio (::newlocale (LC_CTYPE_MASK, "C.UTF-8", locale_t {})),
              anterior (propio != locale_t {} ? ::uselocale (propio) : locale_t {})
        {
        }

        ~LocaleUtf8()
        {
            if (propio != locale_t {})
            {
                ::uselocale (anterior);
                ::freelocale (propio);
            }
        }

    private:
        locale_t propio;
        locale_t anterior;

        JUCE_DECLARE_NON_COPYABLE (LocaleUtf8)
    };

    Resultado extraerDe (const Fuente& fuente, const juce::File& carpeta, const Corte& corte)
    {
        const LocaleUtf8 locale;

        if (auto revisado = revisar (fuente, carpeta); revisado.failed())
            return revisado;

        return Extractor (fuente, carpeta, corte).extraer();
    }
}

Resultado extraerZip (const juce::File& archivo, const juce::File& carpeta, const Corte& corte)
{
    return extraerZip (archivo, archivo.getFileName(), carpeta, corte);
}

Resultado extraerZip (const juce::File& archivo, const juce::String& nombre, const juce::File& carpeta, const Corte& corte)
{
    return extraerDe ({ [&archivo] { return LectorZip (archivo); }, nombre }, carpeta, corte);
}

Resultado extraerZip (const juce::MemoryBlock& datos, const juce::String& nombre, const juce::File& carpeta, const Corte& corte)
{
    return extraerDe ({ [&datos] { return LectorZip (datos); }, nombre }, carpeta, corte);
}

} // namespace gestor
