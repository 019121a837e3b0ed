/*
 * Runs the catalog check against a local test server and pins down which signed catalogs are
 * accepted, with what message the others are refused, and what the caller is left holding. The
 * base fixture writes a catalog, serves it and sets the public key to believe; one derived fixture
 * adds an earlier publication, the other more signing keys. Tests change the served files, the
 * server's faults or the accepted keys, call the check, then compare message, catalog and request
 * counts. Many run a table of cases in one test body, so each loop must first undo what the case
 * before it left.
 */
#include <Arbol.h>
#include <Catalogos.h>
#include <Firmas.h>
#include <Hogar.h>
#include <ServidorPrueba.h>
#include <base/Fecha.h>
#include <catalogo/CatalogoFirmado.h>
#include <catalogo/CatalogoGuardado.h>
#include <catalogo/Comprobacion.h>
#include <confianza/Firma.h>
#include <gtest/gtest.h>
#include <tuple>

namespace
{
    // The folder of the tests' key pair: its file "publica" is the key the fixture believes, and
    // the folder itself is what firmar takes to sign.
    const auto claves = clavesDePrueba();

    // An ASSERT in a helper only leaves the helper: the test is marked as failed but goes on after
    // the call.
    void escribir (const juce::File& f, const juce::String& texto)
    {
        ASSERT_TRUE (f.create().wasOk() && f.replaceWithText (texto));
    }
}

class Firmado : public ::testing::Test
{
protected:
    // Loops over cases also call this by hand to get a new catalog, an empty home and the original
    // keys. It does not clear the server's faults, signature files or confianza.ultimoPublicado,
    // so those loops reset what they need of these themselves.
    void SetUp() override
    {
        vaciarHogar();
        escribirCatalogo (catalogo, { { "Raz", "2.0" }, { "Eco", "1.0" } });
        confianza.conjunto = gestor::conjuntoDeLaCompilacion (1, { claves.getChildFile ("publica").loadFileAsString().trim() }, {});
        // A missing key file reads as an empty string, of length 0, and so stops here with a clear
        // message and not later as a refused signature.
        ASSERT_EQ (confianza.conjunto.todas[0].length(), 44) << "a test build (cmake --preset pruebas) makes its key pair";
    }

    // Changes the catalog's document; the server signs whatever it then holds.
    void cambiar (const std::function<void (juce::DynamicObject&)>& cambio)
    {
        auto json = juce::JSON::parse (catalogo);
        // The object is shared with json, not copied, so what cambio sets through the reference is
        // in the text written next. The file must hold a JSON object at this point, as SetUp
        // leaves it.
        cambio (*json.getDynamicObject());
        ASSERT_TRUE (catalogo.replaceWithText (juce::JSON::toString (json)));
    }

    // The short form for tests that need no Aceptado. It reads confianza at the moment of the
    // call, so a test sets keys and the last accepted date before it. Nothing is kept on disk by
    // the test here; comprobarYGuardar does that.
    gestor::Resultado comprobar (gestor::Catalogo& c)
    {
        return gestor::comprobarCatalogo (gestor::Origen (direccion), c, corte, confianza);
    }

    // Order matters from here on: members are built as declared, and the server needs the folder,
    // the catalog's path needs the folder, and the address needs the server. They are destroyed in
    // reverse, so the server goes before its folder.
    CarpetaTemporal sitio;
    ServidorPrueba servidor { sitio.carpeta };
    juce::File catalogo = sitio.carpeta.getChildFile ("cat/catalogo.json");
    juce::String direccion = servidor.direccion ("cat/catalogo.json");
    // Holds the keys to believe (conjunto.todas) and the date of the last catalog accepted
    // (ultimoPublicado). While that date is empty, no catalog is refused as older.
    gestor::Confianza confianza;
    gestor::Corte corte;
};

TEST_F (Firmado, UnCatalogoFirmadoSeLeeYDiceCuandoSePublico)
{
    gestor::Catalogo c;
    // No earlier date is set yet, so this first check rests on the signature and on the catalog's
    // own dates.
    ASSERT_TRUE (comprobar (c).wasOk());

    EXPECT_TRUE (c.firmado);
    ASSERT_EQ (c.plugins.size(), 2);
    EXPECT_EQ (c.plugins[0].sha256.length(), 64);
    EXPECT_EQ (c.publicado, juce::JSON::parse (catalogo)["publicado"].toString());
    // One request shows that the signature came from its own file beside the catalog: this fixture
    // writes no signed document.
    EXPECT_EQ (servidor.peticiones ("cat/catalogo.json.firma"), 1);

    // The same catalog again, or one published later, is accepted.
    confianza.ultimoPublicado = c.publicado;
    ASSERT_TRUE (comprobar (c).wasOk());
    // One second before the catalog's own date is enough to make it the later one. With the equal
    // date checked just above, this shows that only a strictly earlier publication is refused.
    confianza.ultimoPublicado = gestor::escribirFechaUtc (*gestor::leerFechaUtc (c.publicado) - 1);
    ASSERT_TRUE (comprobar (c).wasOk());

    // So is one from a maker's clock a little ahead of this one.
    const auto dentroDelMargen = gestor::escribirFechaUtc (gestor::segundosAhora() + gestor::margenFechaFutura - 3600);
    // An hour inside the margin leaves room for the time the test takes; the refusals below use an
    // hour past it. The edit needs no signing step, as the server signs the new content when
    // asked.
    cambiar ([&] (auto& o) { o.setProperty ("publicado", dentroDelMargen); });
    ASSERT_TRUE (comprobar (c).wasOk());
    EXPECT_EQ (c.publicado, dentroDelMargen);
}

