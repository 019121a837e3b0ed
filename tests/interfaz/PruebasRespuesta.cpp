// The window keeps answering, whatever the catalog and its pictures cost: hostile pictures are
// prepared by the picture thread, a failed one is not tried again, and a catalog of any length
// costs the window only the cards in view.

#include "Pixeles.h"
#include "VentanaPrueba.h"
#include <Fotos.h>
#include <Latido.h>
#include <Paleta.h>
#include <Sanitizadores.h>
#include <fotos/Foto.h>
#include <fotos/FotoGuardada.h>
#include <imagenes/Imagenes.h>
#include <algorithm>
#include <ctime>

namespace
{
    // A 7000 x 5700 progressive JPEG whose last scan is repeated: read whole it costs the better
    // part of a minute.
    const juce::MemoryBlock& jpegHostil (int escaneos)
    {
        static std::map<int, juce::MemoryBlock> hechos;
        auto& datos = hechos[escaneos];

        if (datos.isEmpty())
        {
            juce::Image imagen (juce::Image::RGB, 7000, 5700, false);
            juce::Graphics g (imagen);
            g.setGradientFill (juce::ColourGradient (juce::Colours::darkorange, 0, 0, juce::Colours::darkblue, 7000, 5700, false));
            g.fillAll();
            const auto base = fotos::contarEscaneos (fotos::jpegProgresivo (fotos::lisa (64, 64, juce::Colours::grey), 0));
            datos = fotos::jpegProgresivo (imagen, escaneos - base);
        }

        return datos;
    }

    double segundosDesde (double inicioMs)
    {
        return (juce::Time::getMillisecondCounterHiRes() - inicioMs) / 1000.0;
    }

    const auto direccionHostil = juce::String ("https://www.quorvel.example/descargas/img/hostil.jpg");

    // A catalog of 100,000 plugins shows within ten seconds of processor time in the optimised
    // program: processor time, which other work on the machine leaves as it is, where the wall clock
    // would stretch with it. A sanitizer or debug build reads a catalog many times slower (the whole
    // one takes minutes under ThreadSanitizer) and there the bound only catches a hang: it reads a
    // tenth of it, which shows as well whether the window answers while it reads.
   #if defined (QUORVEL_CON_ASAN) || defined (QUORVEL_CON_TSAN) || ! defined (NDEBUG)
    constexpr int pluginsDelCatalogoEnorme = 10000;
    constexpr double segundosCatalogoEnorme = 300.0;
   #else
    constexpr int pluginsDelCatalogoEnorme = 100000;
    constexpr double segundosCatalogoEnorme = 10.0;
   #endif
}

class Respuesta : public VentanaPrueba
{
protected:
    // Three plugins, the second with the hostile picture in the cache.
    juce::File prepararHostil (int escaneos)
    {
        const auto& datos = jpegHostil (escaneos);
        EXPECT_EQ (fotos::contarEscaneos (datos), escaneos);
        const auto archivo = gestor::imagenGuardada (direccionHostil);
        EXPECT_TRUE (fotos::guardar (archivo, datos));
        escribirCatalogo (catalogo, { { "Uno", "2.0" }, { "Hostil", "2.0", "", direccionHostil }, { "Tres", "2.0" } });
        return archivo;
    }

    // The longest the window may keep an event waiting while it works: a quarter of a second, or on a
    // machine busy with other work, four times the longest wait of the same window with nothing to
    // do, measured right after for as long as it worked (at least a second, at most twenty), or a
    // third of the time it worked, which other processes stretch alike. Work done on the window's own
    // thread would keep events waiting for all of that time, however quiet the machine.
    double limiteDeEspera (double segundosTrabajando)
    {
        Latido enReposo;
        dejarPasarConMensajes ((int) (1000.0 * juce::jlimit (1.0, 20.0, segundosTrabajando)));
        const auto limite = std::max ({ 250.0, 4.0 * enReposo.maximoMs(), 1000.0 * segundosTrabajando / 3.0 });
        std::printf ("longest unanswered moment with nothing to do: %.1f ms\n", enReposo.maximoMs());
        return limite;
    }

    // Opens the window and gives the seconds until its cards show.
    double abrirYContar (int tarjetas)
    {
        const auto inicio = juce::Time::getMillisecondCounterHiRes();
        ventana = std::make_unique<Ventana> (catalogo.getFullPathName());
        AccesoVentana v (*ventana);
        EXPECT_TRUE (esperarConMensajes ([&] { return v.tarjetas().size() == tarjetas; }, 900000));
        return segundosDesde (inicio);
    }
};

TEST_F (Respuesta, UnJpegDe490EscaneosNoFrenaLaVentana)
{
    const auto archivo = prepararHostil (490);
    Latido latido;

    EXPECT_LT (abrirYContar (3), 15.0);
    const auto inicio = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (esperarConMensajes ([&] { return foto::falloRecordado (archivo); }, 180000)) << "refused after its 50th scan";
    const auto decodificando = segundosDesde (inicio);
    dejarPasarConMensajes (100);
    const auto espera = latido.maximoMs();

    EXPECT_LT (espera, limiteDeEspera (decodificando)) << "the longest the window kept an event waiting";
    // Read to its end, the picture takes the better part of a minute on a quiet machine.
    EXPECT_LT (decodificando, 30.0) << "the decoding is bounded";

    // The placeholder: the plugin's tint and no picture.
    const auto imagen = pintar (*AccesoVentana (*ventana).tarjetas()[1]);
    EXPECT_TRUE (parecido (imagen.getPixelAt (30, 60), col::panel.overlaidWith (juce::Colour (0xFF93A7B8).withAlpha (0.08f))));
    std::printf ("490 scans: refused after %.1f s, longest unanswered moment %.1f ms\n", decodificando, espera);
}

