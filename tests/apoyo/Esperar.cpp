/*
 * Waits by running JUCE's message loop, so both functions belong on the message thread.
 */
#include "Esperar.h"

bool esperarHasta (const std::function<bool()>& condicion, int ms)
{
    const auto fin = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

    // Tested before the clock, so a condition that already holds gives true even with ms at 0.
    while (! condicion())
    {
        if (juce::Time::getMillisecondCounter() > fin)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

void dejarCorrer (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}
