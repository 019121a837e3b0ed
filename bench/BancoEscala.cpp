// Catalogs of 1,000, 10,000 and 100,000 plugins: the time from the start of the check to the cards
// shown, and the longest time the window kept an event waiting meanwhile (a click or a hover would
// have waited as long), then the same while scrolling through the whole list.

#include "Memoria.h"
#include <Catalogos.h>
#include <Hogar.h>
#include <Latido.h>
#include <Plazos.h>
#include <Ventana.h>

namespace
{
    // The viewport is looked for among the window's direct children only. The reference belongs to
    // the window and dies with it.
    juce::Viewport& visorDe (Ventana& ventana)
    {
        for (auto* hijo : ventana.getChildren())
            if (auto* visor = dynamic_cast<juce::Viewport*> (hijo))
                return *visor;

        std::abort();
    }

    struct Medida
    {
        double segundosHastaTarjetas = 0, maximoCargaMs = 0, maximoDesplazandoMs = 0, memoriaMiB = 0;
    };

    Medida medir (int numero)
    {
        CarpetaTemporal sitio;
        std::vector<PluginPrueba> lista;

        for (int i = 0; i < numero; ++i)
            lista.push_back ({ "P" + juce::String (i), "2.0" });

        const auto catalogo = escribirCatalogo (sitio.carpeta.getChildFile ("catalogo.json"), lista);
        // The wait meter starts before the window is built, so time spent in its constructor
        // counts too.
        Medida m;
        Latido latido;
        const auto inicio = juce::Time::getMillisecondCounterHiRes();
        auto ventana = std::make_unique<Ventana> (catalogo.getFullPathName());
        auto& visor = visorDe (*ventana);
        // The first child of the scrolled component marks the cards as shown; the limit is ten
        // minutes.
        esperarConMensajes ([&] { return visor.getViewedComponent()->getNumChildComponents() > 0; }, 600000);
        m.segundosHastaTarjetas = (juce::Time::getMillisecondCounterHiRes() - inicio) / 1000.0;
        // Loading is measured until the window's first child is enabled, plus 200 ms of messages,
        // so work that goes on after the first cards is included.
        esperarConMensajes ([&] { return ventana->getChildComponent (0)->isEnabled(); }, 600000);
        dejarPasarConMensajes (200);
        m.maximoCargaMs = latido.maximoMs();

        // Clears the loading maximum, which would otherwise hide a shorter wait while scrolling.
        latido.reiniciar();
        const auto alto = visor.getViewedComponent()->getHeight();

        for (int paso = 0; paso <= 100; ++paso)
        {
            // The product needs 64 bits: a height of 30,000,000 at step 100 gives 3,000,000,000,
            // beyond a 32-bit int. The last step asks for the full height, which the viewport
            // limits to its lowest position.
            visor.setViewPosition (0, (int) ((juce::int64) alto * paso / 100));
            dejarPasarConMensajes (10);
        }

        m.maximoDesplazandoMs = latido.maximoMs();
        // Read while the window still holds its catalog and cards; after the reset, visor no
        // longer refers to anything.
        m.memoriaMiB = residenteMiB();
        ventana.reset();
        return m;
    }
}

int main()
{
    const auto hogar = prepararHogarTemporal();
    int resultado = 0;

    {
        // JUCE's message system must outlive every window made in this block.
        juce::ScopedJuceInitialiser_GUI juce;
        std::printf ("plugins   cards shown   longest wait loading   longest wait scrolling   resident memory\n");

        for (const auto numero : { 1000, 10000, 100000 })
        {
            const auto m = medir (numero);
            std::printf ("%7d   %9.2f s   %17.1f ms   %19.1f ms   %11.0f MiB\n", numero, m.segundosHastaTarjetas, m.maximoCargaMs,
                         m.maximoDesplazandoMs, m.memoriaMiB);

            // One size over a limit fails the whole run, yet the remaining sizes are still
            // measured. Exactly 100 ms counts as a miss.
            if (m.segundosHastaTarjetas >= 5.0 || m.maximoCargaMs >= 100.0 || m.maximoDesplazandoMs >= 100.0)
                resultado = 1;
        }

        std::printf ("targets: cards within 5 s, no wait of 100 ms or more\n");
    }

    hogar.deleteRecursively();
    return resultado;
}
