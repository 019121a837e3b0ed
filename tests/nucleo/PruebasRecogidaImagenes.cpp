/*
 * Tests the fetch of a list of pictures against a local server with twelve small files. recoger
 * starts a RecogidaImagenes whose two callbacks record arrivals and ends under a mutex, and the
 * tests wait on copies of those records. They check that six transfers run at once, that silent
 * ones neither hold the others back nor delay destruction, and that an empty list ends at once.
 */
#include <Hogar.h>
#include <Plazos.h>
#include <ServidorPrueba.h>
#include <imagenes/Imagenes.h>
#include <imagenes/RecogidaImagenes.h>
#include <gtest/gtest.h>
#include <set>

class RecogidaImagenes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vaciarHogar();

        for (int i = 0; i < 12; ++i)
        {
            const auto ruta = "img/" + juce::String (i) + ".png";
            ASSERT_TRUE (sitio.carpeta.getChildFile (ruta).create().wasOk());
            // Each file has its own text, so a picture kept under another's address would show.
            ASSERT_TRUE (sitio.carpeta.getChildFile (ruta).replaceWithText ("imagen " + juce::String (i)));
            direcciones.add (servidor.direccion (ruta));
        }
    }

    // Starts a fetch of direcciones, noting each arrival and the end.
    std::unique_ptr<gestor::RecogidaImagenes> recoger()
    {
        // The callbacks capture the fixture, so the fetch must be destroyed before it; the tests
        // keep it in a local for that.
        return std::make_unique<gestor::RecogidaImagenes> (
            direcciones,
            [this] (const juce::String& d) { const std::lock_guard<std::mutex> l (cerrojo); llegadas.push_back (d); },
            [this] { const std::lock_guard<std::mutex> l (cerrojo); ++fines; });
    }

    std::vector<juce::String> llegadasHastaAhora()
    {
        const std::lock_guard<std::mutex> l (cerrojo);
        return llegadas;
    }

    int finesHastaAhora()
    {
        const std::lock_guard<std::mutex> l (cerrojo);
        return fines;
    }

    CarpetaTemporal sitio;
    // Takes the folder of sitio, which therefore has to be declared first.
    ServidorPrueba servidor { sitio.carpeta };
    juce::StringArray direcciones;
    std::mutex cerrojo;
    std::vector<juce::String> llegadas;
    int fines = 0;
};

TEST_F (RecogidaImagenes, TraeSeisALaVezYDiceCadaLlegadaYElFin)
{
    // Each picture is answered after 600 ms: six at a time, the twelve take two rounds (1.2 s); one at
    // a time they would take twelve (7.2 s), more than two rounds and "at once" together.
    constexpr int msDemora = 600;

    for (int i = 0; i < direcciones.size(); ++i)
        servidor.demorar ("img/" + juce::String (i) + ".png", msDemora);

    const auto inicio = juce::Time::getMillisecondCounter();
    const auto recogida = recoger();
    ASSERT_TRUE (esperarSinMensajes ([&] { return finesHastaAhora() == 1; }, 30000));

    EXPECT_LT (juce::Time::getMillisecondCounter() - inicio, 2 * msDemora + msEnSeguida);
    const auto llegaron = llegadasHastaAhora();
    EXPECT_EQ (std::set<juce::String> (llegaron.begin(), llegaron.end()), std::set<juce::String> (direcciones.begin(), direcciones.end()));
    // The sets above ignore order and hide repeats; the count shows that no address was told
    // twice.
    EXPECT_EQ ((int) llegaron.size(), direcciones.size());

    for (int i = 0; i < direcciones.size(); ++i)
    {
        EXPECT_EQ (gestor::imagenGuardada (direcciones[i]).loadFileAsString(), "imagen " + juce::String (i));
        EXPECT_EQ (servidor.peticiones ("img/" + juce::String (i) + ".png"), 1);
    }

    // A second end would come after the first, so one more wait is given before counting again.
    dejarPasarSinMensajes();
    EXPECT_EQ (finesHastaAhora(), 1);
}

TEST_F (RecogidaImagenes, UnServidorCalladoSoloRetrasaSuImagenYAcabarNoLaEspera)
{
    // One address lies in the first six of the list and the other beyond them; of the twelve, ten
    // must still arrive.
    servidor.averiar ("img/0.png", "mudo");
    servidor.averiar ("img/7.png", "mudo");

    auto recogida = recoger();
    ASSERT_TRUE (esperarSinMensajes ([&] { return llegadasHastaAhora().size() == 10; }, 30000));

    for (int i = 0; i < direcciones.size(); ++i)
        EXPECT_EQ (gestor::imagenGuardada (direcciones[i]).existsAsFile(), i != 0 && i != 7) << i;

    dejarPasarSinMensajes();
    EXPECT_EQ (llegadasHastaAhora().size(), 10u);
    EXPECT_EQ (finesHastaAhora(), 0);

    // The two silent transfers are cut at once, and nothing is told after.
    const auto inicio = juce::Time::getMillisecondCounter();
    // Destroying the fetch has to end its transfers and callbacks, since the counts below must not
    // move after it.
    recogida.reset();
    EXPECT_LT (juce::Time::getMillisecondCounter() - inicio, msEnSeguida);
    dejarPasarSinMensajes();
    EXPECT_EQ (llegadasHastaAhora().size(), 10u);
    EXPECT_EQ (finesHastaAhora(), 0);
    EXPECT_FALSE (gestor::imagenGuardada (direcciones[0]).existsAsFile());
}

TEST_F (RecogidaImagenes, SinNadaQueTraerAcabaEnSeguida)
{
    direcciones.clear();
    const auto recogida = recoger();
    // Read without waiting: the end has to be told before the constructor returns.
    EXPECT_EQ (finesHastaAhora(), 1);
    EXPECT_EQ (servidor.totalPeticiones(), 0);
}
