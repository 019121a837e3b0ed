/*
 * Checks the copy of an accepted catalog that is kept on disk for each origin. comprobarCatalogo
 * fetches the catalog from a test server and hands over the accepted copy, guardarCopia stores it
 * at the place catalogoGuardado names, and catalogoGuardadoDe reads it back together with the
 * versions installed at that moment. The fixture prepares the published file and one installed
 * plugin before each test. The other tests store or plant files directly, to cover separate
 * origins, unreadable contents and links.
 */
#include <Hogar.h>
#include <ServidorPrueba.h>
#include <catalogo/CatalogoGuardado.h>
#include <catalogo/Comprobacion.h>
#include <catalogo/Versiones.h>
#include <disco/Disco.h>
#include <disco/Lugares.h>
#include <imagenes/Imagenes.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
    // The count leaves out the terminating zero, so the block holds exactly what a file with this
    // text would.
    juce::MemoryBlock bytesDe (const juce::String& texto)
    {
        return { texto.toRawUTF8(), texto.getNumBytesAsUTF8() };
    }
}

class CatalogoGuardado : public ::testing::Test
{
protected:
    // Starts each test from an emptied home, a published catalog with plugins A and B, and version
    // 1.5 of A installed.
    void SetUp() override
    {
        vaciarHogar();
        texto = R"({ "gestor": { "version": "1.2" }, "publicado": "2026-01-01T00:00:00Z",
            "plugins": [ { "id": "a", "nombre": "Alba", "sistemas": { "Linux": { "version": "2.0", "bundle": "A" } } },
                         { "id": "b", "nombre": "Bruma", "sistemas": { "Linux": { "version": "1.0", "bundle": "B" } } } ] })";
        // The line ending is given because JUCE would otherwise write "\r\n", and the served bytes
        // would no longer equal bytesDe (texto).
        ASSERT_TRUE (sitio.carpeta.getChildFile ("catalogo.json").replaceWithText (texto, false, false, "\n"));
        instalarA ("1.5");
    }

    // Writes the version into the bundle's moduleinfo.json. A second call replaces it, which is
    // how a test simulates an update.
    static void instalarA (const juce::String& version)
    {
        const auto info = gestor::carpetaVst3().getChildFile ("A.vst3/Contents/Resources/moduleinfo.json");
        ASSERT_TRUE (info.create().wasOk() && info.replaceWithText (R"({ "Version": ")" + version + R"(" })"));
    }

    // Joins name and installed version: "Alba 1.5" when it is known, "Bruma " with a trailing
    // space when the plugin is not installed, and "Bruma ?" when its bundle is there but states no
    // version.
    static juce::StringArray nombres (const gestor::Catalogo& c)
    {
        juce::StringArray n;

        for (const auto& p : c.plugins)
            n.add (p.nombre + " " + p.instalada.texto());

        return n;
    }

    // Has to be declared before the server, which takes its folder when it is built; members are
    // destroyed in reverse, so the server also goes first.
    CarpetaTemporal sitio;
    ServidorPrueba servidor { sitio.carpeta };
    gestor::Corte corte;
    juce::String texto;
};

TEST_F (CatalogoGuardado, GuardaElTextoAceptadoYLoVuelveALeerConLasVersionesDeAhora)
{
    const auto origen = servidor.direccion ("catalogo.json");
    gestor::Catalogo c;
    gestor::Aceptado aceptado;
    ASSERT_TRUE (gestor::comprobarCatalogo (gestor::Origen (origen), c, corte, {}, &aceptado).wasOk());
    // The copy holds the bytes as served, not a catalog written out again.
    EXPECT_EQ (aceptado.copia.bytes, bytesDe (texto));
    EXPECT_TRUE (aceptado.nuevo);

    ASSERT_TRUE (gestor::guardarCopia (gestor::Origen (origen), aceptado.copia).wasOk());
    const auto archivo = gestor::catalogoGuardado (gestor::Origen (origen));
    EXPECT_EQ (archivo.loadFileAsString(), texto);
    EXPECT_EQ (archivo.getParentDirectory(), gestor::carpetaImagenes().getParentDirectory().getChildFile ("catalogos"));
    EXPECT_EQ (archivo.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 2)
        << "the catalog, and what it came with";
    // The count above ignores hidden files, so a leftover under a dotted name would show only
    // here.
    EXPECT_EQ (archivo.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0);

    for (const auto& f : archivo.getParentDirectory().findChildFiles (juce::File::findFiles, false))
    {
        struct stat st {};
        ASSERT_EQ (::stat (f.getFullPathName().toRawUTF8(), &st), 0);
        // The mask keeps the permission bits of group and others: 0600 leaves 0 and passes, 0644
        // leaves 0044 and fails.
        EXPECT_EQ (st.st_mode & 0077, 0u) << f.getFileName();
    }

    // What is installed is read again when the kept catalog is read, not taken from the time it was kept.
    instalarA ("2.0");
    // A bundle folder without moduleinfo.json, so B is installed with its version unknown.
    ASSERT_TRUE (gestor::carpetaVst3().getChildFile ("B.vst3").createDirectory().wasOk());
    const auto guardado = gestor::catalogoGuardadoDe (gestor::Origen (origen));
    EXPECT_EQ (nombres (guardado), juce::StringArray ({ "Alba 2.0", "Bruma ?" }));
    EXPECT_EQ (guardado.versionGestor, "1.2");
    EXPECT_FALSE (guardado.firmado);

    // A newer catalog replaces the kept one whole.
    ASSERT_TRUE (gestor::guardarCopia (gestor::Origen (origen), { bytesDe (R"({ "plugins": [] })") }).wasOk());
    EXPECT_TRUE (gestor::catalogoGuardadoDe (gestor::Origen (origen)).plugins.isEmpty());
    // Still two files: storing again replaces the earlier pair instead of adding to it.
    EXPECT_EQ (archivo.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);
}