TEST_F (Firmado, CadaCatalogoQueNoSeDebeCreerSeRechazaYNoCambiaNada)
{
    const auto otras = juce::File ("~/otras");
    const auto firma = catalogo.getSiblingFile ("catalogo.json.firma");
    const auto noValida = juce::String::fromUTF8 ("Firma no válida: ") + direccion;
    const auto publicando = juce::String::fromUTF8 ("El fabricante está publicando; prueba dentro de unos minutos");
    // Read once, so that the date put in the catalog and the date in the expected message are the
    // same text even if the seconds move on during the test.
    const auto ahora = gestor::segundosAhora();
    // Days back from now, so a negative count is in the future: hace (3) is three days ago and
    // hace (-365) a year ahead.
    const auto hace = [ahora] (int dias) { return gestor::escribirFechaUtc (ahora - dias * 86400); };
    const auto pasadoElMargen = gestor::escribirFechaUtc (ahora + gestor::margenFechaFutura + 3600);
    const auto caducado = [] (const juce::String& caduca)
    {
        return juce::String::fromUTF8 ("Catálogo caducado el ") + caduca
             + juce::String::fromUTF8 (": el fabricante no lo ha renovado, o la fecha de este equipo no es correcta");
    };
    const auto conFechaFutura = [] (const juce::String& publicado)
    {
        return juce::String::fromUTF8 ("Catálogo con fecha futura: ") + publicado
             + " (revisa la fecha de este equipo o avisa al fabricante: uno de los dos relojes va mal)";
    };

    // Two files whose signature does not hold, asked for again past the caches, are read as a
    // publication half done: no signature in them tells one from a forgery. The signed document
    // tells them apart (FirmadoConOtraPublicacion).
    struct Caso { const char* nombre; std::function<void()> preparar; juce::String mensaje; };
    // Each row prepares one thing wrong and gives the whole message expected. A signature that
    // cannot be fetched is told apart by cause: a 404 is a missing signature, while a 500 is
    // reported as an HTTP error with the signature's own address.
    const std::vector<Caso> casos {
        { "one byte changed after signing", [&]
          {
              // Signed before the edit on purpose: the file then holds a true signature of the old
              // bytes. Were the catalog changed first, the signature would hold and the case would
              // show nothing.
              ASSERT_TRUE (firma.replaceWithText (firmar (claves, catalogo)));
              auto texto = catalogo.loadFileAsString();
              ASSERT_TRUE (catalogo.replaceWithText (texto.replace ("\"2.0\"", "\"2.1\"")));
          },
          publicando },
        { "signed by another key", [&]
          {
              // The pair is well made and the signature is true, but its public key is not in
              // confianza, so it fails just as a changed byte does.
              ASSERT_EQ (nuevaClave (otras).length(), 44);
              ASSERT_TRUE (firma.replaceWithText (firmar (otras, catalogo)));
          },
          publicando },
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
              // Both dates are needed: the catalog is moved to three days ago and the last
              // accepted one to two days ago. Three days ago comes before two, so it is refused,
              // and the message names both.
              cambiar ([&] (auto& o) { o.setProperty ("publicado", hace (3)); });
              confianza.ultimoPublicado = hace (2);
          },
          juce::String::fromUTF8 ("Catálogo antiguo: ") + hace (3) + juce::String::fromUTF8 (" (ya se aceptó uno del ") + hace (2) + ")" },
        { "expired", [&] { cambiar ([&] (auto& o) { o.setProperty ("publicado", hace (40)); o.setProperty ("caduca", hace (10)); }); },
          caducado (hace (10)) },
        { "published by a clock a year ahead", [&] { cambiar ([&] (auto& o) { o.setProperty ("publicado", hace (-365)); }); },
          conFechaFutura (hace (-365)) },
        { "published an hour past the margin", [&] { cambiar ([&] (auto& o) { o.setProperty ("publicado", pasadoElMargen); }); },
          conFechaFutura (pasadoElMargen) },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        // Writes the catalog anew, since many cases leave it changed or not even an object.
        SetUp();
        // A signature file left by an earlier case would be served in place of one made by the
        // server for the present bytes, so it goes along with the faults and the accepted date,
        // none of which SetUp resets.
        firma.deleteFile();
        servidor.averiar ("cat/catalogo.json.firma", {});
        servidor.averiar ("cat/catalogo.json", {});
        confianza.ultimoPublicado = {};
        // Must come after all the resets, which would otherwise undo the case.
        caso.preparar();

        gestor::Catalogo c;
        // A mark to find again: a refused check must leave the caller's catalog as it was, so this
        // text has to survive and the plugin list has to stay empty.
        c.versionGestor = "el de antes";
        const auto r = comprobar (c);

        EXPECT_EQ (r.getErrorMessage(), caso.mensaje);
        // A refusal must not be classed as unreadable, not even for the JSON array or the version
        // without quotes, whose messages speak of the catalog's form.
        EXPECT_FALSE (r.es (gestor::Resultado::Tipo::ilegible));
        EXPECT_EQ (c.versionGestor, "el de antes");
        EXPECT_TRUE (c.plugins.isEmpty());
    }
}

