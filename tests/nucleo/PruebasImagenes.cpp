#include <Hogar.h>
#include <ServidorPrueba.h>
#include <base/Fecha.h>
#include <disco/Disco.h>
#include <disco/Lugares.h>
#include <imagenes/Imagenes.h>
#include <gtest/gtest.h>

TEST (ImagenGuardada, NombraElArchivoPorLaDireccionSinEsquema)
{
    const auto carpeta = juce::File ("~/.config/Quorvel/Gestor/imagenes");
    EXPECT_EQ (gestor::carpetaImagenes(), carpeta);

    struct Caso { const char* direccion; const char* nombre; };
    const std::vector<Caso> casos {
        { "https://www.quorvel.example/descargas/img/eco.png", "www.quorvel.example_descargas_img_eco.png" },
        { "http://www.quorvel.example/descargas/img/eco.png", "www.quorvel.example_descargas_img_eco.png" },
        { "http://127.0.0.1:8080/a/b?c=d", "127.0.0.18080_a_bc=d" },
        { "https://~raro/x.png", "~raro_x.png" },
    };

    // The expected path is joined as text because getChildFile would take a name starting with "~"
    // as an absolute path.
    for (const auto& c : casos)
        EXPECT_EQ (gestor::imagenGuardada (c.direccion), juce::File (carpeta.getFullPathName() + "/" + c.nombre)) << c.direccion;
}

class TraerImagen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vaciarHogar();
        ASSERT_TRUE (sitio.carpeta.getChildFile ("img/eco.png").create().wasOk());
        ASSERT_TRUE (sitio.carpeta.getChildFile ("img/eco.png").replaceWithText ("PNG de prueba"));
    }

    CarpetaTemporal sitio;
    ServidorPrueba servidor { sitio.carpeta };
    gestor::Corte corte;
};

TEST_F (TraerImagen, LaPrimeraVezLaDescargaYDespuesSoloSiCambio)
{
    const auto direccion = servidor.direccion ("img/eco.png");
    const auto f = gestor::imagenGuardada (direccion);
    const auto enElServidor = sitio.carpeta.getChildFile ("img/eco.png");

    ASSERT_TRUE (gestor::traerImagen (direccion, corte).wasOk());
    EXPECT_EQ (f.loadFileAsString(), "PNG de prueba");
    EXPECT_FALSE (gestor::hermanoNuevo (f).exists());
    EXPECT_FALSE (servidor.ultimaSolicitud ("img/eco.png").containsKey ("if-none-match")) << "nothing is kept to ask against";

    // Unchanged: asked against what was kept, answered without a body, and nothing is touched.
    const auto cuerpo = servidor.bytesEnviados ("img/eco.png");
    const auto hora = f.getLastModificationTime();
    ASSERT_TRUE (gestor::traerImagen (direccion, corte).wasOk());
    EXPECT_EQ (servidor.peticiones ("img/eco.png"), 2);
    EXPECT_TRUE (servidor.ultimaSolicitud ("img/eco.png")["if-none-match"].isNotEmpty());
    EXPECT_EQ (servidor.bytesEnviados ("img/eco.png"), cuerpo);
    EXPECT_EQ (f.getLastModificationTime(), hora);

    // The same bytes under a new time, as a copy made again on the server: the cached file stays as it was.
    enElServidor.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::hours (1));
    ASSERT_TRUE (gestor::traerImagen (direccion, corte).wasOk());
    EXPECT_GT (servidor.bytesEnviados ("img/eco.png"), cuerpo);
    EXPECT_EQ (f.getLastModificationTime(), hora);
    EXPECT_FALSE (gestor::hermanoNuevo (f).exists());

    // Replaced at the same address: fetched again.
    ASSERT_TRUE (enElServidor.replaceWithText ("otra"));
    ASSERT_TRUE (gestor::traerImagen (direccion, corte).wasOk());
    EXPECT_EQ (f.loadFileAsString(), "otra");
    EXPECT_FALSE (gestor::hermanoNuevo (f).exists());

    // A copy that went missing is fetched whole, never asked for against a note of one that is gone.
    ASSERT_TRUE (f.deleteFile());
    ASSERT_TRUE (gestor::traerImagen (direccion, corte).wasOk());
    EXPECT_FALSE (servidor.ultimaSolicitud ("img/eco.png").containsKey ("if-none-match"));
    EXPECT_EQ (f.loadFileAsString(), "otra");
}

