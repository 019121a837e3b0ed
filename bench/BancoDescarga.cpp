// A 200 MB download through the program's download function against `curl -o`, both from the same
// local server in the same run: at full speed on the loopback, and at the 1 Gbit/s of a fast
// network; with the growth of this process's peak resident memory.

#include "Memoria.h"
#include "Resumen.h"
#include <Hogar.h>
#include <Proceso.h>
#include <ServidorPrueba.h>
#include <red/Descarga.h>
#include <unistd.h>

namespace
{
    // 209,715,200 bytes, a whole number of the 1 MiB blocks written below, so the file ends at
    // exactly this size and both timers can test a download against it.
    constexpr juce::int64 tamano = 200 * 1024 * 1024;
    // Bytes per second: 1e9 bits / 8 = 125,000,000. At that rate the file takes at least
    // 209,715,200 / 125,000,000 = 1.68 s.
    constexpr double gigabit = 1e9 / 8;

    void escribirArchivoGrande (const juce::File& f)
    {
        juce::FileOutputStream salida (f);
        juce::HeapBlock<char> bloque (1024 * 1024);
        // A fixed seed gives the same bytes in every run of the benchmark.
        juce::Random azar (7);

        for (juce::int64 escritos = 0; escritos < tamano; escritos += 1024 * 1024)
        {
            azar.fillBitsRandomly (bloque.get(), 1024 * 1024);
            salida.write (bloque.get(), 1024 * 1024);
        }
    }

    double segundosDesde (juce::int64 inicio)
    {
        return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - inicio);
    }

    // Writes back what earlier runs left in the page cache, so no run pays for another's writes.
    void vaciarCacheDeEscritura()
    {
        ::sync();
    }

    // Seconds for one download by a separate curl process, or -1 when the file left behind is not
    // of the full size. The time includes starting the process.
    double conCurl (const juce::String& direccion, const juce::File& destino, const juce::StringArray& opciones = {})
    {
        // A complete file from the round before would otherwise pass the size test even if this
        // download wrote nothing.
        destino.deleteFile();
        vaciarCacheDeEscritura();
        juce::StringArray orden { "curl", "-s", "-o", destino.getFullPathName() };
        orden.addArray (opciones);
        orden.add (direccion);
        const auto inicio = juce::Time::getHighResolutionTicks();
        Proceso curl (orden);
        curl.esperarFin (10 * 60 * 1000);
        const auto s = segundosDesde (inicio);
        return destino.getSize() == tamano ? s : -1.0;
    }

    // The same measure for the program's own function, called inside this process, so its memory
    // counts in this process's peak. It needs both a good result and the full size.
    double conDescargar (const juce::String& direccion, const juce::File& destino)
    {
        destino.deleteFile();
        vaciarCacheDeEscritura();
        const auto inicio = juce::Time::getHighResolutionTicks();
        gestor::Corte corte;
        const auto r = gestor::descargar ({ juce::URL (direccion), destino }, corte);
        const auto s = segundosDesde (inicio);
        return r.wasOk() && destino.getSize() == tamano ? s : -1.0;
    }
}

int main()
{
    const auto hogar = prepararHogarTemporal();
    int resultado = 0;

    {
        // Downloads go to a folder apart from the served one. The block destroys the server and
        // both folders before the home folder is deleted.
        CarpetaTemporal sitio, salida;
        escribirArchivoGrande (sitio.carpeta.getChildFile ("grande.bin"));
        ServidorPrueba servidor (sitio.carpeta);
        const auto libre = servidor.direccion ("grande.bin");
        // The cast puts 125000000 in the path as a whole number, without a decimal point.
        const auto limitada = servidor.direccion ("_/limitado/" + juce::String ((juce::int64) gigabit) + "/grande.bin");
        const auto curlB = salida.carpeta.getChildFile ("curl.bin"), propiaB = salida.carpeta.getChildFile ("propia.bin");

        std::vector<double> curl, propia, curlLimitado, propiaLimitada;
        double crecimiento = 0.0;

        for (int i = 0; i < 9; ++i)
        {
            curl.push_back (conCurl (libre, curlB));
            // Taken just before the download, so earlier growth is not charged to it; the largest
            // growth of the nine rounds is kept.
            const auto picoAntes = picoResidenteMiB();
            propia.push_back (conDescargar (libre, propiaB));
            crecimiento = std::max (crecimiento, picoResidenteMiB() - picoAntes);
            curlLimitado.push_back (conCurl (limitada, curlB, { "--limit-rate", juce::String ((juce::int64) gigabit) }));
            propiaLimitada.push_back (conDescargar (limitada, propiaB));
        }

        // Both sides move the same bytes, so curl's time over ours is our speed relative to
        // curl's: 2.0 s against 1.6 s gives 1.25.
        const auto velocidad = mediana (curl) / mediana (propia);
        const auto velocidadLimitada = mediana (curlLimitado) / mediana (propiaLimitada);
        std::printf ("200 MB from 127.0.0.1, 9 runs each (min / median / max, s)\n");
        imprimir ("  1 Gbit/s: curl --limit-rate", curlLimitado);
        imprimir ("  1 Gbit/s: gestor::descargar", propiaLimitada);
        imprimir ("  loopback: curl -o", curl);
        imprimir ("  loopback: gestor::descargar", propia);
        std::printf ("  speed against curl's: %.2f at 1 Gbit/s (target at least 0.95), %.2f unthrottled\n", velocidadLimitada, velocidad);
        std::printf ("  peak resident memory grew by %.1f MiB during a download (target under 10)\n", crecimiento);
        // The loopback ratio is only printed; the throttled speed and the memory decide the exit
        // code.
        resultado = velocidadLimitada >= 0.95 && crecimiento < 10.0 ? 0 : 1;
    }

    hogar.deleteRecursively();
    return resultado;
}
