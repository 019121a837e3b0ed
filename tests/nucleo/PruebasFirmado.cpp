#include <Catalogos.h>
#include <Firmas.h>
#include <Hogar.h>
#include <ServidorPrueba.h>
#include <base/Fecha.h>
#include <catalogo/Comprobacion.h>
#include <gtest/gtest.h>

namespace
{
    const auto claves = clavesDePrueba();
}

class Firmado : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vaciarHogar();
        escribirCatalogo (catalogo, { { "Raz", "2.0" }, { "Eco", "1.0" } });
        confianza.clave = claves.getChildFile ("publica").loadFileAsString().trim();
        ASSERT_EQ (confianza.clave.length(), 44) << "a test build (cmake --preset pruebas) makes its key pair";
    }

    // Changes the catalog's document; the server signs whatever it then holds.
    void cambiar (const std::function<void (juce::DynamicObject&)>& cambio)
    {
        auto json = juce::JSON::parse (catalogo);
        cambio (*json.getDynamicObject());
        ASSERT_TRUE (catalogo.replaceWithText (juce::JSON::toString (json)));
    }

    gestor::Resultado comprobar (gestor::Catalogo& c)
    {
        return gestor::comprobarCatalogo (gestor::Origen (direccion), c, corte, confianza);
    }

    CarpetaTemporal sitio;
    ServidorPrueba servidor { sitio.carpeta };
    juce::File catalogo = sitio.carpeta.getChildFile ("cat/catalogo.json");
    juce::String direccion = servidor.direccion ("cat/catalogo.json");
    gestor::Confianza confianza;
    gestor::Corte corte;
};

TEST_F (Firmado, UnCatalogoFirmadoSeLeeYDiceCuandoSePublico)
{
    gestor::Catalogo c;
    ASSERT_TRUE (comprobar (c).wasOk());

    EXPECT_TRUE (c.firmado);
    ASSERT_EQ (c.plugins.size(), 2);
    EXPECT_EQ (c.plugins[0].sha256.length(), 64);
    EXPECT_EQ (c.publicado, juce::JSON::parse (catalogo)["publicado"].toString());
    EXPECT_EQ (servidor.peticiones ("cat/catalogo.json.firma"), 1);

    // The same catalog again, or one published later, is accepted.
    confianza.ultimoPublicado = c.publicado;
    ASSERT_TRUE (comprobar (c).wasOk());
    confianza.ultimoPublicado = gestor::escribirFechaUtc (*gestor::leerFechaUtc (c.publicado) - 1);
    ASSERT_TRUE (comprobar (c).wasOk());

    // So is one from a maker's clock a little ahead of this one.
    const auto dentroDelMargen = gestor::escribirFechaUtc (gestor::segundosAhora() + gestor::margenFechaFutura - 3600);
    cambiar ([&] (auto& o) { o.setProperty ("publicado", dentroDelMargen); });
    ASSERT_TRUE (comprobar (c).wasOk());
    EXPECT_EQ (c.publicado, dentroDelMargen);
}

