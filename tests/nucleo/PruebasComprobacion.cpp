/*
 * Checks how a catalog is fetched from the web or a file, judged, and matched against the bundles
 * installed on this machine. The fixture serves a temporary folder over a local HTTP server, so a
 * file written there can be read both by path and by address. Most tests rewrite a file or make
 * the server misbehave, call comprobarCatalogo, and look at the result's kind or message and at
 * the catalog passed in. A failed check must leave that catalog as it was. Fetching pictures and
 * saving the accepted copy are separate steps that the caller takes after a check.
 */
#include <Hogar.h>
#include <Plazos.h>
#include <ServidorPrueba.h>
#include <base/Fecha.h>
#include <catalogo/CatalogoGuardado.h>
#include <catalogo/Comprobacion.h>
#include <catalogo/Json.h>
#include <catalogo/Versiones.h>
#include <disco/Lugares.h>
#include <imagenes/Imagenes.h>
#include <gtest/gtest.h>
#include <future>

class Comprobacion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before the bundles of A and B are made, so that each test starts from the same
        // installed plugins.
        vaciarHogar();
        escribir ("img/a.png", "imagen a");
        escribir ("img/b.png", "imagen b");
        // The four plugins differ in what is installed and in their picture: a is installed at 1.5
        // against 2.0 here, b is installed without a version, c is not installed and its picture
        // does not exist, and d has no picture. The raw string is closed and reopened around each
        // address because the server supplies it at run time.
        escribir ("catalogo.json", R"({ "gestor": { "version": "1.2" }, "plugins": [
            { "id": "a", "imagen": ")" + servidor.direccion ("img/a.png") + R"(", "sistemas": { "Linux": { "version": "2.0", "bundle": "A" } } },
            { "id": "b", "imagen": ")" + servidor.direccion ("img/b.png") + R"(", "sistemas": { "Linux": { "version": "1.0", "bundle": "B" } } },
            { "id": "c", "imagen": ")" + servidor.direccion ("img/falta.png") + R"(", "sistemas": { "Linux": { "version": "1.0", "bundle": "C" } } },
            { "id": "d", "sistemas": { "Linux": { "version": "1.0", "bundle": "D" } } } ] })");
        escribir ("pagina.html", "<html><body>Not found</body></html>");
        // Valid JSON whose top level is a list, to tell a wrong shape from broken text.
        escribir ("lista.json", "[ 1, 2 ]");

        const auto bundle = gestor::carpetaVst3().getChildFile ("A.vst3/Contents/Resources/moduleinfo.json");
        ASSERT_TRUE (bundle.create().wasOk() && bundle.replaceWithText (R"({ "Version": "1.5" })"));
        // B has a folder but no moduleinfo.json, so it counts as installed with an unknown
        // version, shown as "?".
        ASSERT_TRUE (gestor::carpetaVst3().getChildFile ("B.vst3").createDirectory().wasOk());
    }

    // Creates missing parent folders and replaces what the file held, so a test can overwrite the
    // catalog SetUp wrote. It returns void because ASSERT_TRUE needs that.
    void escribir (const juce::String& ruta, const juce::String& texto)
    {
        const auto f = sitio.carpeta.getChildFile (ruta);
        ASSERT_TRUE (f.create().wasOk() && f.replaceWithText (texto));
    }

    // The order of these members matters: the server is built from the folder's path, and being
    // declared later it is destroyed before the folder.
    CarpetaTemporal sitio;
    ServidorPrueba servidor { sitio.carpeta };
    gestor::Corte corte;
};

