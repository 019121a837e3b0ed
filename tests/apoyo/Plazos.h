#pragma once

#include <juce_core/juce_core.h>
#include <functional>

// Time in the tests, read on the wall clock of a machine that other work may share: a sanitized
// build or a busy machine stretches every step. A timed check either leaves the wide margin of one
// of these constants, or compares with the same work measured in the same run.

// What "at once" means. The program ends a cut wait, a refused transfer or a window's close in
// milliseconds, while the waits it must not fall into last far longer: the 8 s a closing window gives
// its job, the network's own limits of 15 s and more. The margin between the two lets a busy machine
// or a sanitized build pass without letting such a wait through.
constexpr juce::uint32 msEnSeguida = 5000;

// How long a wait for what must come (a file, a state, a notice) goes on before the test gives up:
// the waits below end as soon as their condition holds, so the bound only ends a test that would
// otherwise wait forever.
constexpr int msHastaQueLlegue = 20000;

// How long a test watches for what must not come (a second end, a request while another manager
// works, a notice that arrives after its window is gone): longer than the program takes between
// such steps (a lock is tried ten times a second; a job posts what it tells as it goes), so that
// one about to come has come.
constexpr int msSinNovedad = 300;

// Polls the condition every pausaMs, without running the message loop, until it holds or ms have
// passed; tells whether it held. For work that reports on threads of its own, or in another
// process. A costly condition, such as a window's capture, takes a longer pause.
template <typename Condicion>
bool esperarSinMensajes (const Condicion& condicion, int ms = msHastaQueLlegue, int pausaMs = 5)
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

// Lets ms pass without running the message loop: for what must not come, or for a moment that is
// the point of the test (a process killed after it).
inline void dejarPasarSinMensajes (int ms = msSinNovedad)
{
    juce::Thread::sleep (ms);
}

// The same two, running the message loop meanwhile, so that the closures posted to the message
// thread arrive: for windows and what they are told. Only the programs that have a message loop
// have them (apoyo_ventanas, Esperar.cpp).
bool esperarConMensajes (const std::function<bool()>& condicion, int ms = msHastaQueLlegue);
void dejarPasarConMensajes (int ms = msSinNovedad);
