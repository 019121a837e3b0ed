/*
 * Checks how the display scale is worked out from the environment and the desktop's text
 * resolution. escalaPedida combines GDK_SCALE, QT_SCALE_FACTOR and a resolution; dpiDeRecursos and
 * dpiDeXSettings read that resolution from the X resource text and from a binary XSETTINGS block.
 * ajustesXSettings builds such blocks by hand, in either byte order and optionally cut short.
 */
#include <Escala.h>
#include <gtest/gtest.h>

namespace
{
    // The settings an XSETTINGS manager publishes, in either byte order: a text, a colour and the
    // text resolution, in that order.
    juce::MemoryBlock ajustesXSettings (bool alta, juce::int32 dpiPor1024, size_t recorte = 0)
    {
        juce::MemoryOutputStream s;
        const auto n32 = [&] (juce::uint32 v) { alta ? s.writeIntBigEndian ((int) v) : s.writeInt ((int) v); };
        const auto n16 = [&] (juce::uint16 v) { alta ? s.writeShortBigEndian ((short) v) : s.writeShort ((short) v); };
        const auto cabeza = [&] (juce::uint8 tipo, const char* nombre)
        {
            s.writeByte ((char) tipo);
            s.writeByte (0);
            n16 ((juce::uint16) std::strlen (nombre));
            s.write (nombre, std::strlen (nombre));
            // Names are padded to a multiple of four: "Net/ThemeName" has 13 bytes and gets 3
            // zeros, "Xft/DPI" has 7 and gets 1. The outer % 4 gives 0, not 4, for a length that
            // already fits.
            s.writeRepeatedByte (0, (4 - std::strlen (nombre) % 4) % 4);
            n32 (7);
        };

        s.writeByte (alta ? 1 : 0);
        s.writeRepeatedByte (0, 3);
        n32 (42);
        n32 (3);
        cabeza (1, "Net/ThemeName");
        n32 (5);
        s.write ("Xfce1", 5);
        s.writeRepeatedByte (0, 3);
        cabeza (2, "Gtk/Color");
        s.writeRepeatedByte (0x7f, 8);
        // The resolution comes last so that a reader has to step over a text and a colour of the
        // right sizes to reach it, and so that cutting a single byte already damages it.
        cabeza (0, "Xft/DPI");
        n32 ((juce::uint32) dpiPor1024);

        juce::MemoryBlock bloque (s.getData(), s.getDataSize() - recorte);
        return bloque;
    }
}

TEST (Escala, LaQuePideElEscritorio)
{
    struct Caso { const char* gdk; const char* qt; double dpi; double escala; };
    // GDK_SCALE wins over QT_SCALE_FACTOR, and both over the resolution. GDK's must be a whole
    // number, so "1.5" is passed over and 192 dpi decides. The resolution is divided by 96 and
    // taken to the nearest quarter: 110 / 96 is about 1.15 and gives 1.25, while 100 / 96 is about
    // 1.04 and gives 1. Results stay between 1 and 4.
    const std::vector<Caso> casos {
        { "", "", 0.0, 1.0 },
        { "", "", 96.0, 1.0 },
        { "", "", 192.0, 2.0 },
        { "", "", 144.0, 1.5 },
        { "", "", 120.0, 1.25 },
        { "", "", 110.0, 1.25 },
        { "", "", 100.0, 1.0 },
        { "", "", 72.0, 1.0 },
        { "", "", 960.0, 4.0 },
        { "", "", -192.0, 1.0 },
        { "2", "", 0.0, 2.0 },
        { " 3 ", "", 0.0, 3.0 },
        { "9", "", 0.0, 4.0 },
        { "1", "", 192.0, 1.0 },
        { "2", "1.5", 96.0, 2.0 },
        { "1.5", "", 192.0, 2.0 },
        { "0", "", 144.0, 1.5 },
        { "dos", "", 144.0, 1.5 },
        { "-2", "", 0.0, 1.0 },
        { "", "1.5", 192.0, 1.5 },
        { "", "1.3", 0.0, 1.25 },
        { "", "0.5", 192.0, 1.0 },
        { "", "1.5x", 144.0, 1.5 },
        { "", "1..5", 192.0, 2.0 },
        { "", "nan", 192.0, 2.0 },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (juce::String ("GDK_SCALE=") + caso.gdk + " QT_SCALE_FACTOR=" + caso.qt + " dpi=" + juce::String (caso.dpi));
        EXPECT_DOUBLE_EQ (escalaPedida (caso.gdk, caso.qt, caso.dpi), caso.escala);
    }
}

TEST (Escala, XftDpiDeLaBaseDeRecursos)
{
    struct Caso { const char* recursos; double dpi; };
    const std::vector<Caso> casos {
        { "", 0.0 },
        { "Xft.dpi:\t192\n", 192.0 },
        { "Xft.antialias:\t1\nXft.dpi:\t144\nXft.rgba:\trgb\n", 144.0 },
        { "Xft.dpi : 120.5", 120.5 },
        { "*.dpi:\t192\nXcursor.size:\t48\n", 0.0 },
        { "Xft.dpix:\t192\n", 0.0 },
        { "Xft.dpi:\tmucho\n", 0.0 },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.recursos);
        EXPECT_DOUBLE_EQ (dpiDeRecursos (caso.recursos), caso.dpi);
    }
}

TEST (Escala, XftDpiDeLosAjustesXSettings)
{
    EXPECT_DOUBLE_EQ (dpiDeXSettings (ajustesXSettings (false, 192 * 1024)), 192.0);
    EXPECT_DOUBLE_EQ (dpiDeXSettings (ajustesXSettings (true, 144 * 1024)), 144.0);
    // The value is in 1024ths of a dpi: 98304 is 96 * 1024 and 512 adds the half.
    EXPECT_DOUBLE_EQ (dpiDeXSettings (ajustesXSettings (false, 98304 + 512)), 96.5);

    // Cut anywhere, the settings give nothing rather than a value read past their end.
    const auto entero = ajustesXSettings (false, 192 * 1024);

    // Runs from one missing byte up to a single byte left; the empty block has its own check
    // below.
    for (size_t recorte = 1; recorte < entero.getSize(); ++recorte)
        EXPECT_DOUBLE_EQ (dpiDeXSettings (ajustesXSettings (false, 192 * 1024, recorte)), 0.0) << recorte;

    EXPECT_DOUBLE_EQ (dpiDeXSettings ({}), 0.0);

    // Any integer setting by its name, in either byte order; a setting of another name, or of a
    // name that only begins the same, is none.
    EXPECT_EQ (enteroDeXSettings (ajustesXSettings (true, 147456), "Xft/DPI"), 147456);
    // The raw integer comes back here, without the division by 1024 that dpiDeXSettings makes.
    EXPECT_EQ (enteroDeXSettings (ajustesXSettings (false, 2), "Xft/DPI"), 2);
    EXPECT_EQ (enteroDeXSettings (ajustesXSettings (false, 2), "Gdk/WindowScalingFactor"), std::nullopt);
    EXPECT_EQ (enteroDeXSettings (ajustesXSettings (false, 2), "Xft/DP"), std::nullopt);
}
