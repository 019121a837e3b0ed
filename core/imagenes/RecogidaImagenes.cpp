/*
 * A few threads share one list of addresses: each takes the next under the lock, fetches it and
 * reports it, until the list runs out or the thread is told to stop. hilosVivos counts the threads
 * still at work, and the one that brings it to zero calls fin unless it was cut.
 */
#include "RecogidaImagenes.h"
#include <imagenes/Imagenes.h>

namespace gestor
{

class RecogidaImagenes::Hilo : public juce::Thread
{
public:
    explicit Hilo (RecogidaImagenes& r) : juce::Thread ("imagenes"), recogida (r)
    {
        // Through this, signalThreadShouldExit reaches corte, and with it the transfer in
        // progress.
        addListener (&corte);
    }

    ~Hilo() override
    {
        // Waits without limit, since run uses corte and recogida until it returns.
        stopThread (-1);
        removeListener (&corte);
    }

    void run() override
    {
        for (auto direccion = recogida.siguiente(); direccion.isNotEmpty() && ! threadShouldExit(); direccion = recogida.siguiente())
        {
            traerImagen (direccion, corte);

            if (! threadShouldExit())
                recogida.llegada (direccion);
        }

        recogida.acabado (threadShouldExit());
    }

private:
    RecogidaImagenes& recogida;
    Corte corte;
};

RecogidaImagenes::RecogidaImagenes (juce::StringArray direcciones, std::function<void (const juce::String&)> alLlegar,
                                    std::function<void()> alAcabar)
    : pendientes (std::move (direcciones)), llegada (std::move (alLlegar)), fin (std::move (alAcabar))
{
    // Set in full before any thread starts, or an early one could reach zero while others still
    // work.
    hilosVivos = juce::jmin (imagenesALaVez, pendientes.size());

    if (hilosVivos == 0)
    {
        fin();
        return;
    }

    for (int i = 0; i < hilosVivos; ++i)
        hilos.push_back (std::make_unique<Hilo> (*this));

    for (auto& h : hilos)
        h->startThread();
}

RecogidaImagenes::~RecogidaImagenes()
{
    // Every thread is told first, so that their transfers end together.
    for (auto& h : hilos)
        h->signalThreadShouldExit();

    hilos.clear();
}

juce::String RecogidaImagenes::siguiente()
{
    const std::lock_guard<std::mutex> l (cerrojo);

    return proxima < pendientes.size() ? pendientes[proxima++] : juce::String();
}

void RecogidaImagenes::acabado (bool cortado)
{
    bool ultimo = false;

    {
        const std::lock_guard<std::mutex> l (cerrojo);
        ultimo = --hilosVivos == 0;
    }

    if (ultimo && ! cortado)
        fin();
}

} // namespace gestor