TEST_F (Respuesta, UnJpegDe600EscaneosFallaUnaVezYNoSeVuelveALeer)
{
    const auto archivo = prepararHostil (600);
    const auto primeraVez = abrirYContar (3);
    const auto inicioFallo = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (esperarConMensajes ([&] { return foto::falloRecordado (archivo); }, 180000));
    // From the window's start to the failure kept: no longer than a second reading would take to
    // write it again.
    const auto msHastaElFallo = 1000.0 * primeraVez + (juce::Time::getMillisecondCounterHiRes() - inicioFallo);
    const auto recuerdo = foto::fotoGuardadaDe (archivo);
    const auto hora = recuerdo.getLastModificationTime();
    ventana.reset();

    // The next start: cards as soon as the first time, and the picture not decoded again (its
    // failure not rewritten).
    dejarPasarSinMensajes (20);
    EXPECT_LT (abrirYContar (3), juce::jmax (3.0, 2.0 * primeraVez));
    dejarPasarConMensajes (msSinNovedad + (int) msHastaElFallo);
    EXPECT_EQ (recuerdo.getLastModificationTime(), hora);
    EXPECT_TRUE (foto::falloRecordado (archivo));

    // A new download of the picture is tried afresh.
    ventana.reset();
    ASSERT_TRUE (fotos::guardar (archivo, fotos::jpeg (fotos::lisa (800, 400, juce::Colours::teal))));
    abrirYContar (3);
    EXPECT_TRUE (esperarConMensajes ([&] { return foto::preparada (archivo).estado == foto::Estado::lista; }));
}

TEST_F (Respuesta, CerrarMientrasSeDecodificaNoEsperaNiRecuerdaUnFallo)
{
    // How long the same window takes to close with nothing to decode, in this run.
    escribirCatalogo (catalogo, { { "Uno", "2.0" }, { "Dos", "2.0" }, { "Tres", "2.0" } });
    abrirYContar (3);
    const auto inicioSinFoto = juce::Time::getMillisecondCounterHiRes();
    ventana.reset();
    const auto cerrarSinFoto = segundosDesde (inicioSinFoto);

    const auto archivo = prepararHostil (490);
    abrirYContar (3);

    // Well into the picture's scans, which take the picture thread a second or more. The cards of
    // the catalog kept by the first window may come first, without the picture.
    const juce::SharedResourcePointer<TallerFotos> taller;
    ASSERT_TRUE (esperarConMensajes ([&] { return ! taller->enReposo(); }));
    dejarPasarConMensajes (300);

    const auto inicio = juce::Time::getMillisecondCounterHiRes();
    ventana.reset();
    EXPECT_LT (segundosDesde (inicio), juce::jmax (1.0, 4.0 * cerrarSinFoto));
    EXPECT_FALSE (foto::falloRecordado (archivo)) << "a decoding cut short says nothing about the picture";
}

TEST_F (Respuesta, UnCatalogoEnormeNoFrenaLaVentana)
{
    std::vector<PluginPrueba> lista;

    for (int i = 0; i < pluginsDelCatalogoEnorme; ++i)
        lista.push_back ({ "P" + juce::String (i), "2.0" });

    escribirCatalogo (catalogo, lista);
    Latido latido;
    const auto inicio = juce::Time::getMillisecondCounterHiRes();
    const auto procesadorAntes = std::clock();
    const auto segundos = abrirYContar (6);
    const auto segundosProcesador = (double) (std::clock() - procesadorAntes) / CLOCKS_PER_SEC;
    AccesoVentana v (*ventana);
    ASSERT_TRUE (v.esperarReposo());
    const auto trabajando = segundosDesde (inicio);
    EXPECT_LT (segundosProcesador, segundosCatalogoEnorme);
    const auto esperaLeyendo = latido.maximoMs();

    // Scrolling far down makes only the cards of that place.
    const auto fila = pluginsDelCatalogoEnorme / 5;
    const auto primero = "P" + juce::String (3 * fila);
    latido.reiniciar();
    v.visor().setViewPosition (0, fila * 364);
    dejarPasarConMensajes (50);
    ASSERT_EQ (v.tarjetas().size(), 6);
    EXPECT_EQ (v.tarjetas()[0]->mostrado().nombre, primero);
    EXPECT_EQ (v.tarjetas()[0]->getY(), fila * 364);
    EXPECT_EQ (v.lista().getNumChildComponents(), 6);

    // A refresh (a notice, a language switch) costs what the view shows.
    v.idioma().triggerClick();
    dejarPasarConMensajes (50);
    EXPECT_EQ (v.tarjetas()[0]->mostrado().nombre, primero);
    const auto esperaMoviendo = latido.maximoMs();
    const auto limite = limiteDeEspera (trabajando);
    EXPECT_LT (esperaLeyendo, limite) << "while the catalog is read";
    EXPECT_LT (esperaMoviendo, limite) << "while the view moves and the cards are refreshed";
    std::printf ("%d plugins: cards after %.2f s (%.2f s of processor time), longest unanswered moment %.1f ms\n", pluginsDelCatalogoEnorme,
                 segundos, segundosProcesador, esperaLeyendo);
}
