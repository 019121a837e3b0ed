/*
 * Turns raw bytes into text, refusing what would decode wrongly. A refusal gives an empty string,
 * just as an empty text or a failed load does, so callers cannot tell them apart.
 */
#include "Texto.h"

#include <cstring>

namespace gestor
{

bool utf8Roto (const juce::String& texto)
{
    return utf8Roto (texto.toRawUTF8());
}

bool utf8Roto (const char* nombre)
{
    for (auto* p = reinterpret_cast<const juce::uint8*> (nombre); *p != 0; ++p)
    {
        const auto seguidos = *p < 0xc0 ? 0 : *p < 0xe0 ? 1 : *p < 0xf0 ? 2 : 3;

        // A lead byte 0xe2 needs two continuation bytes. The closing zero is not one, so a
        // sequence cut short returns here before reading past the end.
        for (int i = 0; i < seguidos; ++i)
            if ((*++p & 0xc0) != 0x80)
                return true;
    }

    return false;
}

juce::String textoSano (const void* datos, size_t tamano)
{
    // JUCE also reads a byte past a text that is only a UTF-8 byte-order mark.
    if (tamano > (size_t) std::numeric_limits<int>::max() || (tamano == 3 && juce::CharPointer_UTF8::isByteOrderMark (datos)))
        return {};

    const auto utf16 = tamano >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (datos)
                                       || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (datos));

    // A zero byte would end the text early; UTF-16 has them in plain letters, hence its exemption.
    if (! utf16 && std::memchr (datos, 0, tamano) != nullptr)
        return {};

    auto texto = juce::String::createStringFromData (datos, (int) tamano);
    return utf8Roto (texto) ? juce::String() : texto;
}

juce::String leerTextoSano (const juce::File& archivo)
{
    juce::MemoryBlock bytes;
    return archivo.loadFileAsData (bytes) ? textoSano (bytes.getData(), bytes.getSize()) : juce::String();
}

} // namespace gestor
