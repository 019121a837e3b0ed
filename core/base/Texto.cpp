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
    return inicioUtf8Roto (nombre) != nullptr;
}

const char* inicioUtf8Roto (const char* nombre)
{
    for (auto* p = reinterpret_cast<const juce::uint8*> (nombre); *p != 0;)
    {
        const auto* inicio = p;
        const auto lider = *p++;

        if (lider < 0x80)
            continue;

        // The lead byte gives how many bytes follow and the range of the first of them, which
        // rules out the overlong forms and anything past U+10FFFF.
        int seguidos = 0;
        juce::uint8 menor = 0x80, mayor = 0xbf;

        if (lider >= 0xc2 && lider <= 0xdf)
            seguidos = 1;
        else if (lider >= 0xe0 && lider <= 0xef)
            seguidos = 2, menor = lider == 0xe0 ? 0xa0 : 0x80;
        else if (lider >= 0xf0 && lider <= 0xf4)
            seguidos = 3, menor = lider == 0xf0 ? 0x90 : 0x80, mayor = lider == 0xf4 ? 0x8f : 0xbf;
        else
            return reinterpret_cast<const char*> (inicio);

        if (*p < menor || *p > mayor)
            return reinterpret_cast<const char*> (inicio);

        for (int i = 1; i < seguidos; ++i)
            if ((*++p & 0xc0) != 0x80)
                return reinterpret_cast<const char*> (inicio);

        ++p;
    }

    return nullptr;
}

juce::String textoSano (const void* datos, size_t tamano)
{
    // JUCE also reads a byte past a text that is only a UTF-8 byte-order mark; an empty file's
    // block has no bytes to look into at all.
    if (tamano == 0 || tamano > (size_t) std::numeric_limits<int>::max() || (tamano == 3 && juce::CharPointer_UTF8::isByteOrderMark (datos)))
        return {};

    const auto utf16 = tamano >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (datos)
                                       || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (datos));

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
