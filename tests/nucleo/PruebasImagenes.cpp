#include <Hogar.h>
#include <ServidorPrueba.h>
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

TEST_F (TraerImagen, LaPrimeraVezDescargaYLuegoNoVuelveAPedirla)
{
    const auto direccion = servidor.direccion ("img/eco.png");
    const auto f = gestor::imagenGuardada (direccion);

    ASSERT_TRUE (gestor::traerImagen (direccion, corte).wasOk());
    EXPECT_EQ (f.loadFileAsString(), "PNG de prueba");
    EXPECT_FALSE (gestor::hermanoNuevo (f).exists());
    EXPECT_EQ (servidor.peticiones ("img/eco.png"), 1);

    ASSERT_TRUE (sitio.carpeta.getChildFile ("img/eco.png").replaceWithText ("otra"));
    ASSERT_TRUE (gestor::traerImagen (direccion, corte).wasOk());
    EXPECT_EQ (servidor.peticiones ("img/eco.png"), 1);
    EXPECT_EQ (f.loadFileAsString(), "PNG de prueba");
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
    // Each of these names the cache folder or one of its parents.
    for (auto direccion : { "sin-esquema", "http://", "http://.", "http://.." })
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
    EXPECT_EQ (gestor::imagenesQueFaltan (c, gestor::Origen (servidor.direccion ("catalogo.json"))), juce::StringArray (direccion));

    ASSERT_TRUE (gestor::traerImagen (direccion, corte).wasOk());
    EXPECT_EQ (f.loadFileAsString(), "PNG de prueba");
    EXPECT_EQ (servidor.peticiones ("img/eco.png"), 1);
    EXPECT_TRUE (gestor::imagenesQueFaltan (c, gestor::Origen (servidor.direccion ("catalogo.json"))).isEmpty());
}
