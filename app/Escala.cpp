#include "Escala.h"

#include <cmath>

namespace
{
    constexpr double escalaMinima = 1.0;
    constexpr double escalaMaxima = 4.0;

    double aCuartos (double escala)
    {
        return juce::jlimit (escalaMinima, escalaMaxima, std::round (escala * 4.0) / 4.0);
    }

    // A positive number written whole, as GDK reads it; 0 otherwise.
    double entero (const juce::String& texto)
    {
        const auto limpio = texto.trim();
        return limpio.isNotEmpty() && limpio.containsOnly ("0123456789") ? (double) limpio.getLargeIntValue() : 0.0;
    }

    // A positive decimal number and nothing else; 0 otherwise.
    double decimal (const juce::String& texto)
    {
        const auto limpio = texto.trim();

        if (limpio.isEmpty() || ! limpio.containsOnly ("0123456789.") || limpio.indexOfChar ('.') != limpio.lastIndexOfChar ('.'))
            return 0.0;

        const auto valor = limpio.getDoubleValue();
        return std::isfinite (valor) ? valor : 0.0;
    }
}

double escalaPedida (const juce::String& gdkScale, const juce::String& qtScaleFactor, double xftDpi)
{
    if (const auto gdk = entero (gdkScale); gdk > 0.0)
        return aCuartos (gdk);

    if (const auto qt = decimal (qtScaleFactor); qt > 0.0)
        return aCuartos (qt);

    if (xftDpi > 0.0 && std::isfinite (xftDpi))
        return aCuartos (xftDpi / 96.0);

    return 1.0;
}

double dpiDeRecursos (const juce::String& recursos)
{
    for (const auto& linea : juce::StringArray::fromLines (recursos))
        if (linea.upToFirstOccurrenceOf (":", false, false).trim() == "Xft.dpi")
            return decimal (linea.fromFirstOccurrenceOf (":", false, false));

    return 0.0;
}

std::optional<juce::int32> enteroDeXSettings (const juce::MemoryBlock& ajustes, const juce::String& buscado)
{
    // A byte order, three unused bytes, a serial and the number of settings; then each setting: its
    // type, an unused byte, the length of its name, the name padded to four bytes, the serial of its
    // last change and its value: an integer, a text (its length, then padded) or a colour.
    const auto* bytes = static_cast<const juce::uint8*> (ajustes.getData());
    const auto tamano = ajustes.getSize();
    const auto alta = tamano > 0 && bytes[0] == 1;
    size_t pos = 0;

    const auto leer32 = [&] (juce::uint32& valor)
    {
        if (tamano - pos < 4)
            return false;

        valor = alta ? juce::ByteOrder::bigEndianInt (bytes + pos) : juce::ByteOrder::littleEndianInt (bytes + pos);
        pos += 4;
        return true;
    };

    const auto saltar = [&] (size_t n)
    {
        if (tamano - pos < n)
            return false;

        pos += n;
        return true;
    };

    juce::uint32 serie = 0, cuantos = 0;

    if (! saltar (4) || ! leer32 (serie) || ! leer32 (cuantos))
        return {};

    for (juce::uint32 i = 0; i < cuantos; ++i)
    {
        if (tamano - pos < 4)
            return {};

        const auto tipo = bytes[pos];
        const auto largoNombre = (size_t) (alta ? juce::ByteOrder::bigEndianShort (bytes + pos + 2)
                                                : juce::ByteOrder::littleEndianShort (bytes + pos + 2));
        pos += 4;

        if (tamano - pos < largoNombre)
            return {};

        const auto nombre = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + pos), (int) largoNombre);
        juce::uint32 valor = 0;

        if (! saltar ((largoNombre + 3) / 4 * 4) || ! leer32 (serie))
            return {};

        if (tipo == 0)
        {
            if (! leer32 (valor))
                return {};

            if (nombre == buscado)
                return (juce::int32) valor;
        }
        else if (tipo == 1)
        {
            if (! leer32 (valor) || ! saltar (((size_t) valor + 3) / 4 * 4))
                return {};
        }
        else if (tipo != 2 || ! saltar (8))
        {
            return {};
        }
    }

    return {};
}

double dpiDeXSettings (const juce::MemoryBlock& ajustes)
{
    return (double) enteroDeXSettings (ajustes, "Xft/DPI").value_or (0) / 1024.0;
}