TEST_F (Firmado, SinClaveOUnArchivoLocalNoSePideFirma)
{
    // With this fault a request for the signature would end in a refusal, so success below already
    // means that none was needed; the count at the end confirms it.
    servidor.averiar ("cat/catalogo.json.firma", "estado/404");
    // Without these dates a signed catalog would be refused, as the table above shows for
    // "publicado". The two checks here must not ask for them.
    cambiar ([] (auto& o) { o.removeProperty ("publicado"); o.removeProperty ("caduca"); });

    gestor::Catalogo c;
    // A path on disk: the keys are set, yet the catalog is read without a signature and comes out
    // as not signed.
    ASSERT_TRUE (gestor::comprobarCatalogo (gestor::Origen (catalogo.getFullPathName()), c, corte, confianza).wasOk());
    EXPECT_FALSE (c.firmado);
    EXPECT_EQ (c.plugins.size(), 2);

    // The same catalog through the server, now with an empty Confianza: with no key to believe
    // there is nothing to check a signature against, so it is accepted as unsigned.
    ASSERT_TRUE (gestor::comprobarCatalogo (gestor::Origen (direccion), c, corte, {}).wasOk());
    EXPECT_FALSE (c.firmado);
    EXPECT_EQ (servidor.peticiones ("cat/catalogo.json.firma"), 0);
}

TEST_F (Firmado, UnServidorQueNoRespondeEsUnFalloDeRedYNoUnaFirma)
{
    PuertoCerrado cerrado;
    gestor::Catalogo c;
    const auto origen = cerrado.direccion ("cat/catalogo.json");
    // Keys are set, so a signature would be required; the message must still be the refused
    // connection, with host and port, and not a missing or invalid signature.
    const auto r = gestor::comprobarCatalogo (gestor::Origen (origen), c, corte, confianza);

    EXPECT_EQ (r.getErrorMessage(), juce::String::fromUTF8 ("Conexión rechazada: ") + juce::URL (origen).getDomain() + ":"
                                        + juce::String (juce::URL (origen).getPort()));
}

// The catalog published before this one, from a server or an edge that has not caught up, beside
// it in cat/viejo.json, its signature and its signed document.
class FirmadoConOtraPublicacion : public Firmado
{
protected:
    // The base runs first because the earlier publication is made from the catalog it writes.
    void SetUp() override
    {
        Firmado::SetUp();
        auto json = juce::JSON::parse (catalogo);
        json.getDynamicObject()->setProperty ("publicado", gestor::escribirFechaUtc (gestor::segundosAhora() - 3600));
        // Gives the earlier publication a version of its own for the first plugin, 1.9 against
        // 2.0, so that a test can tell from the result which of the two was read.
        json["plugins"][0]["sistemas"]["Linux"].getDynamicObject()->setProperty ("version", "1.9");
        ASSERT_TRUE (viejo.replaceWithText (juce::JSON::toString (json)));
        escribirDocumentoFirmado (viejo);
    }

    // Checks, and keeps what was accepted as the controller does.
    gestor::Aceptado comprobarYGuardar (gestor::Catalogo& c)
    {
        gestor::Aceptado aceptado;
        EXPECT_TRUE (gestor::comprobarCatalogo (gestor::Origen (direccion), c, corte, confianza, &aceptado).wasOk());
        EXPECT_TRUE (gestor::guardarCopia (gestor::Origen (direccion), aceptado.copia).wasOk());
        confianza.ultimoPublicado = c.publicado;
        return aceptado;
    }

    juce::File viejo = sitio.carpeta.getChildFile ("cat/viejo.json");
};

