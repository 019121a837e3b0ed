#pragma once

#include <juce_events/juce_events.h>
#include <atomic>

// Measures how long the message thread keeps events waiting: a thread of its own posts a beat every
// few milliseconds and the message thread, when it gets to it, notes how late it came. The longest
// wait is the longest time the window could not have answered a click or a hover.
class Latido : private juce::Thread
{
public:
    Latido();
    ~Latido() override;

    // The longest a beat waited, in milliseconds, since the start or the last reset; beats still
    // waiting count with the time they have waited so far.
    double maximoMs() const;
    void reiniciar();

private:
    void run() override;

    struct Estado
    {
        std::atomic<double> maximo { 0.0 };
        std::atomic<juce::int64> pendienteDesde { 0 };   // ticks of the oldest beat not yet arrived, or 0
    };

    std::shared_ptr<Estado> estado = std::make_shared<Estado>();
};
