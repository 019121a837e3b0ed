/*
 * Builds zip archives in memory with libarchive and can then falsify what an entry declares about
 * itself. Lists of Entrada, made by hand or by the small helpers, go through crear, which returns
 * the finished bytes; guardar puts such bytes on disk. The two functions that alter a declared
 * size or CRC work on a finished archive, locating its records by signature and patching a copy,
 * so the entry's data stays as it was and only the declaration disagrees with it.
 */
#include "Zips.h"

#include <archive.h>
#include <archive_entry.h>

namespace zips
{

namespace
{
    // libarchive's write callback: salida is the stream that crear hands to archive_write_open.
    // Returning n tells libarchive that the whole block was taken.
    la_ssize_t escribir (archive*, void* salida, const void* datos, size_t n)
    {
        static_cast<juce::MemoryOutputStream*> (salida)->write (datos, n);
        return (la_ssize_t) n;
    }

    // The offset of the i-th record with this signature ("PK" followed by two bytes).
    size_t registro (const juce::MemoryBlock& zip, juce::uint8 tipo1, juce::uint8 tipo2, int i)
    {
        // Counts from 0 in file order. visto++ comes last in the condition, so it advances only on
        // a full signature match. The 16-byte margin keeps the four compared bytes inside the
        // block, and a result equal to the zip's size means there was no such record.
        const auto* b = static_cast<const juce::uint8*> (zip.getData());
        int visto = 0;

        for (size_t p = 0; p + 16 <= zip.getSize(); ++p)
            if (b[p] == 0x50 && b[p + 1] == 0x4b && b[p + 2] == tipo1 && b[p + 3] == tipo2 && visto++ == i)
                return p;

        return zip.getSize();
    }

    // Reads a little-endian integer of at most 4 bytes, as zip stores them: 50 4b 07 08 gives
    // 0x08074b50. Bytes past the end count as zero. The cast to uint8 keeps a negative char from
    // spreading its sign over the higher bits.
    juce::uint32 leer (const juce::MemoryBlock& zip, size_t p, size_t bytes)
    {
        juce::uint32 v = 0;

        for (size_t k = 0; k < bytes && p + k < zip.getSize(); ++k)
            v |= (juce::uint32) (juce::uint8) zip[p + k] << (8 * k);

        return v;
    }

    // The reverse of leer, with 4 bytes always: 0x01020304 is stored as 04 03 02 01. Bytes that
    // would fall past the end are dropped, so the block never grows.
    void ponerEntero (juce::MemoryBlock& zip, size_t p, juce::uint32 valor)
    {
        for (size_t k = 0; k < 4 && p + k < zip.getSize(); ++k)
            zip[p + k] = (char) (valor >> (8 * k));
    }

    // Where entry i declares a field of itself: its central directory record, its local header (which
    // may leave it at zero when a data descriptor follows the data) and its data descriptor. All
    // that declare it are changed alike.
    struct Campo { size_t enCentral, enLocal, enDescriptor; };