TEST_F (CatalogoGuardado, CadaOrigenLeeSoloElSuyo)
{
    const auto archivo = sitio.carpeta.getChildFile ("catalogo.json");
    ASSERT_TRUE (gestor::guardarCopia (gestor::Origen (servidor.direccion ("catalogo.json")), { bytesDe (texto) }).wasOk());
    ASSERT_TRUE (gestor::guardarCopia (gestor::Origen (archivo.getFullPathName()), { bytesDe (R"({ "plugins": [ { "id": "c", "nombre": "Cima", "sistemas": { "Linux": { "version": "1.0", "bundle": "C" } } } ] })") }).wasOk());

    struct Caso { juce::String origen; juce::StringArray plugins; };
    // The whole address tells origins apart, so another query or another path finds nothing. For
    // files it is the resolved path that counts: the relative path to the stored file finds the
    // same copy, while a bare "catalogo.json" is looked up in the working folder.
    const std::vector<Caso> casos {
        { servidor.direccion ("catalogo.json"), { "Alba 1.5", "Bruma " } },
        { servidor.direccion ("catalogo.json?otro"), {} },
        { servidor.direccion ("otro/catalogo.json"), {} },
        { archivo.getFullPathName(), { "Cima " } },
        { "catalogo.json", {} },   // another file of the same name, in the working folder
        { archivo.getRelativePathFrom (juce::File::getCurrentWorkingDirectory()), { "Cima " } },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.origen);
        EXPECT_EQ (nombres (gestor::catalogoGuardadoDe (gestor::Origen (caso.origen))), caso.plugins);
    }
}

TEST_F (CatalogoGuardado, LoQueNoSePuedeLeerComoCatalogoNoMuestraNada)
{
    const auto origen = servidor.direccion ("catalogo.json");
    const auto archivo = gestor::catalogoGuardado (gestor::Origen (origen));
    const auto otro = sitio.carpeta.getChildFile ("catalogo.json");

    struct Caso { const char* nombre; std::function<bool()> poner; };
    // The link points to a complete, valid catalog, so an empty result there shows that links are
    // not followed. The binary row gives its length because the data contains a zero byte.
    const std::vector<Caso> casos {
        { "cortado", [&] { return archivo.replaceWithText (texto.substring (0, texto.length() / 2)); } },
        { "vacio", [&] { return archivo.replaceWithText (""); } },
        { "no es JSON", [&] { return archivo.replaceWithText ("<html>Not found</html>"); } },
        { "binario", [&] { return archivo.replaceWithData ("\xff\xfe\0\x01{", 5); } },
        { "carpeta", [&] { return archivo.createDirectory().wasOk(); } },
        { "enlace a un catalogo", [&] { return otro.createSymbolicLink (archivo, true); } },
        { "tuberia", [&] { return ::mkfifo (archivo.getFullPathName().toRawUTF8(), 0600) == 0; } },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        // The whole folder is removed because the previous row may have left a folder, a link or a
        // pipe where the next one puts its own.
        ASSERT_TRUE (gestor::borrarArbol (archivo.getParentDirectory()).wasOk());
        ASSERT_TRUE (archivo.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (caso.poner());

        // A pipe would keep a reader waiting for ever: the read must come back.
        const auto guardado = gestor::catalogoGuardadoDe (gestor::Origen (origen));
        EXPECT_TRUE (guardado.plugins.isEmpty());
        EXPECT_EQ (guardado.versionGestor, "");
    }
}

// Storing must replace the link itself. Writing through it would overwrite a file elsewhere that
// merely happens to be its target.
TEST_F (CatalogoGuardado, UnEnlaceEnSuLugarSeReemplazaSinEscribirAtraves)
{
    const auto origen = servidor.direccion ("catalogo.json");
    const auto archivo = gestor::catalogoGuardado (gestor::Origen (origen));
    const auto ajeno = sitio.carpeta.getChildFile ("ajeno.txt");
    ASSERT_TRUE (ajeno.replaceWithText ("ajeno") && archivo.getParentDirectory().createDirectory().wasOk());
    // The file the call is made on is the target, and the argument is where the link appears.
    ASSERT_TRUE (ajeno.createSymbolicLink (archivo, true));

    ASSERT_TRUE (gestor::guardarCopia (gestor::Origen (origen), { bytesDe (texto) }).wasOk());

    EXPECT_EQ (ajeno.loadFileAsString(), "ajeno");
    EXPECT_FALSE (archivo.isSymbolicLink());
    // Reading the two plugins back also shows that a regular file took the link's place, since a
    // link would have given an empty catalog.
    EXPECT_EQ (gestor::catalogoGuardadoDe (gestor::Origen (origen)).plugins.size(), 2);
}
