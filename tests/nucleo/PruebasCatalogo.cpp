/*
 * Checks how a catalog goes from bytes to a JSON tree, from the tree to a gestor::Catalogo, and
 * back to JSON. The reading tests mostly go through leer, which parses text and asks leerCatalogo
 * for the Linux view; that reader is lenient and turns missing or mistyped values into empty ones.
 * analizarCatalogo works a step earlier, on raw bytes, and is the one that refuses a badly written
 * document with a message. The round trip writes with escribirCatalogo, reads the result back and
 * compares the two with esperarIguales. The tests share only constant text and helpers, so their
 * order does not matter.
 */
#include <catalogo/Catalogo.h>
#include <gtest/gtest.h>

namespace
{
    // Text that does not parse becomes a void var and still reaches leerCatalogo, so this helper
    // also serves the tests with broken or empty documents. It does not pass through
    // analizarCatalogo, and so sees none of its refusals.
    gestor::Catalogo leer (const char* json)
    {
        return gestor::leerCatalogo (juce::JSON::parse (juce::String::fromUTF8 (json)), "Linux");
    }

    // One plugin for two systems' worth of manager entries, plus a second plugin that exists only
    // for Mac and must drop out of the Linux view.
    const char* completo = R"({
        "gestor": { "version": "1.2.0", "sistemas": { "Linux": { "archivo": "Gestor-linux.zip", "firma": "c2lnbmF0dXJl" },
                                                      "Windows": { "archivo": "Gestor.exe" } } },
        "plugins": [
            { "id": "eco", "nombre": "Raz", "descripcion": { "es": "Eco cálido", "en": "Warm echo" },
              "color": "#D7B579", "imagen": "https://www.quorvel.example/descargas/img/eco.png", "gratis": true,
              "sistemas": { "Linux": { "version": "2.1.0", "archivo": "Raz-linux.zip", "bundle": "Raz", "bytes": 8388608 } },
              "novedades": [ { "version": "2.0.0", "es": "Nuevo", "en": "New" },
                             { "version": "2.1.0", "es": "Más", "en": "More" } ] },
            { "id": "mac", "nombre": "Solo Mac", "sistemas": { "Mac": { "version": "1.0" } } }
        ] })";
}

TEST (Catalogo, LeeTodosLosCamposDelSistemaPedido)
{
    const auto c = leer (completo);

    EXPECT_EQ (c.versionGestor, "1.2.0");
    EXPECT_EQ (c.archivoGestor, "Gestor-linux.zip");
    EXPECT_EQ (c.firmaGestor, "c2lnbmF0dXJl");
    // "mac" has no Linux entry, so only "eco" is left.
    ASSERT_EQ (c.plugins.size(), 1);

    const auto& p = c.plugins.getReference (0);
    EXPECT_EQ (p.id, "eco");
    EXPECT_EQ (p.nombre, "Raz");
    // Accented text has to be decoded explicitly, since juce::String built from a plain char
    // pointer expects ASCII.
    EXPECT_EQ (p.descripcionEs, juce::String::fromUTF8 ("Eco cálido"));
    EXPECT_EQ (p.descripcionEn, "Warm echo");
    EXPECT_EQ (p.color, "#D7B579");
    EXPECT_EQ (p.imagen, "https://www.quorvel.example/descargas/img/eco.png");
    EXPECT_TRUE (p.gratis);
    EXPECT_EQ (p.version, "2.1.0");
    EXPECT_EQ (p.archivo, "Raz-linux.zip");
    EXPECT_EQ (p.bundle, "Raz");
    EXPECT_EQ (p.bytes, 8388608);
    // The installed version is not part of the document, so reading alone leaves it empty.
    EXPECT_TRUE (p.instalada.texto().isEmpty());
    ASSERT_EQ (p.novedades.size(), 2);
    // Release notes keep the order of the document, oldest first here; they are not sorted.
    EXPECT_EQ (p.novedades[1].version, "2.1.0");
    EXPECT_EQ (p.novedades[1].es, juce::String::fromUTF8 ("Más"));
    EXPECT_EQ (p.novedades[1].en, "More");
}

