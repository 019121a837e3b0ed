/*
 * A background thread posts timestamped callbacks to the message thread, and both sides share an
 * Estado of atomics. Arrived beats raise the maximum, while maximoMs also counts the marked beat
 * still waiting, so a blocked message thread shows up before it recovers.
 */
#include "Latido.h"

namespace
{
    double msDesde (juce::int64 ticks)
    {
        return 1000.0 * (double) (juce::Time::getHighResolutionTicks() - ticks) / (double) juce::Time::getHighResolutionTicksPerSecond();
    }

    void anotar (std::atomic<double>& maximo, double ms)
    {
        auto antes = maximo.load();

        // A failed exchange reloads antes, so a larger value stored meanwhile is kept.
        while (ms > antes && ! maximo.compare_exchange_weak (antes, ms)) {}
    }
}

Latido::Latido() : juce::Thread ("latido")
{
    startThread();
}

Latido::~Latido()
{
    stopThread (2000);
}

double Latido::maximoMs() const
{
    const auto desde = estado->pendienteDesde.load();
    return juce::jmax (estado->maximo.load(), desde != 0 ? msDesde (desde) : 0.0);
}

void Latido::reiniciar()
{
    estado->maximo = 0.0;
}

void Latido::run()
{
    while (! threadShouldExit())
    {
        const auto ahora = juce::Time::getHighResolutionTicks();
        juce::int64 ninguno = 0;
        estado->pendienteDesde.compare_exchange_strong (ninguno, ahora);

        // The captured shared_ptr keeps Estado alive for beats delivered after the Latido is gone.
        juce::MessageManager::callAsync ([e = estado, ahora]
        {
            anotar (e->maximo, msDesde (ahora));
            auto esperado = ahora;
            e->pendienteDesde.compare_exchange_strong (esperado, 0);
        });

        wait (5);
    }
}
