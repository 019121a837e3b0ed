#pragma once

#include <juce_core/juce_core.h>
#include <array>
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

// The stall rule of a web transfer, told once a second how many bytes have come so far: the transfer
// has stalled once nothing came for 30 s, or less than 60 KiB over the last 60 s.
class Ritmo
{
public:
    void anotar (juce::int64 recibidos);
    bool estancado() const;

private:
    static constexpr int silencioMaximo = 30;
    static constexpr int ventana = 60;
    static constexpr juce::int64 minimoEnVentana = 60 * 1024;

    std::array<juce::int64, ventana + 1> muestras {};
    int segundos = 0;
    int quietos = 0;
};

// The start of a transfer: the body's stream (null when none could be opened) and the HTTP status
// (0 for a local file, and when no answer came).
struct Apertura
{
    std::unique_ptr<juce::InputStream> flujo;
    int estado = 0;
};

// Opens the body of an address: the URL of a local file, or an http or https address read with a
// connection time-out of tiempoConexionMs (any other scheme gives no stream and status 0).
// Redirects, at most five, are followed here, only to http or https and never from https to
// anything else; any other is refused (no stream, its status kept). A status other than 200 still
// gives its stream. A web body that stalls (see Ritmo) is cut: its stream then reads nothing more
// and does not report itself exhausted. corte, when given, can end the wait at any moment.
Apertura abrir (const juce::URL& direccion, Corte* corte = nullptr);

// Where a redirect's Location leads from the address that answered with it; an empty URL when it
// leads anywhere but http or https, or leaves https.
juce::URL destinoDeRedireccion (const juce::URL& desde, const juce::String& location);

} // namespace gestor
