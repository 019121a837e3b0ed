#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <memory>
#include <mutex>

namespace gestor
{

// Every stream the program opens uses this connection time-out; without it a stalled server
// would hold the reading thread for ever.
constexpr int tiempoConexionMs = 15000;

// Ends the network waits of a job from another thread: the web stream being opened or read is
// cancelled at once, and every later open fails. A job thread registers it as its listener, so that
// asking the thread to stop also ends whatever the job is waiting for on the network.
class Corte : public juce::Thread::Listener
{
public:
    Corte() = default;

    void cortar();
    bool cortado() const { return hecho; }

    // A new job starts with nothing cut.
    void reanudar() { hecho = false; }

    void exitSignalSent() override { cortar(); }

private:
    friend class FlujoWeb;

    // The stream that cortar cancels; false when the cut came first.
    bool vigilar (juce::WebInputStream& flujo);
    void soltar();

    std::mutex cerrojo;
    juce::WebInputStream* vigilado = nullptr;
    std::atomic<bool> hecho { false };

    JUCE_DECLARE_NON_COPYABLE (Corte)
};

// The start of a transfer: the body's stream (null when none could be opened) and the HTTP status
// (0 for a local file, and when no answer came).
struct Apertura
{
    std::unique_ptr<juce::InputStream> flujo;
    int estado = 0;
};

// Opens the body of an address: the URL of a local file, or a web address read with a connection
// time-out of tiempoConexionMs. Redirects, at most five, are followed here; one that leaves https
// once the transfer started on https is refused (no stream, its status kept). A status other than
// 200 still gives its stream. corte, when given, can end the wait at any moment.
Apertura abrir (const juce::URL& direccion, Corte* corte = nullptr);

// Where a redirect's Location leads from the address that answered with it; an empty URL when
// it leaves https.
juce::URL destinoDeRedireccion (const juce::URL& desde, const juce::String& location);

} // namespace gestor