// Whether a plugin is read depends on the kind of its Linux entry: an object or a list is enough,
// even an empty one, while a string, a number, null or true drops the plugin.
TEST (Catalogo, PluginsSinEntradaLinuxValidaNoSeLeenYElOrdenSeGuarda)
{
    struct Caso { const char* linux; bool leido; };
    const std::vector<Caso> casos {
        { R"({ "version": "1" })", true },
        { "[]", true },
        { R"("texto")", false },
        { "7", false },
        { "null", false },
        { "true", false },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.linux);
        // The entry under test sits between two good ones, so one joined string shows both that a
        // refused entry leaves its neighbours alone and that the order holds: "null" gives "a,c"
        // and "[]" gives "a,b,c".
        const auto json = juce::String (R"({ "plugins": [ { "id": "a", "sistemas": { "Linux": { "version": "1" } } },
                                                          { "id": "b", "sistemas": { "Linux": )") + caso.linux + R"( } },
                                                          { "id": "c", "sistemas": { "Linux": {} } } ] })";
        const auto c = gestor::leerCatalogo (juce::JSON::parse (json), "Linux");

        juce::StringArray ids;
        for (const auto& p : c.plugins)
            ids.add (p.id);

        EXPECT_EQ (ids.joinIntoString (","), caso.leido ? "a,b,c" : "a,c");
    }
}

// A list passes as an entry but has no named values, so the plugin is kept with empty texts and a
// size of 0.
TEST (Catalogo, UnaEntradaLinuxQueEsListaDaCamposVacios)
{
    const auto c = leer (R"({ "plugins": [ { "id": "x", "sistemas": { "Linux": [ 1, 2 ] } } ] })");

    ASSERT_EQ (c.plugins.size(), 1);
    EXPECT_EQ (c.plugins[0].version, "");
    EXPECT_EQ (c.plugins[0].archivo, "");
    EXPECT_EQ (c.plugins[0].bundle, "");
    EXPECT_EQ (c.plugins[0].bytes, 0);
}

// "Gestor" is not taken for "gestor", and the "gestor" that is there offers only "linux", so both
// manager fields stay empty. The first plugin drops out for the same "linux"; the second stays
// because its "Linux" matches, but "ID", "Nombre" and "Version" are not found.
TEST (Catalogo, LasClavesDistinguenMayusculas)
{
    const auto c = leer (R"({ "Gestor": { "version": "9" },
                              "gestor": { "sistemas": { "linux": { "archivo": "no.zip" } } },
                              "plugins": [ { "id": "x", "sistemas": { "linux": { "version": "1" } } },
                                           { "ID": "y", "Nombre": "Y", "sistemas": { "Linux": { "Version": "2" } } } ] })");

    EXPECT_EQ (c.versionGestor, "");
    EXPECT_EQ (c.archivoGestor, "");
    ASSERT_EQ (c.plugins.size(), 1);
    EXPECT_EQ (c.plugins[0].id, "");
    EXPECT_EQ (c.plugins[0].nombre, "");
    EXPECT_EQ (c.plugins[0].version, "");
}

// One wrong value costs only its own field, not the plugin or the document. A string where an
// object belongs, as in "gestor" and "descripcion", reads as if it were absent.
TEST (Catalogo, ClavesQueFaltanOConOtroTipoDanValoresVacios)
{
    const auto c = leer (R"({ "gestor": "1.2", "plugins": [
        { "id": "sin-nada", "sistemas": { "Linux": { "version": "1.0" } } },
        { "id": 5, "nombre": 1.5, "descripcion": "texto", "gratis": false, "novedades": { "version": "1" },
          "sistemas": { "Linux": { "version": 3, "bytes": "123", "bundle": null } } },
        { "id": "notas", "novedades": [ { "version": "1.1", "es": "Sólo español" }, 7, "texto" ],
          "sistemas": { "Linux": {} } } ] })");

    EXPECT_EQ (c.versionGestor, "");
    EXPECT_EQ (c.archivoGestor, "");
    ASSERT_EQ (c.plugins.size(), 3);

    const auto& vacio = c.plugins.getReference (0);
    EXPECT_EQ (vacio.nombre, "");
    EXPECT_EQ (vacio.descripcionEs, "");
    EXPECT_EQ (vacio.descripcionEn, "");
    EXPECT_EQ (vacio.imagen, "");
    EXPECT_EQ (vacio.color, "");
    EXPECT_EQ (vacio.bundle, "");
    EXPECT_FALSE (vacio.gratis);
    EXPECT_EQ (vacio.bytes, 0);
    EXPECT_TRUE (vacio.novedades.isEmpty());

    // Numbers in place of text are turned into text, 5 into "5" and 3 into "3", whereas null gives
    // an empty string. Notes given as an object instead of a list count as no notes.
    const auto& tipos = c.plugins.getReference (1);
    EXPECT_EQ (tipos.id, "5");
    EXPECT_EQ (tipos.descripcionEs, "");
    EXPECT_EQ (tipos.version, "3");
    EXPECT_EQ (tipos.bundle, "");
    EXPECT_TRUE (tipos.novedades.isEmpty());

    const auto& notas = c.plugins.getReference (2).novedades;
    // The 7 and the "texto" are not skipped: each keeps its place in the list as a note with empty
    // fields, so positions still match the document.
    ASSERT_EQ (notas.size(), 3);
    EXPECT_EQ (notas[0].es, juce::String::fromUTF8 ("Sólo español"));
    EXPECT_EQ (notas[0].en, "");
    EXPECT_EQ (notas[1].version, "");
    EXPECT_EQ (notas[2].version, "");
}