TEST_F (FirmadoConOtraPublicacion, ElDocumentoFirmadoSeLeePrimeroYSinElLosDosArchivos)
{
    struct Caso { const char* nombre; std::function<void()> preparar; int documento, catalogo, firma; };
    // The numbers are the requests expected for the signed document, the catalog and its
    // signature. The document is asked for first in every row; 1, 0, 0 means it was enough, and 1,
    // 1, 1 that the check went on to the two files. A later layout does so as well, while an
    // earlier one is refused in the next test.
    const std::vector<Caso> casos {
        { "no signed document: the two files", [] {}, 1, 1, 1 },
        { "a signed document, alone", [&] { escribirDocumentoFirmado (catalogo); }, 1, 0, 0 },
        { "a signed document of a later layout: the two files beside it", [&]
          {
              escribirDocumentoFirmado (catalogo);
              const auto f = catalogo.getSiblingFile ("catalogo.firmado.json");
              ASSERT_TRUE (f.replaceWithText (f.loadFileAsString().replace ("\"formato\":1", "\"formato\":2")));
          },
          1, 1, 1 },
        { "a signed document the server cannot give: the two files", [&] { servidor.averiar ("cat/catalogo.firmado.json", "estado/500"); }, 1, 1, 1 },
        { "a signed document a store hides: the two files", [&] { servidor.averiar ("cat/catalogo.firmado.json", "estado/403"); }, 1, 1, 1 },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        servidor.averiar ("cat/catalogo.firmado.json", {});
        // Drops any kept copy, so that every case starts with nothing stored and the catalog
        // counts as new.
        vaciarHogar();
        catalogo.getSiblingFile ("catalogo.firmado.json").deleteFile();
        caso.preparar();
        // The server's counts run on through the whole test, so each case compares differences,
        // not totals.
        const auto antes = std::make_tuple (servidor.peticiones ("cat/catalogo.firmado.json"), servidor.peticiones ("cat/catalogo.json"),
                                            servidor.peticiones ("cat/catalogo.json.firma"));

        gestor::Catalogo c;
        gestor::Aceptado aceptado;
        ASSERT_TRUE (gestor::comprobarCatalogo (gestor::Origen (direccion), c, corte, confianza, &aceptado).wasOk());
        EXPECT_TRUE (c.firmado);
        EXPECT_EQ (c.plugins.size(), 2);
        // The kept bytes are those of the catalog itself by either way, not those of the signed
        // document around it.
        EXPECT_EQ (aceptado.copia.bytes, bytesDe (catalogo));
        EXPECT_TRUE (aceptado.nuevo);

        EXPECT_EQ (servidor.peticiones ("cat/catalogo.firmado.json") - std::get<0> (antes), caso.documento);
        EXPECT_EQ (servidor.peticiones ("cat/catalogo.json") - std::get<1> (antes), caso.catalogo);
        EXPECT_EQ (servidor.peticiones ("cat/catalogo.json.firma") - std::get<2> (antes), caso.firma);
    }
}

TEST_F (FirmadoConOtraPublicacion, UnDocumentoFirmadoQueNoValeNoSeSustituyePorLosDosArchivos)
{
    const auto noValida = juce::String::fromUTF8 ("Firma no válida: ") + direccion;
    const auto firmado = catalogo.getSiblingFile ("catalogo.firmado.json");
    const auto otras = juce::File ("~/otras");
    // Edits the signed document as raw text, without signing again; inside this test it hides the
    // fixture's cambiar, which edits the catalog.
    const auto cambiar = [&] (const char* de, const juce::String& a)
    {
        escribirDocumentoFirmado (catalogo);
        const auto texto = firmado.loadFileAsString();
        // Without this a pattern that no longer matched would leave the document whole, and the
        // case would be testing a valid one.
        ASSERT_TRUE (texto.contains (de));
        ASSERT_TRUE (firmado.replaceWithText (texto.replace (de, a)));
    };

    struct Caso { const char* nombre; std::function<void()> preparar; juce::String mensaje; };
    // The catalog travels as a string inside the document, so its quotes are escaped there and the
    // pattern for "2.0" needs the backslashes. Renaming a field, or adding "otro" to take the old
    // value, keeps the JSON well formed, so the refusal comes from the content and not from the
    // parser.
    const std::vector<Caso> casos {
        { "the signature of the earlier publication", [&] { escribirDocumentoFirmado (catalogo, firmar (claves, viejo)); }, noValida },
        { "signed by another key", [&]
          {
              ASSERT_EQ (nuevaClave (otras).length(), 44);
              escribirDocumentoFirmado (catalogo, firmar (otras, catalogo));
          },
          noValida },
        { "a catalog that is no text", [&] { cambiar ("\"catalogo\":\"", "\"catalogo\":1,\"otro\":\""); }, noValida },
        { "a catalog with one character changed", [&] { cambiar ("\\\"2.0\\\"", "\\\"2.1\\\""); }, noValida },
        { "no signature", [&] { cambiar ("\"firma\":", "\"sin firma\":"); }, noValida },
        { "its layout as text", [&] { cambiar ("\"formato\":1", "\"formato\":\"1\""); }, noValida },
        { "an earlier layout", [&] { cambiar ("\"formato\":1", "\"formato\":0"); }, noValida },
        { "no layout", [&] { cambiar ("\"formato\":1,", ""); }, noValida },
        { "a JSON array", [&] { ASSERT_TRUE (firmado.replaceWithText ("[ 1 ]")); }, noValida },
        { "an empty answer", [&] { servidor.averiar ("cat/catalogo.firmado.json", "vacio"); }, noValida },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        servidor.averiar ("cat/catalogo.firmado.json", {});
        firmado.deleteFile();
        caso.preparar();
        // A valid pair of files is there to be read in every case, so only an unchanged count
        // shows that a bad signed document stops the check instead of sending it on to them.
        const auto antes = servidor.peticiones ("cat/catalogo.json") + servidor.peticiones ("cat/catalogo.json.firma");

        gestor::Catalogo c;
        c.versionGestor = "el de antes";
        const auto r = comprobar (c);

        EXPECT_EQ (r.getErrorMessage(), caso.mensaje);
        EXPECT_EQ (c.versionGestor, "el de antes");
        EXPECT_EQ (servidor.peticiones ("cat/catalogo.json") + servidor.peticiones ("cat/catalogo.json.firma"), antes)
            << "the two files are read only where there is no signed document";
    }
}

