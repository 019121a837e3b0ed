#pragma once

#include <juce_core/juce_core.h>
#include <deque>
#include <functional>

namespace gestor
{

// How far a download is, as its notice shows it after the download's own text, in the current
// language: "20 % · 20 / 100 MB · 2,0 MB/s · 40 s". The percentage and the time left need the
// whole size (total, -1 when unknown), the rate and the time left a rate (bytesPorSegundo, below 0
// when unknown); what is unknown is left out. Sizes are in MB of a million bytes, with a decimal
// below 10 MB; the bytes so far are rounded down, so that only a whole download reads as its size.
// Rates below 1 MB/s are in kB/s; the time left is rounded up, in seconds under a minute, then in
// minutes, then in hours and minutes.
juce::String textoDeAvance (juce::int64 recibidos, juce::int64 total, double bytesPorSegundo);

// The notice of a running download and its progress (textoDeAvance), with the rate over the last
// few seconds. A notice is posted only when its text changes, so that a download does not flood the
// window with notices it already shows; the download tells its progress four times a second.
class AvisoDescarga
{
public:
    explicit AvisoDescarga (std::function<void (const juce::String&)> publicar);

    // A new step's text; the rate of a download that follows starts afresh.
    void empezar (const juce::String& texto);

    void avanzar (juce::int64 recibidos, juce::int64 total);

    // The same at the moment ahoraMs, on a clock of milliseconds.
    void avanzarEn (juce::int64 recibidos, juce::int64 total, double ahoraMs);

private:
    double velocidad() const;

    struct Muestra
    {
        double ms;
        juce::int64 recibidos;
    };

    std::function<void (const juce::String&)> publicar;
    juce::String base;
    juce::String ultimo;
    std::deque<Muestra> muestras;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AvisoDescarga)
};

} // namespace gestor
