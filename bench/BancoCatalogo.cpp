// Reading a local catalog of 1,000 plugins and probing the installed version of each, against
// reading the same 1,000 moduleinfo.json files with `cat`, timed side by side by hyperfine.

#include "Hyperfine.h"
#include "Resumen.h"
#include <Catalogos.h>
#include <Hogar.h>
#include <Proceso.h>
#include <catalogo/Comprobacion.h>

namespace
{
    constexpr int numeroPlugins = 1000;

    // "--comprobar CATALOG": one catalog check, as the window's job runs it.
    int comprobarUna (const juce::String& catalogo)
    {
        gestor::Catalogo resultado;
        gestor::Corte corte;
        return gestor::comprobarCatalogo (gestor::Origen (catalogo), resultado, corte).wasOk() && resultado.plugins.size() == numeroPlugins ? 0 : 1;
    }
}

int main (int argc, char** argv)
{
    if (argc == 3 && juce::String (argv[1]) == "--comprobar")
        return comprobarUna (argv[2]);

    const auto hogar = prepararHogarTemporal();
    int resultado = 0;

    {
        // Paths without blanks: the commands below go through a shell.
        const auto medidas = hogar.getChildFile ("medidas");
        medidas.createDirectory();
        std::vector<PluginPrueba> lista;

        for (int i = 0; i < numeroPlugins; ++i)
            lista.push_back ({ "P" + juce::String (i), "2.0", i % 2 == 0 ? "1.0" : "2.0" });

        const auto catalogo = escribirCatalogo (medidas.getChildFile ("catalogo.json"), lista);
        juce::String archivos;

        for (const auto& p : lista)
            archivos << " " << hogar.getChildFile (".vst3/" + p.nombre + ".vst3/Contents/Resources/moduleinfo.json").getFullPathName();

        const auto yo = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
        const auto json = medidas.getChildFile ("hyperfine.json");
        const auto tiempos = medirConHyperfine ({ "--warmup", "2",
                                                 "env HOME=" + hogar.getFullPathName() + " " + yo + " --comprobar " + catalogo.getFullPathName(),
                                                 "cat" + archivos + " > /dev/null" },
                                               json, 10);

        if (! tiempos)
            return 1;

        const auto& programa = (*tiempos)[0];
        const auto& cat = (*tiempos)[1];
        std::printf ("catalog of %d plugins read and every installed version probed, 9 runs each (min / median / max, s)\n", numeroPlugins);
        imprimir ("  gestor::comprobarCatalogo", programa);
        imprimir ("  cat of the 1,000 moduleinfo.json", cat);
        std::printf ("  ratio of medians: %.2f\n", mediana (programa) / mediana (cat));
    }

    hogar.deleteRecursively();
    return resultado;
}