// The list of signatures is taken whole or not at all, unlike the rest of the catalog, where a bad
// value only empties its own field.
TEST (Catalogo, UnaListaDeFirmasDelGestorConAlgoMalEscritoNoDaNinguna)
{
    const auto conFirmas = [] (const char* firmas)
    {
        // The text after the inserted value closes the four objects opened before it. The list is
        // returned by value, so it does not depend on the temporary catalog.
        return leer ((juce::String (R"({ "gestor": { "version": "1.2.0", "sistemas": { "Linux": { "archivo": "G.zip", "firmas": )") + firmas
                      + " } } } }").toRawUTF8()).firmasGestor;
    };

    const auto buena = conFirmas (R"([ { "clave": "Y2xhdmU=", "firma": "ZmlybWE=" } ])");
    ASSERT_EQ (buena.size(), 1u);
    EXPECT_EQ (buena[0].clave, "Y2xhdmU=");
    EXPECT_EQ (buena[0].firma, "ZmlybWE=");

    // In order: a good entry followed by one without "firma", a lone object outside a list, a bare
    // string, and a "clave" that is a number. That last one is refused here, though a numeric id
    // or version is converted to text elsewhere.
    for (const auto* mala : { R"([ { "clave": "Y2xhdmU=", "firma": "ZmlybWE=" }, { "clave": "Y2xhdmU=" } ])", R"({ "clave": "Y2xhdmU=", "firma": "ZmlybWE=" })",
                              R"("ZmlybWE=")", R"([ { "clave": 5, "firma": "ZmlybWE=" } ])" })
    {
        SCOPED_TRACE (mala);
        EXPECT_TRUE (conFirmas (mala).empty());
    }
}

// The size ends in a signed 64-bit integer. Fractions are cut, 12.7 to 12, and negatives pass as
// they are, but a value outside the range gives 0, because converting such a double to an integer
// is undefined in C++. The limit is near 9.223e18, so 9.22e18 fits and 1e19 does not; 1e400 is too
// large even for a double.
TEST (Catalogo, UnTamanoQueNoCabeEnSesentaYCuatroBitsEsCero)
{
    struct Caso { const char* bytes; juce::int64 leido; };
    const std::vector<Caso> casos {
        { "8388608", 8388608 },
        { "8388608.0", 8388608 },
        { "12.7", 12 },
        { "-3", -3 },
        { "1e3", 1000 },
        { "9.22e18", 9220000000000000000 },
        { "1e19", 0 },
        { "-1e19", 0 },
        { "1e400", 0 },
        { "-1e400", 0 },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.bytes);
        // The number is placed in the text, not in a var, so that it goes through the JSON parser
        // as a real catalog's would.
        const auto json = juce::String (R"({ "plugins": [ { "sistemas": { "Linux": { "bytes": )") + caso.bytes + " } } } ] }";
        const auto c = leer (json.toRawUTF8());
        ASSERT_EQ (c.plugins.size(), 1);
        EXPECT_EQ (c.plugins[0].bytes, caso.leido);
    }
}

