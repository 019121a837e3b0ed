/*
 * Checks how the command line becomes an Opciones and which text, if any, it is answered with at
 * once. leerOpciones takes either a whole line, which it splits with quotes respected, or tokens
 * already split, and respuestaInmediata turns the result into help, version or an empty text.
 */
#include <Opciones.h>
#include <base/Programa.h>
#include <gtest/gtest.h>

TEST (Opciones, LeeLasOpcionesComoFichasEnteras)
{
    // Presence and value are separate because an option at the end of the line counts as given,
    // with an empty value.
    struct Caso { const char* linea; bool hayCatalogo; const char* catalogo; bool hayCaptura; const char* captura; };
    // Names must match a whole token, capitals included, and the first of a repeated option wins.
    const std::vector<Caso> casos {
        { "", false, "", false, "" },
        { "--catalogo /srv/cat/catalogo.json", true, "/srv/cat/catalogo.json", false, "" },
        { "--catalogo \"/home/ana/mis plugins/catalogo.json\" --captura out.png", true, "/home/ana/mis plugins/catalogo.json", true, "out.png" },
        { "--captura \"una captura.png\"", false, "", true, "una captura.png" },
        { "--captura", false, "", true, "" },
        { "--captura out.png --catalogo", true, "", true, "out.png" },
        { "--Catalogo x.json", false, "", false, "" },
        { "--catalogo=x.json", false, "", false, "" },
        { "-catalogo x.json --capturas y.png", false, "", false, "" },
        { "--catalogo a.json --catalogo b.json", true, "a.json", false, "" },
        { "otra --catalogo a.json cosa", true, "a.json", false, "" },
    };

    for (const auto& c : casos)
    {
        SCOPED_TRACE (c.linea);
        const auto o = leerOpciones (c.linea);
        EXPECT_EQ (o.hayCatalogo, c.hayCatalogo);
        EXPECT_EQ (o.rutaCatalogo, c.catalogo);
        EXPECT_EQ (o.hayCaptura, c.hayCaptura);
        EXPECT_EQ (o.archivoCaptura, c.captura);
    }
}

TEST (Opciones, AyudaYVersionCuentanDondeEstenSalvoComoValor)
{
    struct Caso { juce::StringArray fichas; bool ayuda, version; };
    // The token after --catalogo or --captura is taken as its value even if it looks like an
    // option: in "--captura -h --version" only the version is asked for.
    const std::vector<Caso> casos {
        { {}, false, false },
        { { "--help" }, true, false },
        { { "-h" }, true, false },
        { { "--version" }, false, true },
        { { "--catalogo", "a.json", "--help" }, true, false },
        { { "--version", "-h" }, true, true },
        { { "--catalogo", "--help" }, false, false },
        { { "--captura", "-h", "--version" }, false, true },
        { { "--Help", "-help", "--ayuda", "-H", "-v", "--version=1" }, false, false },
    };

    for (const auto& c : casos)
    {
        SCOPED_TRACE (c.fichas.joinIntoString (" "));
        const auto o = leerOpciones (c.fichas);
        EXPECT_EQ (o.ayuda, c.ayuda);
        EXPECT_EQ (o.version, c.version);
        // None of these tokens holds a space, so joining them gives a line that splits back into
        // the same ones.
        EXPECT_EQ (leerOpciones (c.fichas.joinIntoString (" ")).ayuda, c.ayuda);
    }
}

TEST (Opciones, LaAyudaNombraCadaOpcionEnLosDosIdiomasYPasaPorDelanteDeLaVersion)
{
    Opciones ayuda;
    // Both are set to show that help wins.
    ayuda.ayuda = ayuda.version = true;

    for (const auto enEspanol : { false, true })
    {
        const auto texto = respuestaInmediata (ayuda, enEspanol);
        EXPECT_TRUE (texto.startsWith (enEspanol ? "Uso: Quorvel" : "Usage: Quorvel")) << texto;
        EXPECT_TRUE (texto.endsWithChar ('\n'));

        for (auto* opcion : { "--catalogo", "--captura", "-h, --help", "--version" })
            EXPECT_TRUE (texto.contains (opcion)) << opcion;
    }

    Opciones version;
    version.version = true;
    EXPECT_EQ (respuestaInmediata (version, true), "Quorvel " + gestor::versionPrograma + "\n");
    // With neither help nor version asked for, the answer is empty.
    EXPECT_EQ (respuestaInmediata (leerOpciones ("--catalogo a.json otra"), false), "");
}