TEST_F (FirmadoConOtraPublicacion, DosArchivosQueNoCasanSePidenOtraVezPasadasLasCaches)
{
    const auto publicando = juce::String::fromUTF8 ("El fabricante está publicando; prueba dentro de unos minutos");

    // averia: what the catalog's path, or its signature's, answers in place of its own file.
    struct Caso { const char* nombre; const char* ruta; const char* averia; bool aceptado; };
    // The rows starting with "cache/" give the old file only until the request that goes past the
    // caches, so the second try finds a matching pair. Those with "como/" give it both times, and
    // the check ends by saying that the maker is publishing.
    const std::vector<Caso> casos {
        { "the new catalog, and the old signature from an edge", "cat/catalogo.json.firma", "cache/cat/viejo.json.firma", true },
        { "the old catalog from an edge, and the new signature", "cat/catalogo.json", "cache/cat/viejo.json", true },
        { "the new catalog, and the old signature still", "cat/catalogo.json.firma", "como/cat/viejo.json.firma", false },
        { "the old catalog still, and the new signature", "cat/catalogo.json", "como/cat/viejo.json", false },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        servidor.averiar ("cat/catalogo.json", {});
        servidor.averiar ("cat/catalogo.json.firma", {});
        servidor.averiar (caso.ruta, caso.averia);
        const auto antes = servidor.peticiones ("cat/catalogo.json") + servidor.peticiones ("cat/catalogo.json.firma");

        gestor::Catalogo c;
        c.versionGestor = "el de antes";
        const auto r = comprobar (c);

        // Two files, each asked for twice: 2 x 2 = 4. The request for the signed document, which
        // is not there, is left out of the sum.
        EXPECT_EQ (servidor.peticiones ("cat/catalogo.json") + servidor.peticiones ("cat/catalogo.json.firma") - antes, 4) << "each asked for again once";
        EXPECT_EQ (servidor.ultimaSolicitud ("cat/catalogo.json")["cache-control"], "no-cache");
        EXPECT_EQ (servidor.ultimaSolicitud ("cat/catalogo.json.firma")["cache-control"], "no-cache");

        if (caso.aceptado)
        {
            ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
            // The earlier publication says 1.9 here, so 2.0 shows that the second answers were
            // used.
            EXPECT_EQ (c.plugins[0].version, "2.0") << "the new publication";
        }
        else
        {
            EXPECT_EQ (r.getErrorMessage(), publicando);
            EXPECT_EQ (c.versionGestor, "el de antes");
        }
    }
}

TEST_F (FirmadoConOtraPublicacion, UnaPaginaDeLaRedNoEsUnaFirmaNoValida)
{
    escribir (sitio.carpeta.getChildFile ("entrar.html"), "<!DOCTYPE html><html><body>Bienvenido al hotel</body></html>");
    escribir (sitio.carpeta.getChildFile ("entrar.txt"), "Please log in");

    // What each path answers, as a network that puts a page of its own in place of every answer.
    struct Caso { const char* nombre; std::vector<std::pair<const char*, const char*>> averias; };
    // A page may stand in for any of the three answers. The rows about the catalog or the
    // signature give 404 for the signed document, since the check would otherwise be content with
    // it and never ask for the two files. Status 511 is the standard one for a network that wants
    // a login, and needs no page to be recognised.
    const std::vector<Caso> casos {
        { "a hotel's, for every address", { { "cat/catalogo.firmado.json", "estado/200/entrar.html" }, { "cat/catalogo.json", "estado/200/entrar.html" },
                                             { "cat/catalogo.json.firma", "estado/200/entrar.html" } } },
        { "for the signed document", { { "cat/catalogo.firmado.json", "estado/200" } } },
        { "plain text for the signed document", { { "cat/catalogo.firmado.json", "estado/200/entrar.txt" } } },
        { "for the catalog", { { "cat/catalogo.firmado.json", "estado/404" }, { "cat/catalogo.json", "estado/200" } } },
        { "for the signature", { { "cat/catalogo.firmado.json", "estado/404" }, { "cat/catalogo.json.firma", "estado/200" } } },
        { "one that says what it is", { { "cat/catalogo.firmado.json", "estado/511" } } },
    };

    // A valid document is in place throughout, so each failure below comes from the fault set on a
    // path and not from a file that is missing.
    escribirDocumentoFirmado (catalogo);

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);

        // Clears all three paths, since a case may set fewer of them than the one before.
        for (const auto* ruta : { "cat/catalogo.firmado.json", "cat/catalogo.json", "cat/catalogo.json.firma" })
            servidor.averiar (ruta, {});

        for (const auto& [ruta, como] : caso.averias)
            servidor.averiar (ruta, como);

        gestor::Catalogo c;
        c.versionGestor = "el de antes";
        const auto r = comprobar (c);

        // The type matters as much as the text: a page from the network must be told apart from a
        // signature that does not hold, even when it arrives with status 200 or as plain text.
        EXPECT_TRUE (r.es (gestor::Resultado::Tipo::portal)) << r.getErrorMessage();
        EXPECT_EQ (r.getErrorMessage(), juce::String::fromUTF8 ("La red pide iniciar sesión (portal): abre el navegador"));
        EXPECT_EQ (c.versionGestor, "el de antes");
    }
}

