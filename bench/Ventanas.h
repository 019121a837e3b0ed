#pragma once

#include <Escritorio.h>
#include <Proceso.h>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

// What the benchmarks that drive the program's window share.

inline double segundosDesde (double inicioMs)
{
    return (juce::Time::getMillisecondCounterHiRes() - inicioMs) / 1000.0;
}

// The same colour but for the display's rounding.
inline bool colorCercano (juce::Colour a, juce::Colour b)
{
    const auto d = [] (juce::uint8 x, juce::uint8 y) { return std::abs ((int) x - (int) y) <= 3; };
    return d (a.getRed(), b.getRed()) && d (a.getGreen(), b.getGreen()) && d (a.getBlue(), b.getBlue());
}

// Waits for the condition, sending the window harmless events meanwhile as a desktop does, so that
// the program reads what the display queued for it without delay; false when ms passed first.
template <typename Condicion>
bool esperarVentana (unsigned long ventana, const Condicion& condicion, int ms)
{
    const auto limite = juce::Time::getMillisecondCounterHiRes() + ms;
    auto ultimo = 0.0;

    while (! condicion())
    {
        const auto ahora = juce::Time::getMillisecondCounterHiRes();

        if (ahora > limite)
            return false;

        if (ahora - ultimo > 50)
        {
            escritorio::avivar (ventana);
            ultimo = ahora;
        }

        ::usleep (1000);
    }

    return true;
}

// Asks the window to close and waits for the program's end, killing it after a while. The program
// reads the close request with its next event, so the window gets more until it has gone.
inline void cerrarVentana (Proceso& programa, unsigned long ventana)
{
    escritorio::pedirCierre (ventana);

    for (int i = 0; i < 300 && ! programa.esperarFin (50); ++i)
        escritorio::avivar (ventana);

    if (! programa.esperarFin (5000))
        programa.enviarSenal (SIGKILL);
}
