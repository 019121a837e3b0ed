#include <Hogar.h>
#include <base/Version.h>
#include <catalogo/Versiones.h>
#include <disco/Lugares.h>
#include <gtest/gtest.h>

#include <cstring>

TEST (Versiones, ComparaPiezaAPieza)
{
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
        EXPECT_EQ (gestor::compararVersiones (c.b, c.a), -c.resultado);
    }
}

namespace
{
    struct Bundle
    {
        const char* nombre;
        const char* moduleInfo;   // nullptr: no file
        const char* infoPlist;    // nullptr: no file
    };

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
        ASSERT_TRUE (carpeta.createDirectory().wasOk());
        escribir (carpeta.getChildFile ("Contents/Resources/moduleinfo.json"), b.moduleInfo);
        escribir (carpeta.getChildFile ("Contents/Info.plist"), b.infoPlist);
    }

    juce::String plist (const char* version)
    {
        return juce::String ("<plist><dict><key>CFBundleName</key><string>X</string>"
                             "<key>CFBundleShortVersionString</key><string>") + version + "</string></dict></plist>";
    }
}

class VersionInstalada : public ::testing::Test
{
protected:
    void SetUp() override { vaciarHogar(); }
    void TearDown() override { vaciarHogar(); }
};

TEST_F (VersionInstalada, LeeLaVersionDeCadaBundle)
{
    const auto plist140 = plist ("1.4.0");
    const auto plist13 = plist (" 1.3 ");
    struct Caso { Bundle bundle; const char* esperada; };
    const std::vector<Caso> casos {
        { { "Ambos", R"({ "Name": "Ambos", "Version": "1.4.2", "SDK Version": "3.7" })", plist140.toRawUTF8() }, "1.4.2" },
        { { "SoloPlist", R"({ "Name": "SoloPlist" })", plist13.toRawUTF8() }, "1.3" },
        { { "SinCierre", "{ \"Version\": \"  2.0.1 }", nullptr }, "2.0.1 }" },
        { { "Minuscula", R"({ "version": "1.0" })", nullptr }, "?" },
        { { "Vacio", nullptr, nullptr }, "?" },
        { { "Blancos", R"({ "Version": "   " })", nullptr }, "" },
        { { "Primera", R"({ "Version": "3.1", "Version": "3.2" })", nullptr }, "3.1" },
        { { "PlistSinCierre", nullptr, "<key>CFBundleShortVersionString</key><string>5.5" }, "5.5" },
        { { "UtfRoto", "{ \"Name\": \"\xe6\", \"Version\": \"9.9\" }", plist140.toRawUTF8() }, "1.4.0" },  // unreadable text
    };

    for (const auto& c : casos)
        crear (c.bundle);

    for (const auto& c : casos)
    {
        SCOPED_TRACE (c.bundle.nombre);
        EXPECT_EQ (gestor::versionInstalada (c.bundle.nombre), juce::String (c.esperada).trim());
    }
}

TEST_F (VersionInstalada, SinBundleNoEstaInstalado)
{
    EXPECT_EQ (gestor::versionInstalada ("Nada"), "");
    gestor::carpetaVst3().createDirectory();
    EXPECT_EQ (gestor::versionInstalada ("Nada"), "");
}

TEST_F (VersionInstalada, UnArchivoConNombreDeBundleCuentaComoInstalado)
{
    ASSERT_TRUE (gestor::carpetaVst3().getChildFile ("Plano.vst3").create().wasOk());
    EXPECT_EQ (gestor::versionInstalada ("Plano"), "?");
}

TEST_F (VersionInstalada, UnNombreQueNoEsSimpleNoLeeFueraDeLaCarpeta)
{
    // Bundles that a path made from these names would reach outside (or at the edge of) the VST3 folder.
    crear ({ "Fuera", R"({ "Version": "6.6.6" })", nullptr });
    const auto fuera = gestor::carpetaVst3().getChildFile ("Fuera.vst3");
    ASSERT_TRUE (fuera.copyDirectoryTo (juce::File ("~").getChildFile ("Fuera.vst3")));
    ASSERT_TRUE (fuera.copyDirectoryTo (juce::File ("~").getChildFile ("tmp/x.vst3")));
    ASSERT_TRUE (fuera.copyDirectoryTo (gestor::carpetaVst3().getChildFile (".vst3")));
    ASSERT_TRUE (fuera.copyDirectoryTo (gestor::carpetaVst3().getChildFile ("..vst3")));
    ASSERT_TRUE (fuera.copyDirectoryTo (gestor::carpetaVst3().getChildFile ("...vst3")));

    for (auto* nombre : { "", ".", "..", "../Fuera", "../tmp/x", "..\\Fuera", "/tmp/x", "~/Fuera", "~" })
    {
        SCOPED_TRACE (nombre);
        EXPECT_EQ (gestor::versionInstalada (nombre), "");
    }

    EXPECT_EQ (gestor::versionInstalada ("Fuera"), "6.6.6");
}

TEST (Desactualizados, SoloLosInstaladosMasViejosEnOrdenDeCatalogo)
{
    struct Caso { const char* id; const char* instalada; const char* version; };
    const std::vector<Caso> casos {
        { "a", "1.0", "2.0" }, { "b", "", "2.0" }, { "c", "2.0", "2.0" }, { "d", "?", "0.1" },
        { "e", "3.0", "2.0" }, { "f", "1.9", "1.10" }, { "g", "?", "0" }, { "h", "1.0.0", "1" },
    };

    gestor::Catalogo catalogo;
    for (const auto& c : casos)
    {
        gestor::Plugin p;
        p.id = c.id;
        p.instalada = c.instalada;
        p.version = c.version;
        catalogo.plugins.add (p);
    }

    juce::StringArray ids;
    for (const auto& p : gestor::desactualizados (catalogo))
        ids.add (p.id);

    EXPECT_EQ (ids.joinIntoString (","), "a,d,f");
}