TEST_F (FirmadoConOtraPublicacion, LoGuardadoSoloSePideSiCambioYSeVuelveAComprobar)
{
    // documento chooses what the server offers: the signed document, or only the catalog and its
    // signature. The same steps must hold for both.
    struct Caso { const char* nombre; bool documento; };

    for (const auto& caso : { Caso { "the signed document", true }, Caso { "the two files", false } })
    {
        SCOPED_TRACE (caso.nombre);
        vaciarHogar();
        // The date accepted in the first round is cleared along with the kept copy, so the second
        // round starts as a first check would.
        confianza.ultimoPublicado = {};
        catalogo.getSiblingFile ("catalogo.firmado.json").deleteFile();

        if (caso.documento)
            escribirDocumentoFirmado (catalogo);

        gestor::Catalogo c;
        comprobarYGuardar (c);

        // Unchanged: asked only if it changed, answered 304 without a body, and the kept copy's signature and dates hold again.
        const auto rutas = caso.documento ? juce::StringArray ("cat/catalogo.firmado.json") : juce::StringArray ("cat/catalogo.json", "cat/catalogo.json.firma");
        // Body bytes sent so far for each path, in the order of rutas; equal totals after the next
        // check mean that no body was sent again.
        std::vector<juce::int64> cuerpos;

        for (const auto& ruta : rutas)
            cuerpos.push_back (servidor.bytesEnviados (ruta));

        gestor::Catalogo otra;
        gestor::Aceptado aceptado;
        ASSERT_TRUE (gestor::comprobarCatalogo (gestor::Origen (direccion), otra, corte, confianza, &aceptado).wasOk());
        EXPECT_TRUE (otra.firmado);
        EXPECT_EQ (otra.plugins.size(), 2);
        // Accepted, but from the copy already kept, so there is nothing new to store.
        EXPECT_FALSE (aceptado.nuevo);

        for (int i = 0; i < rutas.size(); ++i)
        {
            // Both files carry the condition when there are two: the signature is not fetched
            // whole just because it is a separate request.
            EXPECT_TRUE (servidor.ultimaSolicitud (rutas[i])["if-none-match"].isNotEmpty()) << rutas[i];
            EXPECT_EQ (servidor.bytesEnviados (rutas[i]), cuerpos[(size_t) i]) << rutas[i];
        }

        // The maker did not renew it: the kept copy, expired, is refused as the server's would be.
        auto json = juce::JSON::parse (catalogo);
        const auto ayer = gestor::escribirFechaUtc (gestor::segundosAhora() - 86400);
        // Keeps the accepted date, so that the copy is refused for having expired and not for
        // being older than the last one.
        json.getDynamicObject()->setProperty ("publicado", c.publicado);
        json.getDynamicObject()->setProperty ("caduca", ayer);
        const auto caducado = sitio.carpeta.getChildFile ("caducado.json");
        ASSERT_TRUE (caducado.replaceWithText (juce::JSON::toString (json)));
        // Only the bytes and their signature are replaced, and the signature is a true one. The
        // rest of the copy stays as the check returned it, and the server's own files have not
        // changed. The message expected below carries yesterday's date, which is found only in
        // this kept copy.
        aceptado.copia.bytes = bytesDe (caducado);
        aceptado.copia.firma = firmar (claves, caducado);
        ASSERT_TRUE (gestor::guardarCopia (gestor::Origen (direccion), aceptado.copia).wasOk());

        EXPECT_EQ (comprobar (otra).getErrorMessage(), juce::String::fromUTF8 ("Catálogo caducado el ") + ayer
                                                           + juce::String::fromUTF8 (": el fabricante no lo ha renovado, o la fecha de este equipo no es correcta"));

        // A changed catalog comes whole.
        cambiar ([] (auto& o) { o.setProperty ("caduca", gestor::escribirFechaUtc (gestor::segundosAhora() + 86400)); });
        // The signed document holds its own copy of the catalog and does not follow the edit, so
        // it has to be written again.
        if (caso.documento)
            escribirDocumentoFirmado (catalogo);

        const auto r = gestor::comprobarCatalogo (gestor::Origen (direccion), otra, corte, confianza, &aceptado);
        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
        // The expired copy does not stand in the way: the new content is fetched, accepted and
        // reported as new.
        EXPECT_TRUE (aceptado.nuevo);
        EXPECT_EQ (aceptado.copia.bytes, bytesDe (catalogo));
    }
}