TEST_F (Comprobacion, LeeElCatalogoDeLaWebODeUnArchivo)
{
    // A file whose name merely starts like an address is a file all the same.
    ASSERT_TRUE (sitio.carpeta.getChildFile ("catalogo.json").copyFileTo (sitio.carpeta.getChildFile ("httpx.json")));
    const auto antes = juce::File::getCurrentWorkingDirectory();
    // The working directory is changed only while the relative origin is built, and restored
    // before anything is read. The origin must therefore fix its full path on construction;
    // resolved later, httpx.json would be looked for in the wrong folder.
    ASSERT_TRUE (sitio.carpeta.setAsCurrentWorkingDirectory());
    const gestor::Origen relativo ("httpx.json");
    antes.setAsCurrentWorkingDirectory();

    for (const auto& origen : { gestor::Origen (servidor.direccion ("catalogo.json")),
                                gestor::Origen (sitio.carpeta.getChildFile ("catalogo.json").getFullPathName()), relativo })
    {
        SCOPED_TRACE (origen.texto());
        gestor::Catalogo c;
        ASSERT_TRUE (gestor::comprobarCatalogo (origen, c, corte).wasOk());

        EXPECT_EQ (c.versionGestor, "1.2");
        ASSERT_EQ (c.plugins.size(), 4);
        EXPECT_EQ (c.plugins[0].instalada.texto(), "1.5");
        // "?" means installed without a known version; the empty text on the next line means not
        // installed.
        EXPECT_EQ (c.plugins[1].instalada.texto(), "?");
        EXPECT_EQ (c.plugins[2].instalada.texto(), "");
    }

    // The pictures come afterwards, from whoever shows the catalog.
    EXPECT_EQ (servidor.peticiones ("img/a.png") + servidor.peticiones ("img/falta.png"), 0);
}

TEST_F (Comprobacion, FaltanLasImagenesQueNoEstanEnLaCacheCadaUnaUnaVez)
{
    const auto origen = servidor.direccion ("catalogo.json");
    // Five plugins, but two pictures to fetch: a and c share one address, d names no usable one
    // and e has none.
    escribir ("catalogo.json", R"({ "plugins": [
        { "id": "a", "imagen": ")" + servidor.direccion ("img/a.png") + R"(", "sistemas": { "Linux": { "bundle": "A" } } },
        { "id": "b", "imagen": ")" + servidor.direccion ("img/b.png") + R"(", "sistemas": { "Linux": { "bundle": "B" } } },
        { "id": "c", "imagen": ")" + servidor.direccion ("img/a.png") + R"(", "sistemas": { "Linux": { "bundle": "C" } } },
        { "id": "d", "imagen": "https://..", "sistemas": { "Linux": { "bundle": "D" } } },
        { "id": "e", "sistemas": { "Linux": { "bundle": "E" } } } ] })");
    gestor::Catalogo c;
    ASSERT_TRUE (gestor::comprobarCatalogo (gestor::Origen (origen), c, corte).wasOk());

    const auto a = servidor.direccion ("img/a.png");
    const auto b = servidor.direccion ("img/b.png");
    EXPECT_EQ (gestor::imagenesPorTraer (c, gestor::Origen (origen), false, gestor::segundosAhora()), juce::StringArray (a, b));

    ASSERT_TRUE (gestor::traerImagen (b, corte).wasOk());
    // The picture of b is now in the cache and drops out of the list, while a's remains.
    EXPECT_EQ (gestor::imagenesPorTraer (c, gestor::Origen (origen), false, gestor::segundosAhora()), juce::StringArray (a));
}

TEST_F (Comprobacion, UnTextoQueNoEsObjetoNiListaEsUnFalloYDeLaWebUnaPaginaDeLaRed)
{
    PuertoCerrado cerrado;
    const auto sinServidor = cerrado.direccion ("catalogo.json");

    using Tipo = gestor::Resultado::Tipo;
    // estado is the HTTP status the result must carry, which is 0 for each failure here except the
    // plain HTTP error.
    struct Caso { juce::String origen; Tipo tipo; int estado; };
    // The kind depends on where the text came from as well as on the text: the same pagina.html is
    // a portal when served and merely unreadable as a local file. Status 511 also counts as a
    // portal, while 500 is reported with its number. The last case points at a good catalog, yet
    // the scheme in capitals makes it unreadable.
    const std::vector<Caso> casos {
        { servidor.direccion ("pagina.html"), Tipo::portal, 0 },
        { servidor.direccion ("_/estado/200"), Tipo::portal, 0 },
        { servidor.direccion ("_/estado/511"), Tipo::portal, 0 },
        { sitio.carpeta.getChildFile ("pagina.html").getFullPathName(), Tipo::ilegible, 0 },
        { servidor.direccion ("_/estado/500"), Tipo::http, 500 },
        { servidor.direccion ("_/vacio"), Tipo::ilegible, 0 },
        { sinServidor, Tipo::sinServidor, 0 },
        { sitio.carpeta.getChildFile ("no-existe.json").getFullPathName(), Tipo::ilegible, 0 },
        { servidor.direccion ("catalogo.json").replace ("http", "HTTP"), Tipo::ilegible, 0 },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.origen);
        gestor::Catalogo c;
        // A marker that a failed check must not overwrite.
        c.versionGestor = "sin tocar";
        const auto r = gestor::comprobarCatalogo (gestor::Origen (caso.origen), c, corte);
        EXPECT_TRUE (r.failed());
        EXPECT_EQ (r.tipo(), caso.tipo) << r.getErrorMessage();
        EXPECT_EQ (r.estado(), caso.estado);
        EXPECT_EQ (c.versionGestor, "sin tocar");
    }
}