// A missing or mistyped plugin list counts as an empty one and does not stop the manager's version
// from being read. When the root is not an object, nothing is found, even if a list wraps a good
// catalog.
TEST (Catalogo, DocumentosSinListaDePluginsLeenLoDemas)
{
    struct Caso { const char* json; const char* versionGestor; };
    const std::vector<Caso> casos {
        { R"({ "gestor": { "version": "1.3" } })", "1.3" },
        { R"({ "gestor": { "version": "1.3" }, "plugins": { "id": "x" } })", "1.3" },
        { R"({ "gestor": { "version": "1.3" }, "plugins": "ninguno" })", "1.3" },
        { R"([ { "gestor": { "version": "1.3" } } ])", "" },
        { "[]", "" },
        { "\"texto\"", "" },
        { "", "" },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.json);
        const auto c = leer (caso.json);
        EXPECT_TRUE (c.plugins.isEmpty());
        EXPECT_EQ (c.versionGestor, caso.versionGestor);
        EXPECT_EQ (c.archivoGestor, "");
    }
}

// There are three outcomes: a refusal with a message and a void json, success with a document, and
// success with a void json when the bytes hold no catalog at all, as with an error page.
TEST (Catalogo, LoQueUnFabricanteEscribeMalSeRechazaConSuLugarOSusPalabras)
{
    // The path ends up at the tail of each refusal message, after the place or the words that
    // explain it.
    const juce::String origen ("../borradores/catalogo.json");
    // Starts with the byte-order mark and is passed on as raw bytes, two for each code unit, which
    // is why its size is doubled in the table.
    const std::u16string utf16 = u"\uFEFF{ \"gestor\": { \"version\": \"1.10\" }, \"notas\": \"Caf\u00e9\" }";
    const std::string bom = "\xef\xbb\xbf";

    // fallo: the words between "Catálogo no válido (" and "): "; none, and versionGestor, for a
    // catalog read with that manager version; neither, for no document at all.
    struct Caso { const char* que; std::string bytes; const char* fallo; const char* versionGestor; };
    // Columns count characters from 1, not bytes: in "Reverberación" the two-byte ó takes one
    // column, so the stray byte is at 27, not 28. The zero-byte row gives its length, 12, because
    // the string would otherwise end at the zero. Versions must be quoted since a number loses its
    // ending, 1.10 becoming 1.1; that holds for other systems, release notes and the manager too.
    // The message names the plugin by its id, or by its nombre when it has none.
    const std::vector<Caso> casos {
        { "a missing comma", "{ \"gestor\": { \"version\": \"1.3\" }\n  \"plugins\": [] }", "línea 2, columna 3", nullptr },
        { "after a byte-order mark", bom + "{\n\"a\": x }", "línea 2, columna 6", nullptr },
        { "a zero byte", std::string ("{ \"a\": 1 }\0{", 12), "línea 1, columna 11", nullptr },
        { "Windows-1252 that JUCE reads as such", "{ \"gestor\": { \"version\": \"1.2\" },\n  \"notas\": \"40\xb0\" }",
          "texto no UTF-8 en la línea 2, columna 15", nullptr },
        { "Windows-1252 that JUCE keeps as UTF-8", "{ \"gestor\": { \"version\": \"1.2\" },\n  \"notas\": \"Caf\xe9\" }",
          "texto no UTF-8 en la línea 2, columna 16", nullptr },
        { "Windows-1252 after UTF-8", "{ \"notas\": \"Reverberaci\xc3\xb3n \xf3\" }", "texto no UTF-8 en la línea 1, columna 27", nullptr },
        { "an array", "[ { \"gestor\": { \"version\": \"1.3\" } } ]", "una lista, no un objeto", nullptr },
        { "an empty array", " []", "una lista, no un objeto", nullptr },
        { "a plugin's version as a number", R"({ "plugins": [ { "id": "raz", "sistemas": { "Linux": { "version": 1.10 } } } ] })",
          "versión de raz sin comillas", nullptr },
        { "another system's", R"({ "plugins": [ { "id": "a", "sistemas": { "Linux": { "version": "1.0" } } },
                                                { "id": "eco", "sistemas": { "Linux": { "version": "2" }, "Windows": { "version": 2 } } } ] })",
          "versión de eco sin comillas", nullptr },
        { "a release note's, of a plugin without id", R"({ "plugins": [ { "nombre": "Eco", "novedades": [ { "version": 2.1 } ] } ] })",
          "versión de Eco sin comillas", nullptr },
        { "the manager's", R"({ "gestor": { "version": 1 } })", "versión de gestor sin comillas", nullptr },
        { "true as a version", R"({ "plugins": [ { "id": "raz", "sistemas": { "Linux": { "version": true } } } ] })",
          "versión de raz sin comillas", nullptr },
        { "UTF-8", "{ \"gestor\": { \"version\": \"1.10\" }, \"notas\": \"Caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x8e\xb9\" }", nullptr, "1.10" },
        { "UTF-8 after its mark", bom + R"({ "gestor": { "version": "1.10" } })", nullptr, "1.10" },
        { "UTF-16 after its mark", std::string (reinterpret_cast<const char*> (utf16.data()), utf16.size() * 2), nullptr, "1.10" },
        { "versions left out", R"({ "gestor": {}, "plugins": [ { "id": "a", "sistemas": { "Linux": {} } } ] })", nullptr, "" },
        { "nothing", "", nullptr, nullptr },
        { "an error page", "<html><body>Error 500</body></html>", nullptr, nullptr },
        { "an error page in Windows-1252", "<html><body>P\xe1gina no encontrada</body></html>", nullptr, nullptr },
        { "a string", "\"catalogo\"", nullptr, nullptr },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.que);
        // Starts with a value so that the checks for void prove the call cleared it, on refusal as
        // well as on success without a document.
        juce::var json ("lo de antes");
        const auto r = gestor::analizarCatalogo (juce::MemoryBlock (caso.bytes.data(), caso.bytes.size()), origen, json);

        if (caso.fallo != nullptr)
        {
            EXPECT_EQ (r.getErrorMessage(), juce::String::fromUTF8 ("Catálogo no válido (") + juce::String::fromUTF8 (caso.fallo) + "): " + origen);
            EXPECT_TRUE (json.isVoid());
            continue;
        }

        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();

        // nullptr expects no document, while "" expects one that was read but has no manager
        // version.
        if (caso.versionGestor == nullptr)
        {
            EXPECT_TRUE (json.isVoid());
        }
        else
        {
            EXPECT_EQ (gestor::leerCatalogo (json, "Linux").versionGestor, caso.versionGestor);
        }
    }
}