TEST_F (TraerImagen, SeVuelveAPreguntarConUnCatalogoNuevoOAlDia)
{
    const auto direccion = servidor.direccion ("img/eco.png");
    const gestor::Origen origen (servidor.direccion ("catalogo.json"));
    gestor::Catalogo c;
    c.plugins.add ({});
    c.plugins.getReference (0).imagen = direccion;

    EXPECT_EQ (gestor::imagenesPorTraer (c, origen, false, gestor::segundosAhora()), juce::StringArray (direccion)) << "not in the cache";
    ASSERT_TRUE (gestor::traerImagen (direccion, corte).wasOk());

    // Read once the picture is noted as asked for: a time read before it may lie a second behind
    // the note on a busy machine, and a note ahead of the clock is asked about again.
    const auto ahora = gestor::segundosAhora();

    struct Caso { const char* nombre; bool catalogoNuevo; juce::int64 ahora; bool pedida; };
    const std::vector<Caso> casos {
        { "asked a moment ago", false, ahora, false },
        { "asked a moment ago, with a new catalog", true, ahora, true },
        { "asked an hour short of a day ago", false, ahora + gestor::segundosEntreRevisiones - 3600, false },
        { "asked a day ago", false, ahora + gestor::segundosEntreRevisiones + 60, true },
        { "asked an hour ahead of the clock", false, ahora - 3600, true },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        EXPECT_EQ (gestor::imagenesPorTraer (c, origen, caso.catalogoNuevo, caso.ahora).size(), caso.pedida ? 1 : 0);
    }

    // A picture kept by a manager that noted nothing of it is asked about once.
    ASSERT_TRUE (gestor::borrarArbol (gestor::carpetaValidadoresDeImagenes()).wasOk());
    EXPECT_EQ (gestor::imagenesPorTraer (c, origen, false, ahora), juce::StringArray (direccion));
}

TEST_F (TraerImagen, UnaParteQuedadaDeAntesSeReescribe)
{
    const auto direccion = servidor.direccion ("img/eco.png");
    const auto f = gestor::imagenGuardada (direccion);
    const auto parte = gestor::hermanoNuevo (f);
    ASSERT_TRUE (parte.create().wasOk());
    ASSERT_TRUE (parte.replaceWithText ("restos de una descarga cortada, mas largos que la imagen"));

    ASSERT_TRUE (gestor::traerImagen (direccion, corte).wasOk());
    EXPECT_EQ (f.loadFileAsString(), "PNG de prueba");
    EXPECT_FALSE (parte.exists());
}

TEST_F (TraerImagen, LaParteDeUnNombreConTildeQuedaEnLaCarpeta)
{
    // "~" at the start of a name would make a path of its own: the partial file of such a picture is
    // the one inside the cache folder, so a failed fetch removes that one.
    const auto direccion = "https://~raro/x.png";
    const auto f = gestor::imagenGuardada (direccion);
    const auto parte = gestor::hermanoNuevo (f);
    ASSERT_EQ (f.getParentDirectory(), gestor::carpetaImagenes());
    ASSERT_EQ (parte.getParentDirectory(), gestor::carpetaImagenes());
    ASSERT_TRUE (parte.create().wasOk());

    EXPECT_TRUE (gestor::traerImagen (direccion, corte).failed());
    EXPECT_FALSE (parte.exists());
    EXPECT_FALSE (f.exists());
}

TEST_F (TraerImagen, UnFalloNoDejaNiImagenNiParte)
{
    for (auto ruta : { "img/falta.png", "_/estado/500", "_/vacio", "_/cortado" })
    {
        SCOPED_TRACE (ruta);
        const auto f = gestor::imagenGuardada (servidor.direccion (ruta));

        EXPECT_TRUE (gestor::traerImagen (servidor.direccion (ruta), corte).failed());
        EXPECT_FALSE (f.exists());
        EXPECT_FALSE (gestor::hermanoNuevo (f).exists());
        EXPECT_EQ (gestor::carpetaImagenes().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }
}

TEST_F (TraerImagen, UnaDireccionSinNombreNoTocaNingunaCarpeta)
{
    // Each of these names the cache folder, one of its parents, or a folder the cache keeps inside it.
    for (auto direccion : { "sin-esquema", "http://", "http://.", "http://..", "http://tarjetas", "http://validadores" })
    {
        SCOPED_TRACE (direccion);
        EXPECT_TRUE (gestor::traerImagen (direccion, corte).failed());
        EXPECT_FALSE (juce::File ("~/.config").exists());
    }

    EXPECT_EQ (servidor.totalPeticiones(), 0);
}

TEST_F (TraerImagen, UnaImagenVaciaEnLaCacheSeVuelveATraer)
{
    // What a power cut leaves of a picture whose data never reached the disk.
    const auto direccion = servidor.direccion ("img/eco.png");
    const auto f = gestor::imagenGuardada (direccion);
    ASSERT_TRUE (f.create().wasOk());

    gestor::Catalogo c;
    c.plugins.add ({});
    c.plugins.getReference (0).imagen = direccion;
    EXPECT_EQ (gestor::imagenesPorTraer (c, gestor::Origen (servidor.direccion ("catalogo.json")), false, gestor::segundosAhora()), juce::StringArray (direccion));

    ASSERT_TRUE (gestor::traerImagen (direccion, corte).wasOk());
    EXPECT_EQ (f.loadFileAsString(), "PNG de prueba");
    EXPECT_EQ (servidor.peticiones ("img/eco.png"), 1);
    EXPECT_TRUE (gestor::imagenesPorTraer (c, gestor::Origen (servidor.direccion ("catalogo.json")), false, gestor::segundosAhora()).isEmpty());
}
