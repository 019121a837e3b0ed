/*
 * A low-priority thread takes files from the back of a queue, prepares each one outside the lock
 * and posts a call that tells the listeners on the message thread. The queue and enCurso share
 * cerrojo; enCurso covers a file from leaving the queue until its listeners return.
 */
#include "TallerFotos.h"
#include <fotos/Foto.h>

TallerFotos::TallerFotos() : juce::Thread ("fotos"), yo (this)
{
    startThread (juce::Thread::Priority::low);
}

TallerFotos::~TallerFotos()
{
    signalThreadShouldExit();
    hayTrabajo.signal();
    stopThread (8000);
    // Calls still waiting on the message thread now get null from their weak reference and do
    // nothing.
    masterReference.clear();
}

void TallerFotos::pedir (const juce::File& archivo)
{
    {
        const juce::ScopedLock l (cerrojo);
        const auto p = std::find_if (cola.begin(), cola.end(), [&] (const Pedido& x) { return x.archivo == archivo; });
        // A repeated request moves to the back with its count kept: asked twice, interesados is 2
        // and two retirar calls drop it.
        auto pedido = p != cola.end() ? *p : Pedido { archivo, 0 };
        ++pedido.interesados;

        if (p != cola.end())
            cola.erase (p);

        cola.push_back (pedido);
    }

    hayTrabajo.signal();
}

void TallerFotos::retirar (const juce::File& archivo)
{
    const juce::ScopedLock l (cerrojo);
    const auto p = std::find_if (cola.begin(), cola.end(), [&] (const Pedido& x) { return x.archivo == archivo; });

    if (p != cola.end() && --p->interesados <= 0)
        cola.erase (p);
}

bool TallerFotos::enReposo() const
{
    const juce::ScopedLock l (cerrojo);
    return cola.empty() && enCurso == 0;
}

void TallerFotos::run()
{
    while (! threadShouldExit())
    {
        juce::File archivo;

        {
            const juce::ScopedLock l (cerrojo);

            if (! cola.empty())
            {
                archivo = cola.back().archivo;
                cola.pop_back();
                ++enCurso;
            }
        }

        if (archivo == juce::File())
        {
            // A signal sent since the queue was checked stays set, so this wait returns at once.
            hayTrabajo.wait (-1);
            continue;
        }

        foto::paraTarjeta (archivo);

        juce::MessageManager::callAsync ([t = yo, archivo]
        {
            if (auto* taller = t.get())
            {
                taller->oyentes.call ([&] (Oyente& o) { o.fotoPreparada (archivo); });
                const juce::ScopedLock l (taller->cerrojo);
                --taller->enCurso;
            }
        });
    }
}
