/*
 * Reads from an ELF file which machine and kind of object it is for, and which symbol versions it
 * needs from other libraries. leerElf checks the identity bytes, then the header, and for x86-64
 * objects goes through the section table to the needed versions and the string table that holds
 * their names. Offsets and sizes come from the file itself, so they pass through leerEn, copiarDe
 * or textoEn, which check them against the real length.
 */
#include "Elf.h"
#include <base/Texto.h>

#include <cstring>
#include <elf.h>

namespace gestor
{

namespace
{
    // No section of a plugin's library worth reading is larger; a header that says so is hostile.
    constexpr juce::uint64 mayorSeccion = 64 * 1024 * 1024;

    bool leerEn (juce::FileInputStream& entrada, juce::uint64 desde, juce::uint64 cuantos, juce::MemoryBlock& datos)
    {
        // The offset is checked before it is subtracted, as these are unsigned: desde 200 in a
        // file of 100 bytes would wrap to a huge remainder. The size limit also keeps the casts to
        // int below in range.
        if (cuantos > mayorSeccion || desde > (juce::uint64) entrada.getTotalLength()
            || cuantos > (juce::uint64) entrada.getTotalLength() - desde || ! entrada.setPosition ((juce::int64) desde))
            return false;

        datos.setSize ((size_t) cuantos);
        return cuantos == 0 || entrada.read (datos.getData(), (int) cuantos) == (int) cuantos;
    }

    template <typename T>
    bool copiarDe (const juce::MemoryBlock& datos, juce::uint64 desde, T& destino)
    {
        if (desde > datos.getSize() || sizeof (T) > datos.getSize() - desde)
            return false;

        // Copied rather than read through a cast pointer, because an offset taken from the file
        // may not be aligned for T.
        std::memcpy (&destino, static_cast<const char*> (datos.getData()) + desde, sizeof (T));
        return true;
    }

    juce::String textoEn (const juce::MemoryBlock& cadenas, juce::uint64 desde)
    {
        if (desde >= cadenas.getSize())
            return {};

        const auto* inicio = static_cast<const char*> (cadenas.getData()) + desde;
        const auto* fin = static_cast<const char*> (std::memchr (inicio, 0, cadenas.getSize() - desde));
        // A missing terminator must be ruled out first, since utf8Roto is given just the start of
        // the text and no length.
        return fin == nullptr || utf8Roto (inicio) ? juce::String() : juce::String (juce::CharPointer_UTF8 (inicio), juce::CharPointer_UTF8 (fin));
    }

    // The names of every Vernaux entry of every Verneed entry of the section, as the loader walks them.
    juce::StringArray versionesDe (const juce::MemoryBlock& necesidades, juce::uint32 entradas, const juce::MemoryBlock& cadenas)
    {
        juce::StringArray versiones;
        juce::uint64 posicion = 0;

        // Offsets are relative to the entry that holds them, not to the section. With 16-byte
        // records, an entry at 0 with vn_aux 16 and two versions has them at 16 and 32, the second
        // reached by vna_next 16; vn_next 48 leads to the next entry. A next of 0 ends its chain,
        // and an offset beyond the block ends it too.
        for (juce::uint32 i = 0; i < entradas; ++i)
        {
            Elf64_Verneed necesidad {};

            if (! copiarDe (necesidades, posicion, necesidad))
                break;

            auto auxiliar = posicion + necesidad.vn_aux;

            for (int j = 0; j < necesidad.vn_cnt; ++j)
            {
                Elf64_Vernaux version {};

                if (! copiarDe (necesidades, auxiliar, version))
                    break;

                versiones.addIfNotAlreadyThere (textoEn (cadenas, version.vna_name));

                if (version.vna_next == 0)
                    break;

                auxiliar += version.vna_next;
            }

            if (necesidad.vn_next == 0)
                break;

            posicion += necesidad.vn_next;
        }

        versiones.removeEmptyStrings();
        return versiones;
    }

    juce::StringArray versionesPedidas (juce::FileInputStream& entrada, const Elf64_Ehdr& cabecera)
    {
        juce::MemoryBlock secciones;

        if (cabecera.e_shentsize != sizeof (Elf64_Shdr)
            || ! leerEn (entrada, cabecera.e_shoff, (juce::uint64) cabecera.e_shnum * sizeof (Elf64_Shdr), secciones))
            return {};

        for (juce::uint64 i = 0; i < cabecera.e_shnum; ++i)
        {
            Elf64_Shdr seccion {}, deCadenas {};

            // For this kind of section sh_link is the index of its string table's header and
            // sh_info the number of entries. An index beyond the table makes the copy fail, and
            // the section is skipped.
            if (! copiarDe (secciones, i * sizeof (Elf64_Shdr), seccion) || seccion.sh_type != SHT_GNU_verneed
                || ! copiarDe (secciones, (juce::uint64) seccion.sh_link * sizeof (Elf64_Shdr), deCadenas))
                continue;

            juce::MemoryBlock necesidades, cadenas;

            if (leerEn (entrada, seccion.sh_offset, seccion.sh_size, necesidades)
                && leerEn (entrada, deCadenas.sh_offset, deCadenas.sh_size, cadenas))
                return versionesDe (necesidades, seccion.sh_info, cadenas);
        }

        return {};
    }
}

std::optional<CabeceraElf> leerElf (const juce::File& archivo)
{
    juce::FileInputStream entrada (archivo);
    unsigned char identidad[EI_NIDENT] {};

    if (! entrada.openedOk() || entrada.read (identidad, EI_NIDENT) != EI_NIDENT || std::memcmp (identidad, ELFMAG, SELFMAG) != 0)
        return std::nullopt;

    CabeceraElf leida;

    // The structures used below are 64-bit and read in this machine's byte order, so other ELF
    // files stop here. They still return a value, unlike a file that is not ELF.
    if (identidad[EI_CLASS] != ELFCLASS64 || identidad[EI_DATA] != ELFDATA2LSB)
        return leida;

    juce::MemoryBlock bytes;
    Elf64_Ehdr cabecera {};

    if (! leerEn (entrada, 0, sizeof (Elf64_Ehdr), bytes) || ! copiarDe (bytes, 0, cabecera))
        return std::nullopt;

    // A position-independent program is ET_DYN as well, so it sets both flags; a fixed-address
    // one, ET_EXEC, sets just the second.
    leida.paraX86_64 = cabecera.e_machine == EM_X86_64 && cabecera.e_type == ET_DYN;
    leida.programaX86_64 = cabecera.e_machine == EM_X86_64 && (cabecera.e_type == ET_DYN || cabecera.e_type == ET_EXEC);

    if (leida.programaX86_64)
        leida.versionesPedidas = versionesPedidas (entrada, cabecera);

    return leida;
}

} // namespace gestor
