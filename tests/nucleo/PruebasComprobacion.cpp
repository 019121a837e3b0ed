#include <Comprobacion.h>
#include <Imagenes.h>
#include <Versiones.h>
#include <Hogar.h>
#include <ServidorPrueba.h>
#include <gtest/gtest.h>

namespace
{
    juce::String anidado (int niveles, const juce::String& dentro = "1")
    {
        return juce::String::repeatedString ("[", niveles) + dentro + juce::String::repeatedString ("]", niveles);
    }

    const auto siempre = [] { return true; };
}

TEST (AnalizarJson, RechazaAntesDeAnalizarLoQueAnidaDemasiado)
{
    EXPECT_TRUE (gestor::analizarJson (anidado (gestor::profundidadMaximaJson)).isArray());
    EXPECT_TRUE (gestor::analizarJson (anidado (gestor::profundidadMaximaJson + 1)).isVoid());
    EXPECT_TRUE (gestor::analizarJson (anidado (100000)).isVoid());
    EXPECT_TRUE (gestor::analizarJson (juce::String::repeatedString ("{\"a\":", 300000)).isVoid());
}

TEST (AnalizarJson, LosCorchetesDentroDeTextosNoCuentan)
{
    const auto texto = "{ \"a\": \"" + juce::String::repeatedString ("[{", 1000) + "\\\"[[\\\\\" , \"b\": "
                     + anidado (gestor::profundidadMaximaJson - 1) + " }";
    const auto json = gestor::analizarJson (texto);

    ASSERT_TRUE (json.isObject());
    EXPECT_EQ (json["a"].toString().length(), 2000 + 4);
}

class Comprobacion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vaciarHogar();
        escribir ("img/a.png", "imagen a");
        escribir ("img/b.png", "imagen b");
        escribir ("catalogo.json", R"({ "gestor": { "version": "1.2" }, "plugins": [
            { "id": "a", "imagen": ")" + servidor.direccion ("img/a.png") + R"(", "sistemas": { "Linux": { "version": "2.0", "bundle": "A" } } },
            { "id": "b", "imagen": ")" + servidor.direccion ("img/b.png") + R"(", "sistemas": { "Linux": { "version": "1.0", "bundle": "B" } } },
            { "id": "c", "imagen": ")" + servidor.direccion ("img/falta.png") + R"(", "sistemas": { "Linux": { "version": "1.0", "bundle": "C" } } },
            { "id": "d", "sistemas": { "Linux": { "version": "1.0", "bundle": "D" } } } ] })");
        escribir ("pagina.html", "<html><body>Not found</body></html>");
        escribir ("lista.json", "[ 1, 2 ]");

        const auto bundle = gestor::carpetaVst3().getChildFile ("A.vst3/Contents/Resources/moduleinfo.json");
        ASSERT_TRUE (bundle.create().wasOk() && bundle.replaceWithText (R"({ "Version": "1.5" })"));
        ASSERT_TRUE (gestor::carpetaVst3().getChildFile ("B.vst3").createDirectory().wasOk());
    }

    void escribir (const juce::String& ruta, const juce::String& texto)
    {
        const auto f = sitio.carpeta.getChildFile (ruta);
        ASSERT_TRUE (f.create().wasOk() && f.replaceWithText (texto));
    }

    CarpetaTemporal sitio;
    ServidorPrueba servidor { sitio.carpeta };
};

TEST_F (Comprobacion, LeeElCatalogoDeLaWebODeUnArchivo)
{
    for (const auto& origen : { servidor.direccion ("catalogo.json"), sitio.carpeta.getChildFile ("catalogo.json").getFullPathName() })
    {
        SCOPED_TRACE (origen);
        gestor::carpetaImagenes().deleteRecursively();
        gestor::Catalogo c;
        ASSERT_TRUE (gestor::comprobarCatalogo (origen, c, siempre).wasOk());

        EXPECT_EQ (c.versionGestor, "1.2");
        ASSERT_EQ (c.plugins.size(), 4);
        EXPECT_EQ (c.plugins[0].instalada, "1.5");
        EXPECT_EQ (c.plugins[1].instalada, "?");
        EXPECT_EQ (c.plugins[2].instalada, "");
        EXPECT_EQ (gestor::imagenGuardada (c.plugins[0].imagen).loadFileAsString(), "imagen a");
        EXPECT_EQ (gestor::imagenGuardada (c.plugins[1].imagen).loadFileAsString(), "imagen b");
        EXPECT_FALSE (gestor::imagenGuardada (c.plugins[2].imagen).exists());
    }

    EXPECT_EQ (servidor.peticiones ("img/a.png"), 2);
    EXPECT_EQ (servidor.peticiones ("img/falta.png"), 2);
}

TEST_F (Comprobacion, UnaSegundaComprobacionNoDescargaImagenesGuardadas)
{
    gestor::Catalogo c;
    ASSERT_TRUE (gestor::comprobarCatalogo (servidor.direccion ("catalogo.json"), c, siempre).wasOk());
    ASSERT_TRUE (gestor::comprobarCatalogo (servidor.direccion ("catalogo.json"), c, siempre).wasOk());

    EXPECT_EQ (servidor.peticiones ("catalogo.json"), 2);
    EXPECT_EQ (servidor.peticiones ("img/a.png"), 1);
    EXPECT_EQ (servidor.peticiones ("img/b.png"), 1);
    EXPECT_EQ (servidor.peticiones ("img/falta.png"), 2);
}

TEST_F (Comprobacion, UnTextoQueNoEsObjetoNiListaEsUnFallo)
{
    auto cerrado = std::make_unique<ServidorPrueba> (sitio.carpeta);
    const auto sinServidor = cerrado->direccion ("catalogo.json");
    cerrado.reset();

    for (const auto& origen : { servidor.direccion ("pagina.html"), servidor.direccion ("_/estado/500"), servidor.direccion ("_/vacio"),
                                sinServidor, sitio.carpeta.getChildFile ("no-existe.json").getFullPathName(),
                                servidor.direccion ("catalogo.json").replace ("http", "HTTP") })
    {
        SCOPED_TRACE (origen);
        gestor::Catalogo c;
        c.versionGestor = "sin tocar";
        EXPECT_TRUE (gestor::comprobarCatalogo (origen, c, siempre).failed());
        EXPECT_EQ (c.versionGestor, "sin tocar");
    }
}

TEST_F (Comprobacion, UnaListaDaUnCatalogoVacio)
{
    gestor::Catalogo c;
    c.versionGestor = "viejo";
    ASSERT_TRUE (gestor::comprobarCatalogo (servidor.direccion ("lista.json"), c, siempre).wasOk());
    EXPECT_TRUE (c.plugins.isEmpty());
    EXPECT_EQ (c.versionGestor, "");
}

TEST_F (Comprobacion, SeRindeEntreImagenesCuandoSeLePide)
{
    gestor::Catalogo c;
    int preguntas = 0;
    EXPECT_TRUE (gestor::comprobarCatalogo (servidor.direccion ("catalogo.json"), c, [&] { return ++preguntas < 2; }).failed());
    EXPECT_EQ (servidor.peticiones ("img/a.png"), 1);
    EXPECT_EQ (servidor.peticiones ("img/b.png"), 0);
}
