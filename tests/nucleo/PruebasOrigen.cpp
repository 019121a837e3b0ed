/*
 * Checks how a catalog's origin is read from a text: as a web address or as a file, with its
 * folder, key, short name and the address of a file beside it. The first test puts a table of
 * texts through the accessors of Origen, the second follows odd file names into direccionDe, and
 * the third compares the manufacturer's origin with the constant webDescargas.
 */
#include <Hogar.h>
#include <base/Programa.h>
#include <catalogo/Origen.h>
#include <gtest/gtest.h>

TEST (Origen, UnaDireccionEsDeLaWebYLoDemasUnArchivoDeLaCarpetaDeTrabajo)
{
    const auto trabajo = juce::File::getCurrentWorkingDirectory();
    struct Caso { juce::String texto; bool web; juce::String carpeta; juce::String archivo; juce::String nombre; };
    const std::vector<Caso> casos {
        { "https://a.example/descargas/catalogo.json", true, "https://a.example/descargas/", {}, "a.example" },
        { "http://127.0.0.1:8080/c/cat.json", true, "http://127.0.0.1:8080/c/", {}, "127.0.0.1" },
        { "/srv/cat/catalogo.json", false, "/srv/cat", "/srv/cat/catalogo.json", "catalogo.json" },
        { "cat/catalogo.json", false, trabajo.getChildFile ("cat").getFullPathName(), trabajo.getChildFile ("cat/catalogo.json").getFullPathName(), "catalogo.json" },
        { "httpx.json", false, trabajo.getFullPathName(), trabajo.getChildFile ("httpx.json").getFullPathName(), "httpx.json" },
        { "HTTP://a.example/catalogo.json", false, trabajo.getChildFile ("HTTP:/a.example").getFullPathName(),
          trabajo.getChildFile ("HTTP://a.example/catalogo.json").getFullPathName(), "catalogo.json" },
    };

    for (const auto& c : casos)
    {
        SCOPED_TRACE (c.texto);
        const gestor::Origen origen (c.texto);
        EXPECT_EQ (origen.esWeb(), c.web);
        EXPECT_EQ (origen.texto(), c.texto);
        EXPECT_EQ (origen.carpeta(), c.carpeta);
        EXPECT_EQ (origen.archivo().getFullPathName(), c.archivo);
        // A file's key is its full path, so cat/catalogo.json and the same file given from the
        // root share one key.
        EXPECT_EQ (origen.clave(), c.web ? c.texto : c.archivo);
        EXPECT_EQ (origen.nombre(), c.nombre);
        EXPECT_EQ (origen.direccionDe ("raz-linux.zip").toString (false),
                   c.web ? c.carpeta + "raz-linux.zip" : juce::URL (juce::File (c.carpeta).getChildFile ("raz-linux.zip")).toString (false));
    }
}

TEST (Origen, UnNombreDeArchivoVaEnLaDireccionComoNombre)
{
    struct Caso { const char* nombre; const char* enLaDireccion; };
    // Characters with a meaning in an address are escaped: in a#b?c%d.zip, # would start the
    // fragment, ? the query and % an escape. Letters beyond ASCII go as their UTF-8 bytes, so ñ
    // becomes %C3%B1.
    const std::vector<Caso> casos {
        { "ZamComp 4.1.1 linux.zip", "ZamComp%204.1.1%20linux.zip" },
        { "Raz-versión-ñ.zip", "Raz-versi%C3%B3n-%C3%B1.zip" },
        { "a#b?c%d.zip", "a%23b%3Fc%25d.zip" },
        { "raz-linux.zip", "raz-linux.zip" },
    };

    const gestor::Origen web ("https://a.example/descargas/catalogo.json");
    const gestor::Origen local ("/srv/cat/catalogo.json");

    for (const auto& c : casos)
    {
        const auto nombre = juce::String::fromUTF8 (c.nombre);
        SCOPED_TRACE (nombre);
        EXPECT_EQ (web.direccionDe (nombre).toString (false), "https://a.example/descargas/" + juce::String (c.enLaDireccion));
        EXPECT_EQ (local.direccionDe (nombre).getLocalFile(), juce::File ("/srv/cat").getChildFile (nombre));
    }
}

TEST (Origen, ElDelFabricanteEstaEnSuCarpetaDeDescargas)
{
    const auto origen = gestor::Origen::delFabricante();
    EXPECT_TRUE (origen.esWeb());
    // webDescargas must end in a slash, since the file name is joined to it directly.
    EXPECT_EQ (origen.texto(), gestor::webDescargas + "catalogo.json");
    EXPECT_EQ (origen.carpeta(), gestor::webDescargas);
}
