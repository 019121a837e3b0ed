/*
 * Builds a table of ZIP archives that an unpacker must refuse, each paired with a function that
 * gives the exact error text expected. Some cases only need odd entries passed to zips::crear; the
 * others start from a well-formed archive and have header bytes altered in place, keeping the
 * length so that the offsets stored in it still hold. The helpers take an archive by value and
 * return the changed copy, so they can be chained, as when a name gets raw bytes and then the
 * UTF-8 flag.
 */
#include "ZipsHostiles.h"

namespace
{
    // An entry with raw bytes as its content: zips::archivo makes it empty and the bytes are moved
    // in.
    zips::Entrada deBytes (const juce::String& nombre, juce::MemoryBlock datos)
    {
        auto e = zips::archivo (nombre, {});
        e.contenido = std::move (datos);
        return e;
    }

    // The archive with the size its central directory gives its first entry changed, and only there.
    juce::MemoryBlock centralDistinto (juce::MemoryBlock zip)
    {
        const char firma[] = { 'P', 'K', 1, 2 };
        const auto* b = static_cast<const char*> (zip.getData());
        // Finds the first central directory header, so the archive needs at least one entry, and
        // no earlier content may hold these four bytes.
        const auto p = (size_t) (std::search (b, b + zip.getSize(), firma, firma + 4) - b);
        // Offset 24 is the low byte of the uncompressed size. For "contenido" the central
        // directory then says 10 while the local header keeps its own value.
        zip[p + 24] = (char) (zip[p + 24] + 1);
        return zip;
    }

    // The archive with the "@" of its names, in both headers, made the given bytes in turn.
    juce::MemoryBlock conBytesEnNombre (juce::MemoryBlock zip, const std::vector<juce::uint8>& bytes)
    {
        // k runs on through the whole archive, so the number of "@" in a name must be a multiple
        // of the number of bytes: "a@@b" with two bytes uses both in the local header and starts
        // again with the first in the central one. Any other "@" byte in the archive would be
        // replaced too.
        size_t k = 0;

        for (size_t i = 0; i < zip.getSize(); ++i)
            if (zip[i] == '@')
                zip[i] = (char) bytes[k++ % bytes.size()];

        return zip;
    }

    // The archive with every name flagged as UTF-8, in both headers: the flag is bit 11 of the
    // general purpose flags.
    juce::MemoryBlock enUtf8 (juce::MemoryBlock zip)
    {
        // The flags are two bytes, low one first, at offset 6 of a local header and 8 of a central
        // one. Bit 11 is therefore bit 3 of the second byte, at 7 or 9, and the limit of i + 10
        // keeps that byte inside the block.
        for (size_t i = 0; i + 10 <= zip.getSize(); ++i)
            if (zip[i] == 'P' && zip[i + 1] == 'K' && ((zip[i + 2] == 3 && zip[i + 3] == 4) || (zip[i + 2] == 1 && zip[i + 3] == 2)))
                zip[i + (zip[i + 2] == 3 ? 7 : 9)] |= 0x08;

        return zip;
    }

    // A small archive that declares 100 times 4294967280 bytes, close to 400 GiB, though each
    // entry holds one byte. The size stays under 0xFFFFFFFF, which in a ZIP header means that the
    // real one is in a ZIP64 field.
    juce::MemoryBlock bomba()
    {
        std::vector<zips::Entrada> muchos;

        for (int i = 0; i < 100; ++i)
            muchos.push_back (zips::archivo ("f" + juce::String (i), "x"));

        auto zip = zips::crear (muchos);

        for (int i = 0; i < 100; ++i)
            zip = zips::conTamanoDeclarado (zip, i, 0xFFFFFFF0);

        return zip;
    }
}

