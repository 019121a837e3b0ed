#pragma once

#include <juce_events/juce_events.h>

// The thread that prepares the cards' pictures (foto::paraTarjeta), so that the message thread never
// decodes one. Cards ask for the cached picture files they show and are told, on the message thread,
// when one is ready; the most recent request is served first, and one no card wants any more is
// dropped. Shared by every card through juce::SharedResourcePointer: it stops, cutting short the
// picture in hand, when the last card goes.
class TallerFotos : private juce::Thread
{
public:
    TallerFotos();
    ~TallerFotos() override;

    struct Oyente
    {
        virtual ~Oyente() = default;
        virtual void fotoPreparada (const juce::File& archivo) = 0;
    };

    // Message thread only.
    void anadirOyente (Oyente* o) { oyentes.add (o); }
    void quitarOyente (Oyente* o) { oyentes.remove (o); }

    // A card wants the picture of this file, or no longer wants it; as many times as it asks.
    void pedir (const juce::File& archivo);
    void retirar (const juce::File& archivo);

    // Nothing asked is left to prepare, and the cards have been told of everything prepared.
    bool enReposo() const;

private:
    void run() override;

    struct Pedido
    {
        juce::File archivo;
        int interesados = 0;
    };

    juce::CriticalSection cerrojo;
    std::vector<Pedido> cola;   // the newest at the back
    int enCurso = 0;            // taken from the queue, and not yet told on the message thread
    juce::WaitableEvent hayTrabajo;
    juce::ListenerList<Oyente> oyentes;
    JUCE_DECLARE_WEAK_REFERENCEABLE (TallerFotos)
    const juce::WeakReference<TallerFotos> yo;   // made here, on the message thread; copied by the thread

    JUCE_DECLARE_NON_COPYABLE (TallerFotos)
};
