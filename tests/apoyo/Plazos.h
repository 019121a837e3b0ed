#pragma once

#include <juce_core/juce_core.h>

// What "at once" means to a test that reads the wall clock on a machine other work may share. The
// program ends a cut wait, a refused transfer or a window's close in milliseconds, while the waits
// it must not fall into last the network's own limits, 15 seconds and more: the margin between the
// two lets a busy machine or a sanitized build pass without letting such a wait through.
constexpr juce::uint32 msEnSeguida = 5000;

// Polls the condition every pausaMs until it holds or ms have passed, for work that reports on
// threads of its own (no message loop runs); tells whether it held. A costly condition, such as a
// window's capture, takes a longer pause.
template <typename Condicion>
bool esperarQue (const Condicion& condicion, int ms = 20000, int pausaMs = 5)
{
    const auto fin = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

    while (! condicion())
    {
        if (juce::Time::getMillisecondCounter() > fin)
            return false;

        juce::Thread::sleep (pausaMs);
    }

    return true;
}