std::vector<ZipHostil> zipsHostiles (const juce::File& fuera)
{
    const auto danado = [] (const juce::String& archivo, const juce::File&) { return juce::String::fromUTF8 ("Zip dañado: ") + archivo; };
    // The text ends in the name of the entry, so the cases that use it must call their link "l".
    const auto enlace = [] (const juce::String&, const juce::File&) { return juce::String ("El zip trae un enlace: l"); };
    // Whole in itself; the case of the cut directory drops its last 10 bytes, which leaves the
    // closing record incomplete.
    const auto sano = zips::crear ({ zips::archivo ("a.txt", "hola") });

    // Order counts within an archive: the file "a" comes before "a/b", so the folder is what
    // fails. Of the altered names, 0xe6 opens a three-byte sequence that a quote interrupts, 0xc1
    // 0x81 is a two-byte form of "A", and 0xc0 0x80 one of the zero character. The entry that
    // inflates too far holds 16777216 zeros and declares 1000 bytes, while "corto" holds 5 and
    // declares the same 1000.
    return {
        { "a name climbing out", zips::crear ({ zips::archivo ("../../fuera/x", "x") }), danado },
        { "a name climbing out from inside", zips::crear ({ zips::archivo ("a/../../../fuera/x", "x") }), danado },
        { "a name climbing out with backslashes", zips::crear ({ zips::archivo ("..\\..\\fuera\\x", "x") }), danado },
        { "an absolute name", zips::crear ({ zips::archivo (fuera.getChildFile ("y").getFullPathName(), "x") }), danado },
        { "a link to a folder outside", zips::crear ({ zips::enlace ("l", fuera.getFullPathName()) }), enlace },
        { "a link to itself", zips::crear ({ zips::enlace ("l", "l") }), enlace },
        { "a link and a file through it", zips::crear ({ zips::enlace ("l", fuera.getFullPathName()), zips::archivo ("l/x", "x") }), enlace },
        { "sizes declared past the free space", bomba(),
          [] (const juce::String&, const juce::File& carpeta) { return "Disco lleno: " + carpeta.getFullPathName(); } },
        { "an entry that inflates past its size", zips::conTamanoDeclarado (zips::crear ({ deBytes ("c", juce::MemoryBlock (1 << 24, true)) }), 0, 1000), danado },
        { "an entry shorter than its size", zips::conTamanoDeclarado (zips::crear ({ zips::archivo ("c", "corto") }), 0, 1000), danado },
        { "sizes that disagree between the two headers", centralDistinto (zips::crear ({ zips::archivo ("c", "contenido") })), danado },
        { "a wrong CRC-32", zips::conCrcDeclarado (zips::crear ({ zips::archivo ("c", "contenido") }), 0, 0x12345678), danado },
        { "a name twice", zips::crear ({ zips::archivo ("a.txt", "1"), zips::archivo ("a.txt", "2") }),
          [] (const juce::String&, const juce::File& carpeta) { return "No se puede escribir " + carpeta.getChildFile ("a.txt").getFullPathName(); } },
        { "a file where a folder goes", zips::crear ({ zips::archivo ("a", "1"), zips::archivo ("a/b", "2") }),
          [] (const juce::String&, const juce::File& carpeta) { return "No se puede crear " + carpeta.getChildFile ("a").getFullPathName(); } },
        { "a UTF-8 name with an unfinished sequence", enUtf8 (conBytesEnNombre (zips::crear ({ zips::archivo ("a@\"b", "x") }), { 0xe6 })), danado },
        { "a UTF-8 name with a lone continuation byte", enUtf8 (conBytesEnNombre (zips::crear ({ zips::archivo ("a@bcdefghijklmnop", "x") }), { 0x80 })), danado },
        { "a UTF-8 name with an overlong sequence", enUtf8 (conBytesEnNombre (zips::crear ({ zips::archivo ("a@@bcdefghijklmnop", "x") }), { 0xc1, 0x81 })), danado },
        { "a UTF-8 name with an overlong zero", enUtf8 (conBytesEnNombre (zips::crear ({ zips::archivo ("a@@bcdefghijklmnop", "x") }), { 0xc0, 0x80 })), danado },
        { "a code page 437 name with a control character", conBytesEnNombre (zips::crear ({ zips::archivo ("a@@b", "x") }), { 0x81, 0x07 }), danado },
        { "a code page 437 name climbing out", conBytesEnNombre (zips::crear ({ zips::archivo ("@/../../fuera/x", "x") }), { 0x81 }), danado },
        { "a name 100 folders deep", zips::crear ({ zips::archivo (juce::String::repeatedString ("d/", 100) + "x", "x") }), danado },
        { "a cut central directory", juce::MemoryBlock (sano.getData(), sano.getSize() - 10), danado },
        { "an HTML page", juce::MemoryBlock ("<html>error</html>", 18), danado },
        { "an archive without entries", zips::crear ({}), danado },
    };
}
