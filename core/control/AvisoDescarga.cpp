/*
 * Turns the byte counts of a running download into a notice. empezar sets the step's text and
 * forgets the old samples; avanzarEn adds a sample, trims the window, and joins that text with
 * what textoDeAvance makes of the counts and of the rate from velocidad. The text goes to
 * publicar, which is called unchecked and so must be callable.
 */
#include "AvisoDescarga.h"
#include <base/Idioma.h>

#include <cmath>

namespace gestor
{

namespace
{
    constexpr double mega = 1e6;

    // The rate is taken over this many milliseconds of the download, once it has run for the shortest.
    constexpr double ventanaMs = 5000.0;
    constexpr double ventanaMinimaMs = 1000.0;

    // A number with this many decimals (0 or 1), written with the language's decimal mark.
    juce::String cifra (double valor, int decimales)
    {
        if (decimales == 0)
            return juce::String ((juce::int64) std::llround (valor));

        const auto escrita = juce::String (valor, decimales);
        return ingles ? escrita : escrita.replaceCharacter ('.', ',');
    }

    juce::String tamanos (juce::int64 recibidos, juce::int64 total)
    {
        // The total, when known, picks the decimals for both figures, so that they are written
        // alike.
        const auto decimales = (double) (total >= 0 ? total : recibidos) < 10 * mega ? 1 : 0;
        const auto escala = std::pow (10.0, decimales);
        const auto hasta = [&] (juce::int64 bytes) { return std::round ((double) bytes / mega * escala) / escala; };
        // At 19,990,000 of 20,000,000 bytes this gives 19 / 20 MB, where rounding would already
        // show 20 / 20.
        const auto deRecibidos = total >= 0 && recibidos >= total ? hasta (recibidos) : std::floor ((double) recibidos / mega * escala) / escala;

        if (total < 0)
            return cifra (deRecibidos, decimales) + " MB";

        return cifra (deRecibidos, decimales) + " / " + cifra (hasta (total), decimales) + " MB";
    }

    juce::String ritmo (double bytesPorSegundo)
    {
        const auto mb = bytesPorSegundo / mega;

        if (mb < 1.0)
            return juce::String (juce::roundToInt (bytesPorSegundo / 1000.0)) + " kB/s";

        // From 9.95 on, one decimal would round up to 10.0, so the decimal is dropped there: 9.96
        // reads as 10 MB/s.
        return cifra (mb, mb < 9.95 ? 1 : 0) + " MB/s";
    }

    juce::String tiempo (double segundos)
    {
        // Rounded up before the unit is chosen: 59.2 s becomes 60 and reads 1 min, 61 s reads 2
        // min, and 3541 s fills 60 minutes and reads 1 h 0 min.
        const auto s = (juce::int64) std::ceil (segundos);

        if (s < 60)
            return juce::String (s) + " s";

        const auto minutos = (s + 59) / 60;

        if (minutos < 60)
            return juce::String (minutos) + " min";

        return juce::String (minutos / 60) + " h " + juce::String (minutos % 60) + " min";
    }
}

juce::String textoDeAvance (juce::int64 recibidos, juce::int64 total, double bytesPorSegundo)
{
    juce::StringArray partes;
    // A total of zero counts as unknown too, which keeps the percentage from dividing by it.
    const auto conocido = total > 0;

    if (conocido)
        partes.add (juce::String (juce::jmin ((juce::int64) 100, recibidos * 100 / total)) + " %");

    partes.add (tamanos (recibidos, conocido ? total : -1));

    if (bytesPorSegundo >= 0)
        partes.add (ritmo (bytesPorSegundo));

    // A stalled download, at rate 0, still shows its rate but no time left, which would be a
    // division by zero.
    if (conocido && bytesPorSegundo > 0 && recibidos < total)
        partes.add (tiempo ((double) (total - recibidos) / bytesPorSegundo));

    return partes.joinIntoString (juce::String::fromUTF8 (" · "));
}

AvisoDescarga::AvisoDescarga (std::function<void (const juce::String&)> p) : publicar (std::move (p)) {}

void AvisoDescarga::empezar (const juce::String& texto)
{
    base = texto;
    ultimo = texto;
    muestras.clear();
    publicar (texto);
}

void AvisoDescarga::avanzar (juce::int64 recibidos, juce::int64 total)
{
    avanzarEn (recibidos, total, juce::Time::getMillisecondCounterHiRes());
}

void AvisoDescarga::avanzarEn (juce::int64 recibidos, juce::int64 total, double ahoraMs)
{
    // A download that started again from its first byte has a rate of its own.
    if (! muestras.empty() && recibidos < muestras.back().recibidos)
        muestras.clear();

    muestras.push_back ({ ahoraMs, recibidos });

    // The first sample goes only once the second is itself five seconds old, so the window still
    // spans the full time: with samples at 0, 250 and so on up to 5250 ms, the one at 0 goes and
    // 250 stays. Two samples are kept even after a long gap.
    while (muestras.size() > 2 && ahoraMs - muestras[1].ms >= ventanaMs)
        muestras.pop_front();

    const auto texto = base + juce::String::fromUTF8 ("  ·  ") + textoDeAvance (recibidos, total, velocidad());

    if (texto != ultimo)
    {
        ultimo = texto;
        publicar (texto);
    }
}

double AvisoDescarga::velocidad() const
{
    const auto lapso = muestras.empty() ? 0.0 : muestras.back().ms - muestras.front().ms;

    // Also covers no samples or a single one, whose span is 0, and so keeps the division below
    // from a zero span.
    if (lapso < ventanaMinimaMs)
        return -1.0;

    return (double) (muestras.back().recibidos - muestras.front().recibidos) * 1000.0 / lapso;
}

} // namespace gestor
