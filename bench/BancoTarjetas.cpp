// A catalog of 500 plugins whose cached pictures are 1600 x 900 PNGs: the time of a refresh after the
// first, of painting the visible window, and the resident memory once the cards in view show their
// pictures.

#include "Memoria.h"
#include "Resumen.h"
#include "ImagenesGuardadas.h"
#include <Hogar.h>
#include <Plazos.h>
#include <Ventana.h>
#include <fotos/Foto.h>
#include <imagenes/Imagenes.h>

namespace
{
    constexpr int numeroPlugins = 500;

    // Times one call from a difference of high resolution ticks, scaled to milliseconds. Work that
    // f hands to another thread or leaves for the message loop is not counted, since the clock
    // stops when f returns.
    template <typename Funcion>
    double milisegundos (Funcion&& f)
    {
        const auto inicio = juce::Time::getHighResolutionTicks();
        f();
        return 1000.0 * (double) (juce::Time::getHighResolutionTicks() - inicio) / (double) juce::Time::getHighResolutionTicksPerSecond();
    }
}

int main()
{
    // The inner block ends before this home is deleted, so the window, the JUCE session and the
    // site folder are gone by then.
    const auto hogar = prepararHogarTemporal();
    int resultado = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        CarpetaTemporal sitio;
        const auto plugins = pluginsConImagenesGuardadas (numeroPlugins);
        const auto catalogo = escribirCatalogo (sitio.carpeta.getChildFile ("catalogo.json"), plugins);

        std::vector<double> primera;
        auto ventana = std::make_unique<Ventana> (catalogo.getFullPathName());
        const auto inicio = juce::Time::getMillisecondCounter();
        // The window's first child becoming enabled marks the end of the first check. The wait
        // allows up to ten minutes.
        esperarConMensajes ([&] { return ventana->getChildComponent (0)->isEnabled(); }, 600000);

        // Only the cards in view exist and ask for their pictures, which the picture thread prepares.
        esperarConMensajes ([&]
        {
            // A single picture that is not ready ends the pass with false, and the wait asks again
            // from the first one.
            for (int i = 0; i < 6; ++i)
                if (foto::preparada (gestor::imagenGuardada (plugins[(size_t) i].imagen)).estado != foto::Estado::lista)
                    return false;

            return true;
        }, 600000);
        // The clock is read after this pause, so the reported first load includes its 100 ms.
        dejarPasarConMensajes (100);
        const auto primeraCarga = juce::Time::getMillisecondCounter() - inicio;

        std::vector<double> refrescos, pinturas;

        // Twenty samples of each: mediana takes index 10 of the sorted values, the upper of the
        // two middle ones.
        for (int i = 0; i < 20; ++i)
        {
            refrescos.push_back (milisegundos ([&] { ventana->refrescar(); }));
            pinturas.push_back (milisegundos ([&] { ventana->createComponentSnapshot (ventana->getLocalBounds(), true, 1.0f); }));
        }

        // Read while the window is still alive and after the snapshots, so the figure covers both
        // the loaded cards and what painting left resident.
        const auto memoria = residenteMiB();
        const auto medida = foto::medidaGuardada (1600, 900);
        std::printf ("%d plugins, cached pictures of 1600 x 900, window 1100 x 760\n", numeroPlugins);
        std::printf ("  one card's picture is kept at %d x %d, %.2f MB\n", medida.ancho, medida.filas,
                     (double) medida.ancho * medida.filas * 3 / 1e6);
        std::printf ("  first check and the pictures in view prepared: %u ms\n", (unsigned) primeraCarga);
        std::printf ("  refresh after the first:  median %.2f ms (target under 20)\n", mediana (refrescos));
        std::printf ("  painting the window:      median %.2f ms (target under 30)\n", mediana (pinturas));
        std::printf ("  resident memory:          %.0f MiB (target under 1024)\n", memoria);
        // The limits are strict: a median of exactly 20.0 ms fails, and the benchmark then exits
        // with 1.
        resultado = mediana (refrescos) < 20.0 && mediana (pinturas) < 30.0 && memoria < 1024.0 ? 0 : 1;
        ventana.reset();
    }

    hogar.deleteRecursively();
    return resultado;
}
