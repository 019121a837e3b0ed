// From process start to the screenshot written, with a local catalog of 20 plugins whose pictures are
// cached: the time the program spends beyond the fixed 800 ms wait of the screenshot mode.

#include "Memoria.h"
#include "ImagenesGuardadas.h"
#include <Hogar.h>
#include <juce_graphics/juce_graphics.h>

namespace
{
    constexpr int esperaCaptura = 800;

    // Milliseconds from the start of the process to its end, the screenshot written just before it
    // quits; -1 when no readable screenshot came out.
    double unaCaptura (const juce::File& catalogo, const juce::File& captura)
    {
        captura.deleteFile();
        const auto inicio = juce::Time::getHighResolutionTicks();
        juce::ChildProcess quorvel;
        quorvel.start (juce::StringArray { QUORVEL_EJECUTABLE, "--catalogo", catalogo.getFullPathName(),
                                           "--captura", captura.getFullPathName() }, 0);
        quorvel.waitForProcessToFinish (-1);
        const auto ms = 1000.0 * (double) (juce::Time::getHighResolutionTicks() - inicio) / (double) juce::Time::getHighResolutionTicksPerSecond();

        return juce::ImageFileFormat::loadFrom (captura).isValid() ? ms : -1.0;
    }
}

int main()
{
    const auto hogar = prepararHogarTemporal();
    int resultado = 0;

    {
        CarpetaTemporal sitio;
        const auto catalogo = escribirCatalogo (sitio.carpeta.getChildFile ("catalogo.json"), pluginsConImagenesGuardadas (20));
        const auto captura = sitio.carpeta.getChildFile ("captura.png");

        unaCaptura (catalogo, captura);
        std::vector<double> extras;

        for (int i = 0; i < 9; ++i)
            extras.push_back (unaCaptura (catalogo, captura) - esperaCaptura);

        std::printf ("20 plugins, local catalog, cached pictures of 1600 x 900\n");
        std::printf ("  start to exit, screenshot written, beyond the %d ms wait: median %.0f ms of 9 (target under 300)\n",
                     esperaCaptura, mediana (extras));
        resultado = mediana (extras) < 300.0 ? 0 : 1;
    }

    hogar.deleteRecursively();
    return resultado;
}
