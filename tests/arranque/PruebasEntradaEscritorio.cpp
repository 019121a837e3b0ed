/*
 * Checks the text of the desktop entry and the quoting of its Exec value. valorExec turns a path
 * into the quoted value and rutaDeExec reads it back, giving an empty text for what it cannot take
 * as a plain path; textoEntradaEscritorio builds the whole entry around such a value.
 */
#include <EntradaEscritorio.h>
#include <gtest/gtest.h>

TEST (EntradaEscritorio, ExecCitaLaRutaComoPideElFormato)
{
    struct Caso { const char* ruta; const char* valor; };
    // Two layers of escaping add up. The quoting of Exec puts a backslash before a quote,
    // backtick, dollar or backslash, and the entry's text format then doubles that backslash: a"b
    // is written a\\"b, and a single backslash ends as four. A percent sign is doubled.
    const std::vector<Caso> casos {
        { "/home/ana/.local/share/Quorvel/Quorvel", "\"/home/ana/.local/share/Quorvel/Quorvel\"" },
        { "/home/ana maria/Quorvel", "\"/home/ana maria/Quorvel\"" },
        { "/home/a\"b/Quorvel", "\"/home/a\\\\\"b/Quorvel\"" },
        { "/home/a`b/Quorvel", "\"/home/a\\\\`b/Quorvel\"" },
        { "/home/a$b/Quorvel", "\"/home/a\\\\$b/Quorvel\"" },
        { "/home/a\\b/Quorvel", "\"/home/a\\\\\\\\b/Quorvel\"" },
        { "/home/100%/Quorvel", "\"/home/100%%/Quorvel\"" },
        { "/home/a\nb/Quorvel", "\"/home/a\\nb/Quorvel\"" },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.ruta);
        EXPECT_EQ (valorExec (caso.ruta), caso.valor);
        // The way back must undo both layers exactly.
        EXPECT_EQ (rutaDeExec (valorExec (caso.ruta)), caso.ruta);
    }

    EXPECT_EQ (rutaDeExec ("\"/a\"b\""), "") << "a quote inside must be escaped";
    EXPECT_EQ (rutaDeExec ("\"/a %f\""), "") << "a field code is no path";
    EXPECT_EQ (rutaDeExec ("/sin/comillas"), "");
}

TEST (EntradaEscritorio, TextoLineaALinea)
{
    EXPECT_EQ (textoEntradaEscritorio (juce::File ("/home/ana/.local/share/Quorvel/Quorvel")),
               "[Desktop Entry]\nType=Application\nName=Quorvel\n"
               "Comment=Instala y actualiza los plugins de Quorvel\nComment[en]=Installs and updates Quorvel plugins\n"
               "Exec=\"/home/ana/.local/share/Quorvel/Quorvel\"\nIcon=quorvel\nTerminal=false\nCategories=AudioVideo;Audio;\n");

    // A "%" in the path: the program is started by its name from its folder.
    EXPECT_TRUE (textoEntradaEscritorio (juce::File ("/home/100%\\x/.local/share/Quorvel/Quorvel"))
                     .contains ("\nPath=/home/100%\\\\x/.local/share/Quorvel\nExec=env \"./Quorvel\"\nIcon=quorvel\nTerminal=false\n"));
}
