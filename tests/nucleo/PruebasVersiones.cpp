/*
 * Checks how two versions are compared, how the version of a bundle on disk is read, and what
 * follows from both: which plugins are outdated, which release notes an update brings and what
 * state a plugin is in. The comparison and the three catalog tests at the end work on values built
 * in memory, while the VersionInstalada fixture writes real bundles and reads them back. In the
 * tests on disk the bundles must be written before anything is read. Throughout, an empty version
 * means that there is no copy, and "?" that there is a copy whose version can't be read.
 */
#include <Catalogos.h>
#include <Hogar.h>
#include <base/Version.h>
#include <catalogo/Versiones.h>
#include <disco/Lugares.h>
#include <gtest/gtest.h>

#include <cstring>

TEST (Versiones, ComparaPiezaAPieza)
{
    // The result is the sign of a against b, and exactly 1, 0 or -1, since it is compared for
    // equality. Missing pieces count as 0, so "1.0" equals "1". Empty or blank pieces are dropped
    // instead: if "1..2" were read as 1.0.2 it would be older than "1.2", not equal to it.
    struct Caso { const char* a; const char* b; int resultado; };
    const std::vector<Caso> casos {
        { "1.10", "1.9", 1 },
        { "1.0", "1", 0 },
        { "1.0.0", "1.0.1", -1 },
        { "2", "1.99.99", 1 },
        { "1..2", "1.2", 0 },
        { "1. .2", "1.2", 0 },
        { "2.0beta", "2.0", 0 },
        { "2.0beta", "2.0.0", 0 },
        { "V1.2", "1.2", -1 },
        { "", "0", 0 },
        { "", "0.0", 0 },
        { "", "1", -1 },
        { "?", "0.0.1", -1 },
        { "?", "0", 0 },
        { "-1", "0", -1 },
        { " 3", "3", 0 },
        { "2147483647", "2147483646", 1 },
        { "1.2.3", "1.2.3", 0 },
    };

    for (const auto& c : casos)
    {
        SCOPED_TRACE (juce::String (c.a) + " vs " + c.b);
        EXPECT_EQ (gestor::compararVersiones (c.a, c.b), c.resultado);
        // Swapping the sides must flip the sign, so each row also covers the opposite order.
        EXPECT_EQ (gestor::compararVersiones (c.b, c.a), -c.resultado);
    }
}

namespace
{
    // Holds borrowed pointers, so the texts behind them must outlive the bundle.
    struct Bundle
    {
        const char* nombre;
        const char* moduleInfo;   // nullptr: no file
        const char* infoPlist;    // nullptr: no file
    };

    // The bytes go to disk as they are, without passing through a juce::String, so that a row can
    // hold invalid UTF-8. A failed ASSERT_TRUE returns from this function only; the caller goes on
    // with the failure recorded.
    void escribir (const juce::File& f, const char* texto)
    {
        if (texto != nullptr)
        {
            ASSERT_TRUE (f.create().wasOk() && f.replaceWithData (texto, std::strlen (texto)));
        }
    }

    void crear (const Bundle& b)
    {
        const auto carpeta = gestor::carpetaVst3().getChildFile (juce::String (b.nombre) + ".vst3");
        // The folder is made even when both texts are nullptr, which gives a bundle that exists
        // but tells no version.
        ASSERT_TRUE (carpeta.createDirectory().wasOk());
        escribir (carpeta.getChildFile ("Contents/Resources/moduleinfo.json"), b.moduleInfo);
        escribir (carpeta.getChildFile ("Contents/Info.plist"), b.infoPlist);
    }

    // Another key and string come before the version, so taking the first string of the file would
    // give "X".
    juce::String plist (const char* version)
    {
        return juce::String ("<plist><dict><key>CFBundleName</key><string>X</string>"
                             "<key>CFBundleShortVersionString</key><string>") + version + "</string></dict></plist>";
    }
}

class VersionInstalada : public ::testing::Test
{
protected:
    // Emptied on both sides of each test because the bundles are real files that another test
    // would otherwise find.
    void SetUp() override { vaciarHogar(); }
    void TearDown() override { vaciarHogar(); }
};