// Entries are not merged or dropped by id; both come out, in the order of the document.
TEST (Catalogo, DosPluginsConElMismoIdDanDosRegistros)
{
    const auto c = leer (R"({ "plugins": [ { "id": "x", "nombre": "Uno", "sistemas": { "Linux": {} } },
                                           { "id": "x", "nombre": "Dos", "sistemas": { "Linux": {} } } ] })");

    ASSERT_EQ (c.plugins.size(), 2);
    EXPECT_EQ (c.plugins[0].nombre, "Uno");
    EXPECT_EQ (c.plugins[1].nombre, "Dos");
}

namespace
{
    // Compares field by field so that a failure names what differs. The installed version is left
    // out because it does not come from the document. An ASSERT here only leaves this helper: the
    // calling test goes on with its next check.
    void esperarIguales (const gestor::Catalogo& leido, const gestor::Catalogo& escrito)
    {
        EXPECT_EQ (leido.versionGestor, escrito.versionGestor);
        EXPECT_EQ (leido.archivoGestor, escrito.archivoGestor);
        EXPECT_EQ (leido.firmaGestor, escrito.firmaGestor);
        EXPECT_EQ (leido.sumaGestor, escrito.sumaGestor);
        // Equal sizes are required before the loop, which indexes both vectors by the length of
        // one.
        ASSERT_EQ (leido.firmasGestor.size(), escrito.firmasGestor.size());

        for (size_t i = 0; i < escrito.firmasGestor.size(); ++i)
        {
            EXPECT_EQ (leido.firmasGestor[i].clave, escrito.firmasGestor[i].clave);
            EXPECT_EQ (leido.firmasGestor[i].firma, escrito.firmasGestor[i].firma);
        }

        EXPECT_EQ (leido.publicado, escrito.publicado);
        EXPECT_EQ (leido.caduca, escrito.caduca);
        ASSERT_EQ (leido.plugins.size(), escrito.plugins.size());

        for (int i = 0; i < escrito.plugins.size(); ++i)
        {
            SCOPED_TRACE (i);
            const auto& a = leido.plugins.getReference (i);
            const auto& b = escrito.plugins.getReference (i);
            // The two arrays pair up by position, so a new text field has to go into both at the
            // same place. The number in a failure is that position: "text 4" is the version.
            const juce::String textosLeidos[] { a.id, a.nombre, a.descripcionEs, a.descripcionEn, a.version, a.archivo, a.sha256, a.bundle, a.imagen, a.color };
            const juce::String textosEscritos[] { b.id, b.nombre, b.descripcionEs, b.descripcionEn, b.version, b.archivo, b.sha256, b.bundle, b.imagen, b.color };

            for (size_t t = 0; t < std::size (textosEscritos); ++t)
                EXPECT_EQ (textosLeidos[t], textosEscritos[t]) << "text " << t;

            EXPECT_EQ (a.gratis, b.gratis);
            EXPECT_EQ (a.bytes, b.bytes);
            ASSERT_EQ (a.novedades.size(), b.novedades.size());

            for (int n = 0; n < b.novedades.size(); ++n)
            {
                EXPECT_EQ (a.novedades[n].version, b.novedades[n].version);
                EXPECT_EQ (a.novedades[n].es, b.novedades[n].es);
                EXPECT_EQ (a.novedades[n].en, b.novedades[n].en);
            }
        }
    }
}