    juce::MemoryBlock conCampo (const juce::MemoryBlock& zip, int i, Campo campo, juce::uint32 valor)
    {
        auto copia = zip;
        const auto central = registro (zip, 1, 2, i);
        // Offset 42 of a central record holds the position of the entry's local header. Lookups
        // read the untouched zip and only copia is written, so a changed field cannot mislead a
        // later step.
        const auto local = (size_t) leer (zip, central + 42, 4);
        ponerEntero (copia, central + campo.enCentral, valor);

        // Bit 3 of the flags, at offset 6 of the local header, says that a data descriptor follows
        // the data.
        const auto conDescriptor = (leer (zip, local + 6, 2) & 8) != 0;

        // With a descriptor, a zero in the local header means the value is given later, so it is
        // left at zero; a value that is really there is changed like the others.
        if (! conDescriptor || leer (zip, local + campo.enLocal, 4) != 0)
            ponerEntero (copia, local + campo.enLocal, valor);

        if (! conDescriptor)
            return copia;

        // The descriptor comes after the 30 fixed bytes, the name, the extra field and the
        // compressed data. With a header at 0, a 5-byte name, no extra field and 10 compressed
        // bytes, it is at 45. The compressed size comes from the central record because the local
        // one may be zero.
        auto descriptor = local + 30 + leer (zip, local + 26, 2) + leer (zip, local + 28, 2) + leer (zip, central + 20, 4);

        // The descriptor's signature is optional in the format; enDescriptor counts from the field
        // after it.
        if (leer (zip, descriptor, 4) == 0x08074b50)
            descriptor += 4;

        ponerEntero (copia, descriptor + campo.enDescriptor, valor);
        return copia;
    }
}

Entrada archivo (const juce::String& nombre, const juce::String& contenido, int modo)
{
    return { nombre, juce::MemoryBlock (contenido.toRawUTF8(), contenido.getNumBytesAsUTF8()), modo, Entrada::Tipo::archivo, {} };
}

Entrada carpeta (const juce::String& nombre, int modo)
{
    return { nombre, {}, modo, Entrada::Tipo::carpeta, {} };
}

Entrada enlace (const juce::String& nombre, const juce::String& destino)
{
    return { nombre, {}, 0777, Entrada::Tipo::enlace, destino };
}

juce::MemoryBlock bibliotecaMinima()
{
    // The file is read on the first call only; later calls copy the block kept here.
    static const auto datos = []
    {
        juce::MemoryBlock leidos;
        juce::File (QUORVEL_BIBLIOTECA_MINIMA).loadFileAsData (leidos);
        return leidos;
    }();

    return datos;
}

std::vector<Entrada> bundle (const juce::String& nombre, const juce::String& version, const juce::String& prefijo)
{
    // With nombre "Raz" and prefijo "a/", the library becomes
    // a/Raz.vst3/Contents/x86_64-linux/Raz.so. No folder entries are made: the folders exist only
    // as parts of the paths.
    const auto raiz = prefijo + nombre + ".vst3/Contents/";
    return {
        { raiz + "x86_64-linux/" + nombre + ".so", bibliotecaMinima(), 0755, Entrada::Tipo::archivo, {} },
        archivo (raiz + "Resources/moduleinfo.json",
                 "{\n  \"Name\": \"" + nombre + "\",\n  \"Version\": \"" + version + "\",\n  \"Classes\": []\n}\n"),
        archivo (raiz + "Info.plist",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                 "  <key>CFBundleName</key>\n  <string>" + nombre + "</string>\n"
                 "  <key>CFBundleShortVersionString</key>\n  <string>" + version + "</string>\n</dict>\n</plist>\n"),
    };
}

juce::MemoryBlock crear (const std::vector<Entrada>& entradas, bool comprimir)
{
    // Declared before zip so that it is destroyed after it: freeing the archive may still write to
    // the stream.
    juce::MemoryOutputStream salida;
    std::unique_ptr<archive, int (*) (archive*)> zip (archive_write_new(), archive_write_free);
    archive_write_set_format_zip (zip.get());

    // Without this libarchive pads the last block, leaving extra bytes after the zip's end record.
    archive_write_set_bytes_in_last_block (zip.get(), 1);

    if (! comprimir)
        archive_write_zip_set_compression_store (zip.get());

    archive_write_open (zip.get(), &salida, nullptr, escribir, nullptr);

    for (const auto& e : entradas)
    {
        std::unique_ptr<archive_entry, void (*) (archive_entry*)> cabecera (archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname (cabecera.get(), e.nombre.toRawUTF8());
        // A fixed time keeps the moment of building out of the archive's bytes.
        archive_entry_set_mtime (cabecera.get(), 1700000000, 0);

        switch (e.tipo)
        {
            case Entrada::Tipo::archivo:
                archive_entry_set_filetype (cabecera.get(), AE_IFREG);
                archive_entry_set_size (cabecera.get(), (la_int64_t) e.contenido.getSize());
                break;
            case Entrada::Tipo::carpeta:
                archive_entry_set_filetype (cabecera.get(), AE_IFDIR);
                break;
            case Entrada::Tipo::enlace:
                archive_entry_set_filetype (cabecera.get(), AE_IFLNK);
                archive_entry_set_symlink (cabecera.get(), e.destino.toRawUTF8());
                break;
        }

        // Sets the permission bits only; the file type chosen in the switch stays.
        archive_entry_set_perm (cabecera.get(), (mode_t) e.modo);
        archive_write_header (zip.get(), cabecera.get());

        // Folders and empty files have no data to write, and a link's target already went with its
        // header.
        if (e.contenido.getSize() > 0)
            archive_write_data (zip.get(), e.contenido.getData(), e.contenido.getSize());
    }

    // Closing writes the central directory, so it must come before the stream is copied; leaving
    // it to the deleter would be too late.
    archive_write_close (zip.get());
    return salida.getMemoryBlock();
}

juce::MemoryBlock conTamanoDeclarado (const juce::MemoryBlock& zip, int i, juce::uint32 tamano)
{
    // Offsets of the uncompressed size in the central record, the local header and the descriptor,
    // where it follows the CRC and the compressed size, 4 bytes each. The compressed size is not
    // touched.
    return conCampo (zip, i, { 24, 22, 8 }, tamano);
}

juce::MemoryBlock conCrcDeclarado (const juce::MemoryBlock& zip, int i, juce::uint32 crc)
{
    // Offsets of the CRC-32 in the same three places; in the descriptor it is the first field.
    return conCampo (zip, i, { 16, 14, 0 }, crc);
}

bool guardar (const juce::File& archivo, const juce::MemoryBlock& datos)
{
    // Missing parent folders are created first. With empty data, JUCE's replaceWithData deletes
    // the file instead of leaving an empty one.
    return archivo.getParentDirectory().createDirectory().wasOk() && archivo.replaceWithData (datos.getData(), datos.getSize());
}

} // namespace zips