TEST_F (VersionInstalada, LeeLaVersionDeCadaBundle)
{
    // These need names of their own: the rows keep the pointer from toRawUTF8(), which would
    // dangle if it came from a temporary.
    const auto plist140 = plist ("1.4.0");
    const auto plist13 = plist (" 1.3 ");
    struct Caso { Bundle bundle; const char* esperada; };
    // moduleinfo.json goes before Info.plist, which is used when the first has no version, a blank
    // one or text that can't be read: "UtfRoto" gives 1.4.0 and not 9.9. The key is case
    // sensitive, the first of two equal keys wins, and a value without its closing mark runs to
    // the end of the text, hence "2.0.1 }".
    const std::vector<Caso> casos {
        { { "Ambos", R"({ "Name": "Ambos", "Version": "1.4.2", "SDK Version": "3.7" })", plist140.toRawUTF8() }, "1.4.2" },
        { { "SoloPlist", R"({ "Name": "SoloPlist" })", plist13.toRawUTF8() }, "1.3" },
        { { "SinCierre", "{ \"Version\": \"  2.0.1 }", nullptr }, "2.0.1 }" },
        { { "Minuscula", R"({ "version": "1.0" })", nullptr }, "?" },
        { { "Vacio", nullptr, nullptr }, "?" },
        { { "Blancos", R"({ "Version": "   " })", nullptr }, "?" },
        { { "BlancosYPlist", R"({ "Version": "   " })", plist140.toRawUTF8() }, "1.4.0" },
        { { "Primera", R"({ "Version": "3.1", "Version": "3.2" })", nullptr }, "3.1" },
        { { "PlistSinCierre", nullptr, "<key>CFBundleShortVersionString</key><string>5.5" }, "5.5" },
        { { "UtfRoto", "{ \"Name\": \"\xe6\", \"Version\": \"9.9\" }", plist140.toRawUTF8() }, "1.4.0" },  // unreadable text
    };

    for (const auto& c : casos)
        crear (c.bundle);

    for (const auto& c : casos)
    {
        SCOPED_TRACE (c.bundle.nombre);
        EXPECT_EQ (gestor::versionInstalada (c.bundle.nombre).texto(), juce::String (c.esperada).trim());
    }
}

TEST_F (VersionInstalada, SinBundleNoEstaInstalado)
{
    // Asked again below with the folder created but empty; neither case may give "?", which would
    // mean installed.
    EXPECT_EQ (gestor::versionInstalada ("Nada").texto(), "");
    gestor::carpetaVst3().createDirectory();
    EXPECT_EQ (gestor::versionInstalada ("Nada").texto(), "");
}

TEST_F (VersionInstalada, UnArchivoConNombreDeBundleCuentaComoInstalado)
{
    // A plain file instead of a folder: the name being there is enough to count as installed, with
    // no version to read.
    ASSERT_TRUE (gestor::carpetaVst3().getChildFile ("Plano.vst3").create().wasOk());
    EXPECT_EQ (gestor::versionInstalada ("Plano").texto(), "?");
}

TEST_F (VersionInstalada, UnNombreQueNoEsSimpleNoLeeFueraDeLaCarpeta)
{
    // Bundles that a path made from these names would reach outside (or at the edge of) the VST3 folder.
    crear ({ "Fuera", R"({ "Version": "6.6.6" })", nullptr });
    const auto fuera = gestor::carpetaVst3().getChildFile ("Fuera.vst3");
    ASSERT_TRUE (fuera.copyDirectoryTo (juce::File ("~").getChildFile ("Fuera.vst3")));
    ASSERT_TRUE (fuera.copyDirectoryTo (juce::File ("~").getChildFile ("tmp/x.vst3")));
    // With ".vst3" added, the names "", "." and ".." become these three, which lie inside the
    // folder. Checking only that the path stays inside would therefore not reject them.
    ASSERT_TRUE (fuera.copyDirectoryTo (gestor::carpetaVst3().getChildFile (".vst3")));
    ASSERT_TRUE (fuera.copyDirectoryTo (gestor::carpetaVst3().getChildFile ("..vst3")));
    ASSERT_TRUE (fuera.copyDirectoryTo (gestor::carpetaVst3().getChildFile ("...vst3")));
    // For versionDelSistema, "../Fuera" would lead here from the first system folder.
    ASSERT_TRUE (fuera.copyDirectoryTo (gestor::carpetasVst3DelSistema()[0].getSiblingFile ("Fuera.vst3")));

    for (auto* nombre : { "", ".", "..", "../Fuera", "../tmp/x", "..\\Fuera", "/tmp/x", "~/Fuera", "~" })
    {
        SCOPED_TRACE (nombre);
        EXPECT_EQ (gestor::versionInstalada (nombre).texto(), "");
        EXPECT_EQ (gestor::versionDelSistema (nombre).texto(), "");
    }

    // The plain name still reads 6.6.6, so the empty results above come from the names and not
    // from an unreadable bundle.
    EXPECT_EQ (gestor::versionInstalada ("Fuera").texto(), "6.6.6");
}