// Fills the fields with values that are easy to lose on the way through JSON, then expects the
// catalog read back to equal the one written.
TEST (Catalogo, LoEscritoSeLeeIgual)
{
    gestor::Catalogo lleno;
    lleno.versionGestor = "1.3.0";
    lleno.archivoGestor = "Gestor-linux.zip";
    lleno.firmaGestor = "c2lnbmF0dXJl";
    lleno.firmasGestor = { { "Y2xhdmU=", "ZmlybWE=" }, { "b3RyYQ==", "b3RyYSBmaXJtYQ==" } };
    // Gives 64 hexadecimal digits, the length of a SHA-256 in hex.
    lleno.sumaGestor = juce::String::repeatedString ("ab", 32);
    lleno.publicado = "2026-12-16T10:00:00Z";
    lleno.caduca = "2027-01-15T10:00:00Z";

    gestor::Plugin raz;
    raz.id = "eco";
    // The quotes and the line break, and the final backslash two lines down, must be escaped by
    // the writer or the text would not parse back.
    raz.nombre = juce::String::fromUTF8 ("Raz \"Ñ\"\n2");
    raz.descripcionEs = juce::String::fromUTF8 ("Eco cálido · →");
    raz.descripcionEn = "Warm echo\\";
    raz.version = "2.1.0";
    raz.archivo = "Raz-linux.zip";
    raz.sha256 = juce::String::repeatedString ("0f", 32);
    raz.bundle = "Raz";
    raz.imagen = "https://www.quorvel.example/descargas/img/eco.png";
    raz.color = "#D7B579";
    raz.gratis = true;
    // Too large for 32 bits, so a size narrowed on the way would show up.
    raz.bytes = 9000000000000LL;
    raz.novedades.add ({ "2.0.0", "Nuevo", "New" });
    raz.novedades.add ({ "2.1.0", juce::String::fromUTF8 ("Más"), "" });

    gestor::Plugin casiVacio;
    casiVacio.id = "vacio";
    casiVacio.version = "1.0";
    // The same plugin goes in twice, with a nearly empty one in between, so the round trip also
    // covers repeated ids, order and fields left blank.
    lleno.plugins.add (raz, casiVacio, raz);

    gestor::Catalogo soloVersion;
    soloVersion.versionGestor = "1.0";

    // A full catalog, one with just a manager version, and an empty one, so that fields left out
    // are also shown to come back empty.
    for (const auto& catalogo : { lleno, soloVersion, gestor::Catalogo() })
    {
        SCOPED_TRACE (catalogo.plugins.size());
        // The true asks JUCE for the form on one line. The line break inside the plugin's name
        // must then appear as an escape, or the next check would find it.
        const auto texto = juce::JSON::toString (gestor::escribirCatalogo (catalogo, "Linux"), true);
        EXPECT_FALSE (texto.containsAnyOf ("\r\n")) << "one line";
        esperarIguales (gestor::leerCatalogo (juce::JSON::parse (texto), "Linux"), catalogo);

        // Written for one system, it offers nothing to another.
        const auto otro = gestor::leerCatalogo (juce::JSON::parse (texto), "Windows");
        EXPECT_TRUE (otro.plugins.isEmpty());
        EXPECT_EQ (otro.archivoGestor, "");
        // The manager's version is not tied to a system, so it remains although the download does
        // not.
        EXPECT_EQ (otro.versionGestor, catalogo.versionGestor);
    }
}
