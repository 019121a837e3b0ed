// A 200 MB download through the program's download function against `curl -o`, both from the same
// local server in the same run, with the growth of this process's peak resident memory.

#include "Memoria.h"
#include "Resumen.h"
#include <Descarga.h>
#include <Hogar.h>
#include <ServidorPrueba.h>
#include <unistd.h>

namespace
{
    constexpr juce::int64 tamano = 200 * 1024 * 1024;

    void escribirArchivoGrande (const juce::File& f)
    {
        juce::FileOutputStream salida (f);
        juce::HeapBlock<char> bloque (1024 * 1024);
        juce::Random azar (7);

        for (juce::int64 escritos = 0; escritos < tamano; escritos += 1024 * 1024)
        {
            azar.fillBitsRandomly (bloque.get(), 1024 * 1024);
            salida.write (bloque.get(), 1024 * 1024);
        }
    }

    double segundosDesde (juce::int64 inicio)
    {
        return (double) (juce::Time::getHighResolutionTicks() - inicio) / (double) juce::Time::getHighResolutionTicksPerSecond();
    }

    // Writes back what earlier runs left in the page cache, so no run pays for another's writes.
    void vaciarCacheDeEscritura()
    {
        ::sync();
    }

    double conCurl (const juce::String& direccion, const juce::File& destino)
    {
        destino.deleteFile();
        vaciarCacheDeEscritura();
        const auto inicio = juce::Time::getHighResolutionTicks();
        juce::ChildProcess curl;
        curl.start (juce::StringArray { "curl", "-s", "-o", destino.getFullPathName(), direccion }, 0);
        curl.waitForProcessToFinish (-1);
        const auto s = segundosDesde (inicio);
        return destino.getSize() == tamano ? s : -1.0;
    }

    double conDescargar (const juce::String& direccion, const juce::File& destino)
    {
        destino.deleteFile();
        vaciarCacheDeEscritura();
        const auto inicio = juce::Time::getHighResolutionTicks();
        const auto r = gestor::descargar (juce::URL (direccion), destino);
        const auto s = segundosDesde (inicio);
        return r.wasOk() && destino.getSize() == tamano ? s : -1.0;
    }
}

int main()
{
    const auto hogar = prepararHogarTemporal();
    int resultado = 0;

    {
        CarpetaTemporal sitio, salida;
        escribirArchivoGrande (sitio.carpeta.getChildFile ("grande.bin"));
        ServidorPrueba servidor (sitio.carpeta);
        const auto direccion = servidor.direccion ("grande.bin");

        std::vector<double> curl, propia;
        double crecimiento = 0.0;

        for (int i = 0; i < 9; ++i)
        {
            curl.push_back (conCurl (direccion, salida.carpeta.getChildFile ("curl.bin")));
            const auto picoAntes = picoResidenteMiB();
            propia.push_back (conDescargar (direccion, salida.carpeta.getChildFile ("propia.bin")));
            crecimiento = std::max (crecimiento, picoResidenteMiB() - picoAntes);
        }

        const auto velocidad = mediana (curl) / mediana (propia);
        std::printf ("200 MB from 127.0.0.1, median of 9\n");
        std::printf ("  curl -o:          %.3f s\n", mediana (curl));
        std::printf ("  gestor::descargar %.3f s  (%.0f%% of curl's speed)\n", mediana (propia), 100.0 * velocidad);
        std::printf ("  peak resident memory grew by %.1f MiB during a download\n", crecimiento);
        resultado = velocidad >= 0.9 && crecimiento < 10.0 ? 0 : 1;
    }

    hogar.deleteRecursively();
    return resultado;
}
