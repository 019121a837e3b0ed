#include <Opciones.h>
#include <gtest/gtest.h>

TEST (Opciones, LeeLasOpcionesComoFichasEnteras)
{
    struct Caso { const char* linea; bool hayCatalogo; const char* catalogo; bool hayCaptura; const char* captura; };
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