TEST_F (Comprobacion, SoloSeLeeTextoSano)
{
    const std::string catalogo = R"({ "gestor": { "version": "1.2" }, "plugins": [] })";
    std::u16string utf16 = u"\uFEFF{ \"gestor\": { \"version\": \"1.2\" } }";

    struct Caso { const char* nombre; std::string bytes; bool leido; };
    // The refused texts hold bytes that are not valid UTF-8: 0xB0 cannot start a character, and
    // 0xE9 and 0xE6 announce further bytes that do not follow. In "cero" the JSON is complete
    // before the zero byte, so the bytes after it must be examined too. The UTF-16 text is built
    // with an explicit length, two bytes a unit, because it contains zero bytes.
    const std::vector<Caso> casos {
        { "utf16", std::string (reinterpret_cast<const char*> (utf16.data()), utf16.size() * 2), true },
        { "latin1", "{ \"gestor\": { \"version\": \"1.2\", \"notas\": \"40\xb0\" } }", false },  // JUCE would read it as Windows-1252
        { "latin1 kept as UTF-8", "{ \"gestor\": { \"version\": \"1.2\", \"notas\": \"Caf\xe9\" } }", false },
        { "cero", catalogo + std::string (1, '\0') + "\xe6", false },   // JUCE checks nothing after a zero byte
        { "roto", "{ \"gestor\": { \"version\": \"1.2\", \"notas\": \"\xe6\", \"x\": 1 } }", false },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        const auto archivo = sitio.carpeta.getChildFile (juce::String (caso.nombre) + ".json");
        // Written as raw bytes, since writing it as text could change the very encoding under
        // test.
        ASSERT_TRUE (archivo.replaceWithData (caso.bytes.data(), caso.bytes.size()));

        gestor::Catalogo c;
        const auto resultado = gestor::comprobarCatalogo (gestor::Origen (archivo.getFullPathName()), c, corte);
        EXPECT_EQ (resultado.wasOk(), caso.leido) << resultado.getErrorMessage();
        EXPECT_EQ (c.versionGestor, caso.leido ? "1.2" : "");
    }
}

TEST_F (Comprobacion, UnCatalogoMalEscritoSeRechazaNombrandoLoComoSeDio)
{
    escribir ("roto.json", "{ \"gestor\": { \"version\": \"1.3\" }\n  \"plugins\": [] }");
    // As a JSON number 1.10 equals 1.1, so a version without quotes could not be told from another
    // one.
    escribir ("numero.json", R"({ "plugins": [ { "id": "raz", "sistemas": { "Linux": { "version": 1.10, "bundle": "Raz" } } } ] })");
    // The detour through img/.. must appear unchanged in the message; a tidied path would fail the
    // comparison.
    const auto local = sitio.carpeta.getChildFile ("img").getFullPathName() + "/../roto.json";

    struct Caso { juce::String origen; juce::String fallo; };
    const std::vector<Caso> casos {
        { servidor.direccion ("lista.json"), "(una lista, no un objeto): " + servidor.direccion ("lista.json") },
        { servidor.direccion ("roto.json"), juce::String::fromUTF8 ("(línea 2, columna 3): ") + servidor.direccion ("roto.json") },
        { local, juce::String::fromUTF8 ("(línea 2, columna 3): ") + local },
        { servidor.direccion ("numero.json"), juce::String::fromUTF8 ("(versión de raz sin comillas): ") + servidor.direccion ("numero.json") },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.origen);
        gestor::Catalogo c;
        c.versionGestor = "viejo";
        const auto r = gestor::comprobarCatalogo (gestor::Origen (caso.origen), c, corte);

        EXPECT_EQ (r.getErrorMessage(), juce::String::fromUTF8 ("Catálogo no válido ") + caso.fallo);
        // Text that was read but is badly written is a different kind of failure from text that
        // could not be read.
        EXPECT_FALSE (r.es (gestor::Resultado::Tipo::ilegible));
        EXPECT_EQ (c.versionGestor, "viejo");
        EXPECT_TRUE (c.plugins.isEmpty());
    }
}