TEST_F (FirmadoConOtraPublicacion, UnaPublicacionAnteriorDejaLaGuardadaMientrasSigaValiendo)
{
    gestor::Catalogo c;
    // Kept aside as the good copy, to be stored again before each case, since two of them
    // overwrite the one on disk.
    const auto guardada = comprobarYGuardar (c).copia;
    const auto antiguo = juce::String::fromUTF8 ("Catálogo antiguo: ") + juce::JSON::parse (viejo)["publicado"].toString()
                       + juce::String::fromUTF8 (" (ya se aceptó uno del ") + c.publicado + ")";

    // Each case has the server, or an edge of it, give the publication before the one kept.
    struct Caso { const char* nombre; std::function<void()> preparar; juce::String mensaje; };
    // An empty message means that the check succeeds with the kept copy in place of the older
    // publication. That needs a kept copy whose signature holds; otherwise the refusal as too old
    // stands, naming both dates.
    const std::vector<Caso> casos {
        { "by the signed document", [&] { servidor.averiar ("cat/catalogo.firmado.json", "como/cat/viejo.firmado.json"); }, {} },
        { "by the two files", [&]
          {
              // Both files are switched together so that they make a valid older pair; switching
              // one alone would be taken for a publication half done.
              servidor.averiar ("cat/catalogo.json", "como/cat/viejo.json");
              servidor.averiar ("cat/catalogo.json.firma", "como/cat/viejo.json.firma");
          },
          {} },
        { "with nothing of the kept copy's signature (as an earlier manager kept it)", [&]
          {
              servidor.averiar ("cat/catalogo.firmado.json", "como/cat/viejo.firmado.json");
              // Only the bytes are given, so the copy is stored with no signature and cannot be
              // checked again.
              ASSERT_TRUE (gestor::guardarCopia (gestor::Origen (direccion), { guardada.bytes }).wasOk());
          },
          antiguo },
        { "with a kept copy signed by another key", [&]
          {
              servidor.averiar ("cat/catalogo.firmado.json", "como/cat/viejo.firmado.json");
              auto otra = guardada;
              ASSERT_EQ (nuevaClave (juce::File ("~/otras")).length(), 44);
              // A true signature of the right bytes, but by a key that is not in confianza: the
              // kept copy is held to the same keys as the server's answer.
              otra.firma = firmar (juce::File ("~/otras"), catalogo);
              ASSERT_TRUE (gestor::guardarCopia (gestor::Origen (direccion), otra).wasOk());
          },
          antiguo },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);

        for (const auto* ruta : { "cat/catalogo.firmado.json", "cat/catalogo.json", "cat/catalogo.json.firma" })
            servidor.averiar (ruta, {});

        ASSERT_TRUE (gestor::guardarCopia (gestor::Origen (direccion), guardada).wasOk());
        caso.preparar();

        gestor::Catalogo otra;
        gestor::Aceptado aceptado;
        const auto r = gestor::comprobarCatalogo (gestor::Origen (direccion), otra, corte, confianza, &aceptado);

        if (caso.mensaje.isEmpty())
        {
            ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
            EXPECT_TRUE (otra.firmado);
            EXPECT_EQ (otra.publicado, c.publicado);
            EXPECT_EQ (otra.plugins[0].version, "2.0");
            // The result must be the kept publication in full, date, version and bytes, and not
            // marked as new, though the server's answer was the older one.
            EXPECT_EQ (aceptado.copia.bytes, guardada.bytes);
            EXPECT_FALSE (aceptado.nuevo);
        }
        else
        {
            EXPECT_EQ (r.getErrorMessage(), caso.mensaje);
        }
    }
}

// A maker who signs with more than one key: the tests' key, which every manager built before knows,
// and two more, made after it.
class FirmadoConVariasClaves : public Firmado
{
protected:
    void SetUp() override
    {
        Firmado::SetUp();

        // The pairs are made only once for each test: the loop calls SetUp again and then finds
        // them in place, so the keys stay the same from case to case.
        for (const auto& carpeta : { nueva, reserva })
            ASSERT_TRUE (carpeta.getChildFile ("publica").existsAsFile() || nuevaClave (carpeta).length() == 44);
    }

    static juce::String publica (const juce::File& carpeta)
    {
        return carpeta.getChildFile ("publica").loadFileAsString().trim();
    }

    // The signature of the catalog's bytes as they stand by the secret key in carpeta.
    juce::String firmaDe (const juce::File& carpeta)
    {
        juce::MemoryBlock secreta;
        EXPECT_TRUE (gestor::firma::leerClave (carpeta.getChildFile ("secreta"), gestor::firma::bytesClaveSecreta, secreta));
        return gestor::firma::firmar (bytesDe (catalogo), secreta);
    }

    // Wraps the catalog's present bytes with any signatures given, true or not, without checking
    // them. This lets a case pair a key with the wrong signature. It is written as raw data, so
    // the document reaches the disk byte for byte.
    void escribirDocumento (const juce::String& firma, const std::vector<gestor::FirmaDeClave>& firmas)
    {
        const auto documento = gestor::escribirFirmado ({ bytesDe (catalogo), firma, firmas });
        ASSERT_TRUE (catalogo.getSiblingFile ("catalogo.firmado.json").replaceWithData (documento.getData(), documento.getSize()));
    }

    // A folder apart from the one the server gives out, declared before the two paths that are
    // built from it.
    CarpetaTemporal otras;
    juce::File nueva = otras.carpeta.getChildFile ("nueva");
    juce::File reserva = otras.carpeta.getChildFile ("reserva");
};

