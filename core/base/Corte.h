#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <functional>
#include <mutex>

namespace gestor
{

// The one way to stop a job from another thread. Every step of the job asks it where it may stop
// (between files, entries, blocks, polls of a lock), and a transfer under way is woken at once; each
// then ends as cancelado(). A job thread registers it as its listener, so that asking the thread to
// stop cuts the job too.
class Corte : public juce::Thread::Listener
{
public:
    Corte() = default;

    void cortar();
    bool cortado() const { return hecho; }

    // A new job starts with nothing cut.
    void reanudar() { hecho = false; }

    void exitSignalSent() override { cortar(); }

    // The transfer under way registers how to wake its wait; false when the cut came first.
    bool vigilar (std::function<void()> despertar);
    void soltar();

private:
    std::mutex cerrojo;
    std::function<void()> despertarVigilado;
    std::atomic<bool> hecho { false };

    JUCE_DECLARE_NON_COPYABLE (Corte)
};

} // namespace gestor
