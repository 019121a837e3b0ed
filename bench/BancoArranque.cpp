// From process start to the screenshot written and the program ended, with a local catalog of 20
// plugins whose pictures are cached, against a bare JUCE window built with the same libraries that
// writes the same 2200 x 1520 snapshot after the same 800 ms: wall time and processor time of each,
// measured in turn in the same run.

#include "ImagenesGuardadas.h"
#include "Resumen.h"
#include <Hogar.h>
#include <Proceso.h>
#include <juce_graphics/juce_graphics.h>

namespace
{
    struct Medida
    {
        double segundos, cpu;
    };

    Medida medir (const juce::StringArray& orden, const juce::File& captura)
    {
        captura.deleteFile();
        const auto inicio = juce::Time::getHighResolutionTicks();
        Proceso p (orden);
        p.esperarFin (60000);
        const auto segundos = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - inicio);

        if (! juce::ImageFileFormat::loadFrom (captura).isValid())
            std::printf ("no screenshot from %s\n", orden[0].toRawUTF8());

        return { segundos, p.cpuSegundos() };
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
        const juce::StringArray programa { QUORVEL_EJECUTABLE, "--catalogo", catalogo.getFullPathName(), "--captura", captura.getFullPathName() };
        const juce::StringArray desnuda { QUORVEL_VENTANA_DESNUDA, captura.getFullPathName() };

        medir (programa, captura);
        medir (desnuda, captura);
        std::vector<double> paredP, cpuP, paredD, cpuD;

        for (int i = 0; i < 9; ++i)
        {
            const auto p = medir (programa, captura);
            const auto d = medir (desnuda, captura);
            paredP.push_back (p.segundos);
            cpuP.push_back (p.cpu);
            paredD.push_back (d.segundos);
            cpuD.push_back (d.cpu);
        }

        std::printf ("start to screenshot, 20 plugins with cached 1600 x 900 pictures, 9 runs each (min / median / max, s)\n");
        imprimir ("  Quorvel, wall", paredP);
        imprimir ("  bare window, wall", paredD);
        imprimir ("  Quorvel, processor", cpuP);
        imprimir ("  bare window, processor", cpuD);
        const auto pared = mediana (paredP) / mediana (paredD), cpu = mediana (cpuP) / mediana (cpuD);
        std::printf ("  ratio of medians: wall %.3f (target at most 1.05), processor %.2f (target at most 1.5)\n", pared, cpu);
        resultado = pared <= 1.05 && cpu <= 1.5 ? 0 : 1;
    }

    hogar.deleteRecursively();
    return resultado;
}
