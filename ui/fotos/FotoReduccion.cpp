#include "FotoReduccion.h"

namespace foto
{

namespace
{
    // The source pixels that make up each target pixel along one axis when n pixels are averaged
    // down to m: for target pixel i, the entries inicio[i] to inicio[i + 1] of fuente and peso, the
    // weights in 1/65536ths summing to 65536.
    struct Pesos
    {
        Pesos (int n, int m)
        {
            const auto paso = (double) n / m;

            for (int i = 0; i < m; ++i)
            {
                const auto a = i * paso, b = (i + 1) * paso;
                const auto fin = juce::jmin (n, (int) std::ceil (b));
                inicio.push_back (fuente.size());
                juce::uint32 suma = 0;

                for (auto j = (int) a; j < fin; ++j)
                {
                    const auto parte = (juce::jmin (b, j + 1.0) - juce::jmax (a, (double) j)) / paso;
                    fuente.push_back ((size_t) j);
                    peso.push_back ((juce::uint32) juce::roundToInt (parte * 65536.0));
                    suma += peso.back();
                }

                peso.back() += 65536 - suma;
            }

            inicio.push_back (fuente.size());
        }

        std::vector<size_t> inicio, fuente;
        std::vector<juce::uint32> peso;
    };

    // Averages the picture down to a.width × alto, keeping only the top a.height rows of the result:
    // first every source row that counts is averaged across into 8.8 fixed point, then those rows
    // are averaged down.
    template <size_t canales>
    void promediar (const juce::Image::BitmapData& de, const juce::Image::BitmapData& a, int alto)
    {
        const Pesos columnas (de.width, a.width), filas (de.height, alto);
        const auto anchoFila = (size_t) a.width * canales;
        const auto filasUsadas = filas.fuente[filas.inicio[(size_t) a.height] - 1] + 1;
        std::vector<juce::uint16> horizontal (filasUsadas * anchoFila);

        for (size_t f = 0; f < filasUsadas; ++f)
        {
            const auto* origen = de.getLinePointer ((int) f);
            auto* destino = horizontal.data() + f * anchoFila;

            for (size_t x = 0; x < (size_t) a.width; ++x)
            {
                juce::uint32 suma[canales] = {};

                for (auto j = columnas.inicio[x]; j < columnas.inicio[x + 1]; ++j)
                {
                    const auto* pixel = origen + columnas.fuente[j] * (size_t) de.pixelStride;

                    for (size_t c = 0; c < canales; ++c)
                        suma[c] += columnas.peso[j] * pixel[c];
                }

                for (size_t c = 0; c < canales; ++c)
                    destino[x * canales + c] = (juce::uint16) ((suma[c] + 128) >> 8);
            }
        }

        std::vector<juce::uint32> acumulado (anchoFila);

        for (size_t y = 0; y < (size_t) a.height; ++y)
        {
            std::fill (acumulado.begin(), acumulado.end(), 0u);

            for (auto k = filas.inicio[y]; k < filas.inicio[y + 1]; ++k)
            {
                const auto* fila = horizontal.data() + filas.fuente[k] * anchoFila;
                const auto peso = filas.peso[k];

                for (size_t i = 0; i < anchoFila; ++i)
                    acumulado[i] += peso * fila[i];
            }

            auto* destino = a.getLinePointer ((int) y);

            for (size_t i = 0; i < anchoFila; ++i)
                destino[i] = (juce::uint8) ((acumulado[i] + (1u << 23)) >> 24);
        }
    }
}

juce::Image reducida (const juce::Image& fuente, int ancho, int alto, int filas)
{
    juce::Image resultado (fuente.getFormat(), ancho, filas, false);
    const juce::Image::BitmapData de (fuente, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData a (resultado, juce::Image::BitmapData::writeOnly);

    if (de.width == ancho && de.height == alto)
    {
        for (int y = 0; y < a.height; ++y)
            std::memcpy (a.getLinePointer (y), de.getLinePointer (y), (size_t) (a.width * a.pixelStride));
    }
    else if (de.pixelStride == 4)
    {
        promediar<4> (de, a, alto);
    }
    else
    {
        promediar<3> (de, a, alto);
    }

    return resultado;
}

} // namespace foto