TEST_F (FirmadoConVariasClaves, CadaGestorCreeLaFirmaDeUnaClaveQueConoceYNombraLaQueNo)
{
    const auto noValida = juce::String::fromUTF8 ("Firma no válida: ") + direccion;
    // Expected only where the list names keys and the manager knows none of them. If a known key
    // is listed with a signature that fails, or there is no usable list, the answer is the plain
    // invalid signature.
    const auto desconocida = juce::String::fromUTF8 ("Catálogo firmado con una clave que este gestor no conoce: "
                                                     "descarga el gestor de nuevo desde la web del fabricante");

    // conoce: the keys the manager was built with; firma: the document's own signature; lista: its
    // list of signatures by key; mensaje: the refusal, none when it is believed.
    struct Caso { const char* nombre; std::function<juce::StringArray()> conoce; std::function<void()> preparar; juce::String mensaje; };
    // One signature that holds by one known key is enough, wherever it stands. In the third row
    // the document's own signature and the first entry are by a key this manager lacks, and the
    // second entry, by its backup key, makes it accepted.
    const std::vector<Caso> casos {
        { "a manager of the old key, during a change of keys", [&] { return confianza.conjunto.todas; }, [&]
          { escribirDocumento (firmaDe (claves), { { publica (claves), firmaDe (claves) }, { publica (nueva), firmaDe (nueva) } }); },
          {} },
        { "a manager of the new key, during a change of keys", [&] { return juce::StringArray { publica (nueva) }; }, [&]
          { escribirDocumento (firmaDe (claves), { { publica (claves), firmaDe (claves) }, { publica (nueva), firmaDe (nueva) } }); },
          {} },
        { "a manager of two keys, signed by its backup one", [&] { return juce::StringArray { publica (nueva), publica (reserva) }; }, [&]
          { escribirDocumento (firmaDe (claves), { { publica (claves), firmaDe (claves) }, { publica (reserva), firmaDe (reserva) } }); },
          {} },
        { "the two files, signed by a backup key", [&] { return juce::StringArray { publica (nueva), publica (reserva) }; }, [&]
          { ASSERT_TRUE (catalogo.getSiblingFile ("catalogo.json.firma").replaceWithText (firmaDe (reserva))); },
          {} },
        { "signed only by keys made after the manager", [&] { return confianza.conjunto.todas; }, [&]
          { escribirDocumento (firmaDe (nueva), { { publica (nueva), firmaDe (nueva) }, { publica (reserva), firmaDe (reserva) } }); },
          desconocida },
        { "a known key named beside another key's signature", [&] { return confianza.conjunto.todas; }, [&]
          { escribirDocumento (firmaDe (nueva), { { publica (claves), firmaDe (nueva) } }); },
          noValida },
        { "a known key named beside the signature of other bytes", [&] { return juce::StringArray { publica (nueva) }; }, [&]
          {
              // Taken before the edit, so it belongs to the old bytes. The document's own
              // signature is made after it and does hold, but by a key this manager does not know,
              // so neither of the two counts.
              const auto deOtros = firmaDe (nueva);
              ASSERT_TRUE (catalogo.replaceWithText (catalogo.loadFileAsString().replace ("\"2.0\"", "\"2.1\"")));
              escribirDocumento (firmaDe (claves), { { publica (nueva), deOtros } });
          },
          noValida },
        { "another key's signature and no list, as a tool before the list wrote it", [&] { return confianza.conjunto.todas; }, [&]
          { escribirDocumento (firmaDe (nueva), {}); },
          noValida },
        { "a list that is no list", [&] { return juce::StringArray { publica (nueva) }; }, [&]
          {
              escribirDocumento (firmaDe (claves), { { publica (nueva), firmaDe (nueva) } });
              const auto documento = catalogo.getSiblingFile ("catalogo.firmado.json");
              // The entries move to "otro" and the JSON stays well formed; the signature in them
              // would have been believed, so the refusal comes from "firmas" being a number.
              ASSERT_TRUE (documento.replaceWithText (documento.loadFileAsString().replace ("\"firmas\":[", "\"firmas\":1,\"otro\":[")));
          },
          noValida },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        // Restores the catalog, which one case edits, and the original keys, which the first row
        // and others read through conoce.
        SetUp();
        catalogo.getSiblingFile ("catalogo.firmado.json").deleteFile();
        // One case leaves a signature file here, which the next must not find.
        catalogo.getSiblingFile ("catalogo.json.firma").deleteFile();
        caso.preparar();
        // Set after SetUp, which puts back the tests' key alone, and before the check, which reads
        // it.
        confianza.conjunto.todas = caso.conoce();

        gestor::Catalogo c;
        gestor::Aceptado aceptado;
        const auto r = gestor::comprobarCatalogo (gestor::Origen (direccion), c, corte, confianza, &aceptado);

        if (caso.mensaje.isNotEmpty())
        {
            EXPECT_EQ (r.getErrorMessage(), caso.mensaje);
            // The type of its own goes with that one message and no other, so a caller can tell
            // "get a new manager" from a bad signature.
            EXPECT_EQ (r.es (gestor::Resultado::Tipo::claveDesconocida), caso.mensaje == desconocida);
            EXPECT_TRUE (c.plugins.isEmpty());
            continue;
        }

        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
        EXPECT_TRUE (c.firmado);
        EXPECT_EQ (c.plugins.size(), 2);

        // What is kept is the signature this manager believed, so that the next check, answered
        // 304, believes the kept copy by it.
        EXPECT_TRUE (gestor::firma::validaPorAlguna (aceptado.copia.bytes, aceptado.copia.firma, confianza.conjunto.todas));
        ASSERT_TRUE (gestor::guardarCopia (gestor::Origen (direccion), aceptado.copia).wasOk());
        // Checks again with the copy now stored. Were another signature kept, such as the
        // document's own by a key this manager lacks, the copy would not hold here.
        ASSERT_TRUE (gestor::comprobarCatalogo (gestor::Origen (direccion), c, corte, confianza).wasOk());
    }
}