TEST_F (Comprobacion, UnCorteTerminaLaEsperaDelCatalogo)
{
    for (auto* ruta : { "_/detenido", "_/mudo" })
    {
        SCOPED_TRACE (ruta);
        // Lifts the cut made in the round before, which would otherwise still hold when this check
        // starts.
        corte.reanudar();
        // The check blocks this thread, so the cut has to come from another. The future is
        // declared first in the round and its destructor waits for the task, so a late cut cannot
        // spill into the next round.
        auto cortador = std::async (std::launch::async, [this, ruta]
        {
            // The cut comes once the request has arrived and its wait has begun.
            esperarSinMensajes ([&] { return servidor.peticiones (ruta) > 0; });
            dejarPasarSinMensajes (200);
            corte.cortar();
        });

        gestor::Catalogo c;
        const auto inicio = juce::Time::getMillisecondCounter();
        EXPECT_TRUE (gestor::comprobarCatalogo (gestor::Origen (servidor.direccion (ruta)), c, corte).failed());
        // The time includes the 200 ms pause before the cut. The subtraction is unsigned and stays
        // right if the counter wraps.
        EXPECT_LT (juce::Time::getMillisecondCounter() - inicio, msEnSeguida);
    }
}

TEST_F (Comprobacion, UnCatalogoSinFinSeRechazaSinLlenarLaMemoria)
{
    gestor::Catalogo c;
    EXPECT_TRUE (gestor::comprobarCatalogo (gestor::Origen (servidor.direccion ("_/infinito")), c, corte).failed());
    // More than the limit was sent, which shows that the size ended the reading and not some
    // earlier failure.
    EXPECT_GT (servidor.bytesEnviados ("_/infinito"), (juce::int64) gestor::tamanoMaximoCatalogo);
}

TEST_F (Comprobacion, UnCatalogoDeLaWebNoCopiaArchivosLocalesALaCache)
{
    escribir ("secreto.txt", "clave privada");
    // A file address, which a catalog could name as a picture to have a local file copied into the
    // cache.
    const auto local = juce::URL (sitio.carpeta.getChildFile ("secreto.txt")).toString (false);
    escribir ("catalogo.json", R"({ "plugins": [ { "id": "a", "imagen": ")" + local + R"(", "sistemas": { "Linux": { "bundle": "A" } } } ] })");

    gestor::Catalogo c;
    ASSERT_TRUE (gestor::comprobarCatalogo (gestor::Origen (servidor.direccion ("catalogo.json")), c, corte).wasOk());
    // The catalog itself is accepted; it is the local picture that is left out of the list. The
    // same text read from disk below does get it listed.
    EXPECT_EQ (gestor::imagenesPorTraer (c, gestor::Origen (servidor.direccion ("catalogo.json")), false, gestor::segundosAhora()), juce::StringArray());

    const auto archivo = sitio.carpeta.getChildFile ("catalogo.json").getFullPathName();
    ASSERT_TRUE (gestor::comprobarCatalogo (gestor::Origen (archivo), c, corte).wasOk());
    EXPECT_EQ (gestor::imagenesPorTraer (c, gestor::Origen (archivo), false, gestor::segundosAhora()), juce::StringArray (local)) << "a local catalog may name local pictures";
}

