// A 100 MB archive fetched as an install fetches it (descargarEntero, its sum checked at the end)
// from a local server at 10 MB a second: once over a link that drops every 30 MB, going on from
// the last byte after each drop, and once over a link that holds, in turn, in the same run. Measures
// the bytes that crossed the connections both ways against the archive's size (target at most 1.1)
// and the time against the link that holds (target at most 1.2 by the medians). Each drop costs the
// 300 ms that the test server waits before it resets a connection, so that what it sent is read,
// and the new request; the slower the link, the smaller their share.
//
// Measured on this machine (15 cores, shared with other work), min / median / max of 3 runs, in seconds:
//   a link that holds 10.077 / 10.077 / 10.079, one that drops every 30 MB 11.242 / 11.250 / 11.254:
//   ratio 1.116, 0.9 s of it the server's waits before its three resets; bytes 1.000 of the archive.
//   At 20 MB a second the same drops measured 5.068 against 6.216 by the medians, ratio 1.23.

#include "Resumen.h"
#include <AlAzar.h>
#include <Hogar.h>
#include <ServidorPrueba.h>
#include <confianza/Suma.h>
#include <red/Reanudacion.h>

namespace
{
    constexpr int vueltas = 3;
    constexpr juce::int64 tamano = 100 * 1000 * 1000;
    constexpr juce::int64 ritmo = 10 * 1000 * 1000;
    constexpr juce::int64 corteCada = 30 * 1000 * 1000;

    struct Vuelta
    {
        double segundos = -1.0;
        juce::int64 trafico = 0;
    };

    Vuelta traer (ServidorPrueba& servidor, const juce::String& ruta, const juce::String& sha256, const juce::File& carpeta)
    {
        carpeta.deleteRecursively();
        const auto direccion = juce::URL (servidor.direccion (ruta));
        gestor::DescargaGuardada guardada (carpeta, direccion, sha256, tamano);
        gestor::Corte corte;
        const auto antes = servidor.trafico();
        const auto inicio = juce::Time::getHighResolutionTicks();
        const auto r = gestor::descargarEntero ({ direccion, "grande.zip", sha256, true, tamano }, guardada, corte);
        const auto s = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - inicio);

        if (r.failed())
            std::printf ("  %s: %s\n", ruta.toRawUTF8(), r.getErrorMessage().toRawUTF8());

        return { r.wasOk() ? s : -1.0, servidor.trafico() - antes };
    }
}

int main()
{
    const auto hogar = prepararHogarTemporal();
    int resultado = 0;

    {
        CarpetaTemporal sitio, salida;
        const auto archivo = bytesAlAzar ((size_t) tamano, 5);
        sitio.carpeta.getChildFile ("grande.zip").replaceWithData (archivo.getData(), archivo.getSize());
        gestor::Suma suma;
        suma.anadir (archivo.getData(), archivo.getSize());
        ServidorPrueba servidor (sitio.carpeta);

        const auto entera = "_/limitado/" + juce::String (ritmo) + "/grande.zip";
        const auto cortada = "_/cortes/" + juce::String (corteCada) + "/" + juce::String (ritmo) + "/grande.zip";
        std::vector<double> sinCortes, conCortes, traficos;

        for (int i = 0; i < vueltas; ++i)
        {
            const auto a = traer (servidor, entera, suma.hex(), salida.carpeta.getChildFile ("entera"));
            const auto b = traer (servidor, cortada, suma.hex(), salida.carpeta.getChildFile ("cortada"));
            sinCortes.push_back (a.segundos);
            conCortes.push_back (b.segundos);
            traficos.push_back ((double) b.trafico / (double) tamano);
        }

        const auto cuantos = *std::max_element (traficos.begin(), traficos.end());
        const auto lentitud = mediana (conCortes) / mediana (sinCortes);
        const auto fallo = std::any_of (conCortes.begin(), conCortes.end(), [] (double s) { return s < 0; })
                        || std::any_of (sinCortes.begin(), sinCortes.end(), [] (double s) { return s < 0; });

        std::printf ("100 MB at 10 MB/s from 127.0.0.1, %d runs each (min / median / max, s)\n", vueltas);
        imprimir ("  a link that holds", sinCortes);
        imprimir ("  a link that drops every 30 MB", conCortes);
        imprimir ("  bytes that crossed, over the archive's", traficos);
        std::printf ("  bytes at most %.3f of the archive (target at most 1.1), time %.3f of the link that holds (target at most 1.2)\n",
                     cuantos, lentitud);
        resultado = ! fallo && cuantos <= 1.1 && lentitud <= 1.2 ? 0 : 1;
    }

    hogar.deleteRecursively();
    return resultado;
}