// Hosts look in the user's folder, then in /usr/lib/vst3, then in /usr/local/lib/vst3, and load the
// first copy they find.
TEST_F (VersionInstalada, LaCopiaDelUsuarioVaAntesQueLasDelSistema)
{
    const auto sistema = gestor::carpetasVst3DelSistema();
    // Stops the test here if there are not two folders, since both are indexed below.
    ASSERT_EQ (sistema.size(), 2);
    // In the three folder columns nullptr means no copy, and "" a bundle without a readable
    // version. The system copy is reported only when the user has none: "UsuarioYSistema" expects
    // 2.1.0 and an empty delSistema.
    struct Caso { const char* nombre; const char* usuario; const char* lib; const char* local; const char* instalada; const char* delSistema; };
    const std::vector<Caso> casos {
        { "Ninguna", nullptr, nullptr, nullptr, "", "" },
        { "SoloUsuario", "2.0", nullptr, nullptr, "2.0", "" },
        { "SoloLib", nullptr, "1.5", nullptr, "", "1.5" },
        { "SoloLocal", nullptr, nullptr, "1.0.0", "", "1.0.0" },
        { "LibAntesQueLocal", nullptr, "1.5", "1.0.0", "", "1.5" },
        { "UsuarioYSistema", "2.1.0", "1.5", "1.0.0", "2.1.0", "" },
        { "SistemaSinVersion", nullptr, "", nullptr, "", "?" },
    };

    gestor::Catalogo catalogo;

    for (const auto& c : casos)
    {
        const auto poner = [&] (const juce::File& carpeta, const char* version)
        {
            if (version != nullptr)
                ponerBundle (carpeta, c.nombre, version);
        };

        poner (gestor::carpetaVst3(), c.usuario);
        poner (sistema[0], c.lib);
        poner (sistema[1], c.local);

        gestor::Plugin p;
        p.id = c.nombre;
        p.bundle = c.nombre;
        catalogo.plugins.add (p);
    }

    // Must come after all bundles are on disk, as it fills both versions of each plugin from what
    // it finds there.
    gestor::leerInstaladas (catalogo);

    // Plugins were added in the order of the rows, so the same index pairs each with its expected
    // values.
    for (int i = 0; i < (int) casos.size(); ++i)
    {
        SCOPED_TRACE (casos[(size_t) i].nombre);
        EXPECT_EQ (catalogo.plugins[i].instalada.texto(), casos[(size_t) i].instalada);
        EXPECT_EQ (catalogo.plugins[i].delSistema.texto(), casos[(size_t) i].delSistema);
    }
}

TEST (Desactualizados, SoloLosInstaladosMasViejosEnOrdenDeCatalogo)
{
    struct Caso { const char* id; const char* instalada; const char* version; const char* delSistema = ""; };
    // "f" is outdated because 9 is less than 10 as numbers, though not as text; "h" is not,
    // because 1.0.0 equals 1.
    const std::vector<Caso> casos {
        { "a", "1.0", "2.0" }, { "b", "", "2.0" }, { "c", "2.0", "2.0" }, { "d", "?", "0.1" },
        { "e", "3.0", "2.0" }, { "f", "1.9", "1.10" }, { "g", "?", "0" }, { "h", "1.0.0", "1" },
        { "i", "", "2.0", "1.0" }, { "j", "", "2.0", "?" },
    };

    gestor::Catalogo catalogo;
    for (const auto& c : casos)
    {
        gestor::Plugin p;
        p.id = c.id;
        p.instalada = instaladaDe (c.instalada);
        p.delSistema = instaladaDe (c.delSistema);
        p.version = c.version;
        catalogo.plugins.add (p);
    }

    // Joined into one text so that the order is checked along with the members.
    juce::StringArray ids;
    for (const auto& p : gestor::desactualizados (catalogo))
        ids.add (p.id);

    // An unreadable version is older than any the catalog gives, even "0"; a copy only the system
    // has is the system's to update.
    EXPECT_EQ (ids.joinIntoString (","), "a,d,f,g");
}