TEST_F (Firmado, CadaCatalogoQueNoSeDebeCreerSeRechazaYNoCambiaNada)
{
    const auto otras = juce::File ("~/otras");
    const auto firma = catalogo.getSiblingFile ("catalogo.json.firma");
    const auto noValida = juce::String::fromUTF8 ("Firma no válida: ") + direccion;
    const auto ahora = gestor::segundosAhora();
    const auto hace = [ahora] (int dias) { return gestor::escribirFechaUtc (ahora - dias * 86400); };
    const auto pasadoElMargen = gestor::escribirFechaUtc (ahora + gestor::margenFechaFutura + 3600);
    const auto caducado = [] (const juce::String& caduca)
    {
        return juce::String::fromUTF8 ("Catálogo caducado el ") + caduca
             + juce::String::fromUTF8 (": el fabricante no lo ha renovado, o la fecha de este equipo no es correcta");
    };

    struct Caso { const char* nombre; std::function<void()> preparar; juce::String mensaje; };
    const std::vector<Caso> casos {
        { "one byte changed after signing", [&]
          {
              ASSERT_TRUE (firma.replaceWithText (firmar (claves, catalogo)));
              auto texto = catalogo.loadFileAsString();
              ASSERT_TRUE (catalogo.replaceWithText (texto.replace ("\"2.0\"", "\"2.1\"")));
          },
          noValida },
        { "signed by another key", [&]
          {
              ASSERT_EQ (nuevaClave (otras).length(), 44);
              ASSERT_TRUE (firma.replaceWithText (firmar (otras, catalogo)));
          },
          noValida },
        { "no signature file", [&] { servidor.averiar ("cat/catalogo.json.firma", "estado/404"); }, "Falta la firma: " + direccion },
        { "a signature file the server cannot give", [&] { servidor.averiar ("cat/catalogo.json.firma", "estado/500"); },
          "HTTP 500: " + direccion + ".firma" },
        { "a catalog behind an error page", [&] { servidor.averiar ("cat/catalogo.json", "estado/503"); }, "HTTP 503: " + direccion },
        { "a signature that is not base64", [&] { ASSERT_TRUE (firma.replaceWithText ("no es una firma\n")); }, noValida },
        { "no publication time", [&] { cambiar ([] (auto& o) { o.removeProperty ("publicado"); }); }, noValida },
        { "an expiry that is no time", [&] { cambiar ([] (auto& o) { o.setProperty ("caduca", "2026-13-01T00:00:00Z"); }); }, noValida },
        { "an expiry as a number", [&] { cambiar ([] (auto& o) { o.setProperty ("caduca", 1797415200); }); }, noValida },
        { "a JSON array", [&] { ASSERT_TRUE (catalogo.replaceWithText ("[ 1, 2 ]")); },
          juce::String::fromUTF8 ("Catálogo no válido (una lista, no un objeto): ") + direccion },
        { "a version as a number", [&] { cambiar ([] (auto& o) { o.getProperty ("gestor").getDynamicObject()->setProperty ("version", 1.10); }); },
          juce::String::fromUTF8 ("Catálogo no válido (versión de gestor sin comillas): ") + direccion },
        { "published before the one accepted", [&]
          {
              cambiar ([&] (auto& o) { o.setProperty ("publicado", hace (3)); });
              confianza.ultimoPublicado = hace (2);
          },
          juce::String::fromUTF8 ("Catálogo antiguo: ") + hace (3) + juce::String::fromUTF8 (" (ya se aceptó uno del ") + hace (2) + ")" },
        { "expired", [&] { cambiar ([&] (auto& o) { o.setProperty ("publicado", hace (40)); o.setProperty ("caduca", hace (10)); }); },
          caducado (hace (10)) },
        { "published by a clock a year ahead", [&] { cambiar ([&] (auto& o) { o.setProperty ("publicado", hace (-365)); }); },
          juce::String::fromUTF8 ("Catálogo con fecha futura: ") + hace (-365) + " (revisa la fecha de este equipo)" },
        { "published an hour past the margin", [&] { cambiar ([&] (auto& o) { o.setProperty ("publicado", pasadoElMargen); }); },
          juce::String::fromUTF8 ("Catálogo con fecha futura: ") + pasadoElMargen + " (revisa la fecha de este equipo)" },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        SetUp();
        firma.deleteFile();
        servidor.averiar ("cat/catalogo.json.firma", {});
        servidor.averiar ("cat/catalogo.json", {});
        confianza.ultimoPublicado = {};
        caso.preparar();

        gestor::Catalogo c;
        c.versionGestor = "el de antes";
        const auto r = comprobar (c);

        EXPECT_EQ (r.getErrorMessage(), caso.mensaje);
        EXPECT_FALSE (r.es (gestor::Resultado::Tipo::ilegible));
        EXPECT_EQ (c.versionGestor, "el de antes");
        EXPECT_TRUE (c.plugins.isEmpty());
    }
}

TEST_F (Firmado, SinClaveOUnArchivoLocalNoSePideFirma)
{
    servidor.averiar ("cat/catalogo.json.firma", "estado/404");
    cambiar ([] (auto& o) { o.removeProperty ("publicado"); o.removeProperty ("caduca"); });

    gestor::Catalogo c;
    ASSERT_TRUE (gestor::comprobarCatalogo (gestor::Origen (catalogo.getFullPathName()), c, corte, confianza).wasOk());
    EXPECT_FALSE (c.firmado);
    EXPECT_EQ (c.plugins.size(), 2);

    ASSERT_TRUE (gestor::comprobarCatalogo (gestor::Origen (direccion), c, corte, { {}, {} }).wasOk());
    EXPECT_FALSE (c.firmado);
    EXPECT_EQ (servidor.peticiones ("cat/catalogo.json.firma"), 0);
}

TEST_F (Firmado, UnServidorQueNoRespondeEsUnFalloDeRedYNoUnaFirma)
{
    PuertoCerrado cerrado;
    gestor::Catalogo c;
    const auto origen = cerrado.direccion ("cat/catalogo.json");
    const auto r = gestor::comprobarCatalogo (gestor::Origen (origen), c, corte, confianza);

    EXPECT_EQ (r.getErrorMessage(), juce::String::fromUTF8 ("Conexión rechazada: ") + juce::URL (origen).getDomain() + ":"
                                        + juce::String (juce::URL (origen).getPort()));
}
