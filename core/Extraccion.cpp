#include "Extraccion.h"
#include "Descriptor.h"
#include "Texto.h"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <fcntl.h>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace gestor
{

namespace
{
    // Deeper names than this are taken for a hostile archive: every level costs a folder.
    constexpr size_t profundidadMaxima = 64;
    constexpr size_t tamanoBloque = 256 * 1024;

    // The end of an archive's bytes as its reader sees them: right after the end-of-directory record.
    // The reader looks for that record only near the end, so a long archive comment or data appended
    // after the archive would hide it; both are left out of the view.
    constexpr juce::int64 colaMaxima = 128 * 1024;
    constexpr size_t largoFinDirectorio = 22;

    juce::int64 finDeZip (const char* cola, size_t n, juce::int64 inicioCola)
    {
        for (auto i = (juce::int64) n - (juce::int64) largoFinDirectorio; i >= 0; --i)
        {
            const auto* p = reinterpret_cast<const unsigned char*> (cola + i);

            if (p[0] == 'P' && p[1] == 'K' && p[2] == 5 && p[3] == 6
                && i + (juce::int64) largoFinDirectorio + (p[20] | (p[21] << 8)) <= (juce::int64) n)
                return inicioCola + i + (juce::int64) largoFinDirectorio;
        }

        return inicioCola + (juce::int64) n;
    }

    // The bytes of a file or a memory block, ending where finDeZip says.
    class Vista
    {
    public:
        Vista (const juce::File* archivo, const juce::MemoryBlock* d)
            : datos (d)
        {
            if (datos != nullptr)
            {
                tamano = (juce::int64) datos->getSize();
            }
            else
            {
                fd = Descriptor (::open (archivo->getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC));
                struct stat st {};
                tamano = fd.valido() && ::fstat (fd.fd, &st) == 0 && S_ISREG (st.st_mode) ? (juce::int64) st.st_size : -1;
            }

            if (tamano < 0)
                return;

            const auto inicioCola = juce::jmax ((juce::int64) 0, tamano - colaMaxima);
            const auto n = (size_t) (tamano - inicioCola);

            if (leer (inicioCola, bloque.data(), n) == (ssize_t) n)
                tamano = finDeZip (bloque.data(), n, inicioCola);
            else
                tamano = -1;
        }

        bool valida() const { return tamano >= 0; }

        static la_ssize_t alLeer (archive*, void* yo, const void** buffer)
        {
            auto& v = *static_cast<Vista*> (yo);
            const auto n = (size_t) juce::jmin ((juce::int64) v.bloque.size(), v.tamano - v.posicion);

            if (v.datos != nullptr)
            {
                *buffer = static_cast<const char*> (v.datos->getData()) + v.posicion;
                v.posicion += (juce::int64) n;
                return (la_ssize_t) n;
            }

            *buffer = v.bloque.data();
            const auto leidos = v.leer (v.posicion, v.bloque.data(), n);

            if (leidos > 0)
                v.posicion += leidos;

            return leidos;
        }

        static la_int64_t alSaltar (archive*, void* yo, la_int64_t bytes)
        {
            auto& v = *static_cast<Vista*> (yo);
            const auto salto = juce::jlimit ((juce::int64) 0, v.tamano - v.posicion, (juce::int64) bytes);
            v.posicion += salto;
            return salto;
        }

        static la_int64_t alBuscar (archive*, void* yo, la_int64_t desplazamiento, int desde)
        {
            auto& v = *static_cast<Vista*> (yo);
            const auto base = desde == SEEK_SET ? 0 : desde == SEEK_CUR ? v.posicion : v.tamano;
            const auto destino = base + (juce::int64) desplazamiento;

            if (destino < 0 || destino > v.tamano)
                return ARCHIVE_FATAL;

            v.posicion = destino;
            return destino;
        }

    private:
        ssize_t leer (juce::int64 desde, char* destino, size_t n) const
        {
            if (datos != nullptr)
            {
                std::memcpy (destino, static_cast<const char*> (datos->getData()) + desde, n);
                return (ssize_t) n;
            }

            size_t hechos = 0;

            while (hechos < n)
            {
                const auto r = ::pread (fd.fd, destino + hechos, n - hechos, (off_t) desde + (off_t) hechos);

                if (r < 0 && errno == EINTR)
                    continue;

                if (r <= 0)
                    return r < 0 ? -1 : (ssize_t) hechos;

                hechos += (size_t) r;
            }

            return (ssize_t) hechos;
        }

        const juce::MemoryBlock* datos;
        Descriptor fd;
        juce::int64 tamano = -1;
        juce::int64 posicion = 0;
        std::vector<char> bloque = std::vector<char> ((size_t) juce::jmax ((juce::int64) tamanoBloque, colaMaxima));
    };

    // An archive reader and the view of the bytes it reads, which must outlive it.
    struct Lector
    {
        std::unique_ptr<Vista> vista;
        std::unique_ptr<archive, int (*) (archive*)> lector { nullptr, archive_read_free };

        archive* get() const { return lector.get(); }
        bool operator== (std::nullptr_t) const { return lector == nullptr; }
    };

    // Where the archive's bytes are: a file, or memory. The reader gets them through callbacks, a
    // block at a time, so a file is never read whole however large it is.
    struct Origen
    {
        const juce::File* archivo;
        const juce::MemoryBlock* datos;
        juce::String nombre;

        juce::Result danado() const { return juce::Result::fail (juce::String::fromUTF8 ("Zip dañado: ") + nombre); }

        Lector abrir() const;
    };

    // A reader of the archive's central directory, so that sizes and CRCs are the declared ones.
    Lector Origen::abrir() const
    {
        Lector l;
        l.vista = std::make_unique<Vista> (archivo, datos);

        if (! l.vista->valida())
            return {};

        l.lector.reset (archive_read_new());
        auto* a = l.get();
        archive_read_support_format_zip_seekable (a);
        archive_read_set_read_callback (a, Vista::alLeer);
        archive_read_set_skip_callback (a, Vista::alSaltar);
        archive_read_set_seek_callback (a, Vista::alBuscar);
        archive_read_set_callback_data (a, l.vista.get());

        if (archive_read_open1 (a) != ARCHIVE_OK)
            return {};

        return l;
    }

    // The pieces of an entry name, separated by "/" or "\"; none for an absolute name, a broken
    // UTF-8 one, one with a ".." piece, or one nested absurdly deep.
    std::optional<std::vector<std::string>> piezasDe (const char* nombre)
    {
        if (nombre == nullptr || *nombre == '/' || *nombre == '\\' || utf8Roto (nombre))
            return std::nullopt;

        std::vector<std::string> piezas;
        std::string pieza;

        for (const char* c = nombre;; ++c)
        {
            if (*c == '/' || *c == '\\' || *c == 0)
            {
                if (pieza == "..")
                    return std::nullopt;

                if (! pieza.empty() && pieza != ".")
                    piezas.push_back (pieza);

                pieza.clear();

                if (*c == 0)
                    break;
            }
            else
            {
                pieza += *c;
            }
        }

        if (piezas.size() > profundidadMaxima)
            return std::nullopt;

        return piezas;
    }

    // The Finder's metadata beside an archive's content: the "__MACOSX" shadow tree and "._" files.
    bool esSombraMac (const std::vector<std::string>& piezas)
    {
        for (const auto& pieza : piezas)
            if (pieza == "__MACOSX")
                return true;

        return ! piezas.empty() && piezas.back().rfind ("._", 0) == 0;
    }

    juce::String texto (const std::vector<std::string>& piezas, size_t n)
    {
        juce::StringArray t;

        for (size_t i = 0; i < n; ++i)
            t.add (juce::String::fromUTF8 (piezas[i].c_str()));

        return t.joinIntoString ("/");
    }

    // Reads every entry's header: an archive without entries is damaged, one with an encrypted entry
    // is refused, and the bytes every entry declares must fit the free space of the folder's disk.
    juce::Result revisar (const Origen& origen, const juce::File& carpeta)
    {
        auto lector = origen.abrir();

        if (lector == nullptr)
            return origen.danado();

        juce::int64 total = 0;
        int entradas = 0;
        archive_entry* entrada = nullptr;
        int r = ARCHIVE_OK;

        while ((r = archive_read_next_header (lector.get(), &entrada)) == ARCHIVE_OK)
        {
            if (archive_entry_is_encrypted (entrada))
                return juce::Result::fail (juce::String::fromUTF8 ("El zip está cifrado: ") + origen.nombre);

            ++entradas;

            if (archive_entry_size_is_set (entrada))
                total += juce::jmax ((la_int64_t) 0, archive_entry_size (entrada));
        }

        if (r != ARCHIVE_EOF || entradas == 0)
            return origen.danado();

        struct statvfs disco {};

        if (::statvfs (carpeta.getParentDirectory().getFullPathName().toRawUTF8(), &disco) != 0
            || total > (juce::int64) disco.f_bavail * (juce::int64) disco.f_frsize - margenDisco)
            return juce::Result::fail ("Disco lleno: " + carpeta.getFullPathName());

        return juce::Result::ok();
    }

    class Extractor
    {
    public:
        Extractor (const Origen& o, const juce::File& c, const std::function<bool()>& s)
            : origen (o), carpeta (c), seguir (s), raiz (-1)
        {
        }

        juce::Result extraer()
        {
            auto lector = origen.abrir();

            if (lector == nullptr)
                return origen.danado();

            if (::mkdir (carpeta.getFullPathName().toRawUTF8(), S_IRWXU) != 0)
                return juce::Result::fail ("Failed to create directory: " + carpeta.getFullPathName());

            raiz = Descriptor (::open (carpeta.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));

            if (! raiz.valido())
                return juce::Result::fail ("Failed to create directory: " + carpeta.getFullPathName());

            archive_entry* entrada = nullptr;
            int r = ARCHIVE_OK;

            // A warning about an entry (sizes that disagree between its two headers, for one) is
            // taken for damage: the archive must say one thing about each entry.
            while ((r = archive_read_next_header (lector.get(), &entrada)) == ARCHIVE_OK)
            {
                if (seguir && ! seguir())
                    return juce::Result::fail ("cancelado");

                if (auto resultado = extraerEntrada (lector.get(), entrada); resultado.failed())
                    return resultado;
            }

            return r == ARCHIVE_EOF ? juce::Result::ok() : origen.danado();
        }

    private:
        juce::Result extraerEntrada (archive* lector, archive_entry* entrada)
        {
            const auto piezas = piezasDe (archive_entry_pathname (entrada));

            if (! piezas)
                return origen.danado();

            if (archive_entry_hardlink (entrada) != nullptr || archive_entry_filetype (entrada) == AE_IFLNK)
                return juce::Result::fail ("El zip trae un enlace: " + juce::String::fromUTF8 (archive_entry_pathname (entrada)));

            if (piezas->empty() || esSombraMac (*piezas))
                return juce::Result::ok();

            const auto modo = (mode_t) archive_entry_perm (entrada) & 0777;

            switch (archive_entry_filetype (entrada))
            {
                case AE_IFDIR:
                    return abrirCarpetas (*piezas, piezas->size(), modo).valido()
                               ? juce::Result::ok()
                               : juce::Result::fail ("Failed to create directory: " + rutaDe (*piezas, piezas->size()));

                case AE_IFREG:
                    return escribirArchivo (lector, entrada, *piezas, modo);

                default:
                    return origen.danado();
            }
        }

        juce::String rutaDe (const std::vector<std::string>& piezas, size_t n) const
        {
            return carpeta.getFullPathName() + "/" + texto (piezas, n);
        }

        // The folder of the first n pieces, each made when missing and opened without following a link.
        Descriptor abrirCarpetas (const std::vector<std::string>& piezas, size_t n, mode_t modo)
        {
            Descriptor actual (::dup (raiz.fd));

            for (size_t i = 0; i < n && actual.valido(); ++i)
            {
                const auto* nombre = piezas[i].c_str();

                if (::mkdirat (actual.fd, nombre, (i + 1 == n ? modo : 0755) | S_IRWXU) != 0 && errno != EEXIST)
                    return Descriptor (-1);

                actual = Descriptor (::openat (actual.fd, nombre, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            }

            return actual;
        }

        juce::Result escribirArchivo (archive* lector, archive_entry* entrada, const std::vector<std::string>& piezas, mode_t modo)
        {
            const auto ruta = rutaDe (piezas, piezas.size());
            const auto noSePuede = juce::Result::fail ("Failed to write to target file: " + ruta);
            const auto dentro = abrirCarpetas (piezas, piezas.size() - 1, 0755);

            if (! dentro.valido())
                return juce::Result::fail ("Failed to create directory: " + rutaDe (piezas, piezas.size() - 1));

            Descriptor salida (::openat (dentro.fd, piezas.back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                         modo | S_IRUSR | S_IWUSR));

            if (! salida.valido())
                return noSePuede;

            const auto declarado = archive_entry_size_is_set (entrada) ? (juce::int64) archive_entry_size (entrada) : (juce::int64) -1;
            juce::int64 escritos = 0;

            for (;;)
            {
                if (seguir && ! seguir())
                    return juce::Result::fail ("cancelado");

                const auto leidos = archive_read_data (lector, bloque.data(), bloque.size());

                if (leidos < 0)
                    return origen.danado();

                if (leidos == 0)
                    break;

                // An entry that inflates past what it declares is refused before it fills the disk.
                escritos += leidos;

                if (declarado >= 0 && escritos > declarado)
                    return origen.danado();

                if (! salida.escribir (bloque.data(), (size_t) leidos))
                    return noSePuede;
            }

            if (declarado >= 0 && escritos != declarado)
                return origen.danado();

            return salida.cerrar() ? juce::Result::ok() : noSePuede;
        }

        const Origen& origen;
        const juce::File& carpeta;
        const std::function<bool()>& seguir;
        Descriptor raiz;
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

    juce::Result extraerDe (const Origen& origen, const juce::File& carpeta, const std::function<bool()>& seguir)
    {
        const LocaleUtf8 locale;

        if (auto revisado = revisar (origen, carpeta); revisado.failed())
            return revisado;

        return Extractor (origen, carpeta, seguir).extraer();
    }
}

juce::Result extraerZip (const juce::File& archivo, const juce::File& carpeta, const std::function<bool()>& seguir)
{
    return extraerDe ({ &archivo, nullptr, archivo.getFileName() }, carpeta, seguir);
}

juce::Result extraerZip (const juce::MemoryBlock& datos, const juce::String& nombre, const juce::File& carpeta,
                         const std::function<bool()>& seguir)
{
    return extraerDe ({ nullptr, &datos, nombre }, carpeta, seguir);
}

} // namespace gestor