TEST (Novedades, EligeLasNotasQueTraeLaActualizacion)
{
    // A note applies when it is newer than the installed version and not newer than the catalog's.
    // With 1.0 installed and 2.0 in the catalog, the note of 1.0 is out, 1.5 and 2.0 are in, and
    // 2.1 is out. Without a readable installed version there is no lower limit, so even the note
    // of "0" counts. Repeated texts are kept once, where they first appear, and case makes them
    // different.
    struct Caso { const char* nombre; const char* instalada; std::vector<gestor::Novedad> notas; juce::StringArray es, en; };
    const std::vector<Caso> casos {
        { "igual a la instalada no", "1.0", { { "1.0", "vieja", "old" }, { "2.0", "nueva", "new" } }, { "nueva" }, { "new" } },
        { "igual al catalogo si", "1.0", { { "2.0", "dos", "two" } }, { "dos" }, { "two" } },
        { "mas nueva que el catalogo no", "1.0", { { "2.1", "futura", "future" }, { "1.5", "media", "half" } }, { "media" }, { "half" } },
        { "orden del catalogo", "1.0", { { "2.0", "b", "B" }, { "1.5", "a", "A" } }, { "b", "a" }, { "B", "A" } },
        { "repetidas una vez", "1.0", { { "1.5", "arreglos", "fixes" }, { "2.0", "arreglos", "fixes" }, { "2.0", "Arreglos", "Fixes" } },
          { "arreglos", "Arreglos" }, { "fixes", "Fixes" } },
        { "sin notas", "1.0", {}, {}, {} },
        { "ninguna aplica", "1.0", { { "0.9", "x", "x" } }, {}, {} },
        { "texto vacio cuenta", "1.0", { { "2.0", "", "" } }, { "" }, { "" } },
        { "ilegible: todas hasta el catalogo", "?", { { "0.5", "medio", "half" }, { "0", "cero", "zero" }, { "3.0", "futura", "future" } },
          { "medio", "cero" }, { "half", "zero" } },
        { "sin instalar: todas hasta el catalogo", "", { { "0.5", "medio", "half" }, { "2.0", "dos", "two" } }, { "medio", "dos" }, { "half", "two" } },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        gestor::Plugin p;
        // The same for all rows, and the upper limit that leaves out the notes of 2.1 and 3.0.
        p.version = "2.0";
        p.instalada = instaladaDe (caso.instalada);

        for (const auto& n : caso.notas)
            p.novedades.add (n);

        // The flag picks the language: false gives the Spanish texts and true the English ones.
        EXPECT_EQ (gestor::novedadesQueTrae (p, false), caso.es);
        EXPECT_EQ (gestor::novedadesQueTrae (p, true), caso.en);
    }
}

TEST (EstadoPlugin, LoQueDiceLaTarjetaDeCadaInstalada)
{
    using Estado = gestor::EstadoPlugin;
    // The user's copy decides whenever there is one, whatever the system has. With only a system
    // copy the state is delSistema without comparing versions, be it 1.0, 3.0 or "?" against 2.0.
    // An unreadable version can be updated even to "0", while a readable "0" is up to date with
    // it.
    struct Caso { const char* instalada; const char* version; Estado estado; const char* delSistema = ""; };
    const std::vector<Caso> casos {
        { "", "2.0", Estado::noInstalado }, { "1.0", "2.0", Estado::actualizable }, { "2.0", "2.0", Estado::alDia },
        { "3.0", "2.0", Estado::alDia }, { "?", "2.0", Estado::actualizable }, { "?", "0", Estado::actualizable },
        { "0", "0", Estado::alDia },
        { "", "2.0", Estado::delSistema, "1.0" }, { "", "2.0", Estado::delSistema, "3.0" }, { "", "2.0", Estado::delSistema, "?" },
        { "1.0", "2.0", Estado::actualizable, "1.0" }, { "2.0", "2.0", Estado::alDia, "1.0" },
    };

    for (const auto& c : casos)
    {
        SCOPED_TRACE (juce::String (c.instalada) + " / " + c.version + " / " + c.delSistema);
        gestor::Plugin p;
        p.instalada = instaladaDe (c.instalada);
        p.delSistema = instaladaDe (c.delSistema);
        p.version = c.version;
        EXPECT_EQ (gestor::estadoDe (p), c.estado);
    }
}
