/*
 * Waits while JUCE's message loop keeps running; the condition is tested before the first 5 ms
 * slice, so one that already holds returns at once.
 */
#include "Plazos.h"
#include <juce_events/juce_events.h>

bool esperarConMensajes (const std::function<bool()>& condicion, int ms)
{
    const auto fin = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

    while (! condicion())
    {
        if (juce::Time::getMillisecondCounter() > fin)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

void dejarPasarConMensajes (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}
