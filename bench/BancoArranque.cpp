// From process start to the screenshot written, with a local catalog of 20 plugins whose pictures are
// cached: the time the program spends beyond the fixed 800 ms wait of the screenshot mode.

#include "Memoria.h"
#include <Catalogos.h>
#include <Hogar.h>
#include <Imagenes.h>
#include <juce_graphics/juce_graphics.h>

namespace
{
    constexpr int esperaCaptura = 800;

    std::vector<PluginPrueba> pluginsConImagenes()
    {
        juce::Image imagen (juce::Image::RGB, 1600, 900, false);
        juce::Graphics g (imagen);
        g.setGradientFill (juce::ColourGradient (juce::Colours::darkorange, 0, 0, juce::Colours::darkblue, 1600, 900, false));
        g.fillAll();
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (imagen, png);

        std::vector<PluginPrueba> lista;
        gestor::carpetaImagenes().createDirectory();

        for (int i = 0; i < 20; ++i)
        {
            const auto direccion = "https://www.quorvel.example/descargas/img/p" + juce::String (i) + ".png";
            gestor::imagenGuardada (direccion).replaceWithData (png.getData(), png.getDataSize());
            lista.push_back ({ "P" + juce::String (i), "2.0", i % 3 == 0 ? "" : i % 3 == 1 ? "1.0" : "2.0", direccion });
        }

        return lista;
    }

    // Milliseconds from the start of the process to the screenshot file appearing complete.
    double unaCaptura (const juce::File& catalogo, const juce::File& captura)
    {
        captura.deleteFile();
        const auto inicio = juce::Time::getHighResolutionTicks();
        juce::ChildProcess quorvel;
        quorvel.start (juce::StringArray { QUORVEL_EJECUTABLE, "--catalogo", catalogo.getFullPathName(),
                                           "--captura", captura.getFullPathName() }, 0);

        double ms = -1.0;

        while (quorvel.isRunning() || ms < 0.0)
        {
            if (ms < 0.0 && captura.existsAsFile() && juce::PNGImageFormat().canUnderstand (*captura.createInputStream()))
                ms = 1000.0 * (double) (juce::Time::getHighResolutionTicks() - inicio) / (double) juce::Time::getHighResolutionTicksPerSecond();

            if (! quorvel.isRunning() && ! captura.existsAsFile())
                return -1.0;

            juce::Thread::sleep (1);
        }

        return ms;
    }
}

int main()
{
    const auto hogar = prepararHogarTemporal();
    int resultado = 0;

    {
        CarpetaTemporal sitio;
        const auto catalogo = escribirCatalogo (sitio.carpeta.getChildFile ("catalogo.json"), pluginsConImagenes());
        const auto captura = sitio.carpeta.getChildFile ("captura.png");

        unaCaptura (catalogo, captura);
        std::vector<double> extras;

        for (int i = 0; i < 9; ++i)
            extras.push_back (unaCaptura (catalogo, captura) - esperaCaptura);

        std::printf ("20 plugins, local catalog, cached pictures of 1600 x 900\n");
        std::printf ("  start to screenshot beyond the %d ms wait: median %.0f ms of 9 (target under 300)\n", esperaCaptura, mediana (extras));
        resultado = mediana (extras) < 300.0 ? 0 : 1;
    }

    hogar.deleteRecursively();
    return resultado;
}