TEST_F (Comprobacion, UnaRespuestaQueNoEs200NuncaSeLeeComoCatalogo)
{
    // Error pages that hold JSON: an empty catalog, and one that names a plugin.
    escribir ("vacio.json", "{}");
    escribir ("otro.json", R"({ "plugins": [ { "id": "z", "sistemas": { "Linux": { "version": "9.0", "bundle": "Z" } } } ] })");

    // Each entry gives the status to answer with and the file to send as body. 203 is a success
    // code, yet it is refused like the errors.
    for (const auto* como : { "estado/503/vacio.json", "estado/404/vacio.json", "estado/500/otro.json", "estado/203/otro.json" })
    {
        SCOPED_TRACE (como);
        // Undoes the fault of the round before, so that the first check succeeds and fills the
        // catalog with four plugins.
        servidor.averiar ("catalogo.json", {});
        gestor::Catalogo c;
        ASSERT_TRUE (gestor::comprobarCatalogo (gestor::Origen (servidor.direccion ("catalogo.json")), c, corte).wasOk());
        ASSERT_EQ (c.plugins.size(), 4);

        servidor.averiar ("catalogo.json", como);
        const auto r = gestor::comprobarCatalogo (gestor::Origen (servidor.direccion ("catalogo.json")), c, corte);
        // The expected code is cut out of the entry: "estado/503/vacio.json" gives "503", hence
        // "HTTP 503: " and the address.
        EXPECT_EQ (r.getErrorMessage(), "HTTP " + juce::String (como).fromFirstOccurrenceOf ("/", false, false).upToFirstOccurrenceOf ("/", false, false)
                                            + ": " + servidor.direccion ("catalogo.json"));
        EXPECT_EQ (c.plugins.size(), 4) << "the catalog of the check before stays";
    }
}

TEST_F (Comprobacion, LoGuardadoSoloSePideSiCambio)
{
    const gestor::Origen origen (servidor.direccion ("catalogo.json"));
    gestor::Catalogo c;
    gestor::Aceptado aceptado;
    ASSERT_TRUE (gestor::comprobarCatalogo (origen, c, corte, {}, &aceptado).wasOk());
    EXPECT_TRUE (aceptado.nuevo);
    EXPECT_FALSE (servidor.ultimaSolicitud ("catalogo.json").containsKey ("if-none-match"));
    // The check hands the copy back in aceptado and the caller saves it. Without this step the
    // next check would have nothing to ask against.
    ASSERT_TRUE (gestor::guardarCopia (origen, aceptado.copia).wasOk());

    // Unchanged: a 304 without a body, and the kept copy read as the catalog.
    const auto cuerpo = servidor.bytesEnviados ("catalogo.json");
    gestor::Catalogo otra;
    ASSERT_TRUE (gestor::comprobarCatalogo (origen, otra, corte, {}, &aceptado).wasOk());
    EXPECT_EQ (servidor.ultimaSolicitud ("catalogo.json")["if-none-match"], aceptado.copia.catalogo.etiqueta);
    // The count of bytes sent has not moved, so no body came with the answer.
    EXPECT_EQ (servidor.bytesEnviados ("catalogo.json"), cuerpo);
    EXPECT_EQ (otra.plugins.size(), 4);
    // Installed versions are worked out for a catalog read from the kept copy as well.
    EXPECT_EQ (otra.plugins[0].instalada.texto(), "1.5");
    EXPECT_FALSE (aceptado.nuevo);

    // Kept bytes that are not those the validators were given for ask nothing against them.
    const auto guardado = gestor::catalogoGuardado (origen);
    // The edited copy is still a well-formed catalog of the same length, so only comparing its
    // contents can reveal the change. The check must then ask without a condition and take 1.2
    // from the server, not the 1.3 written here.
    ASSERT_TRUE (guardado.replaceWithText (guardado.loadFileAsString().replace ("\"1.2\"", "\"1.3\"")));
    ASSERT_TRUE (gestor::comprobarCatalogo (origen, otra, corte, {}, &aceptado).wasOk());
    EXPECT_FALSE (servidor.ultimaSolicitud ("catalogo.json").containsKey ("if-none-match"));
    EXPECT_EQ (otra.versionGestor, "1.2");
    EXPECT_TRUE (aceptado.nuevo);
}
