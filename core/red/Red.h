#pragma once

#include <base/Corte.h>
#include <base/Resultado.h>
#include <juce_core/juce_core.h>
#include <array>
#include <functional>
#include <atomic>
#include <mutex>

namespace gestor
{

// Every stream the program opens uses this connection time-out; without it a stalled server
// would hold the reading thread for ever.
constexpr int tiempoConexionMs = 15000;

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

// Where the body of a web transfer goes. empezar is called once a 200 answer's body begins (or
// has ended empty), with its announced length (-1 when none); recibir with each piece after. A
// failure of either ends the transfer and is what traer returns.
class Receptor
{
public:
    virtual ~Receptor() = default;
    virtual Resultado empezar (juce::int64 anunciados) = 0;
    virtual Resultado recibir (const void* datos, size_t bytes) = 0;
};

// Fetches an http or https address with libcurl (any other scheme is refused), handing the body of
// its 200 answer to receptor. Connections are reused between transfers; a proxy named in the
// environment, as curl reads it (no_proxy included), is used, and then the name of the address is
// left to the proxy. Each connection waits at most tiempoConexionMs. Redirects, at most five, are
// followed here, only to http or https and never from https to anything else. A body that stalls
// (see Ritmo) is cut. corte ends the wait at any moment. A failure says what happened, naming the
// address or its host: an answer other than 200 (a refused or a sixth redirect among them) is of
// the kind http, with its status; no route to the host, or no name server that could answer, is of
// the kind sinConexion; a body that did not come whole, a certificate, the TLS handshake, a refused,
// silent or cut connection, a name that does not exist, a proxy's refusal, a coding not asked for
// and a system without libcurl each have a text of their own.
Resultado traer (const juce::URL& direccion, Receptor& receptor, Corte& corte);

// Where a redirect's Location leads from the address that answered with it; an empty URL when it
// leads anywhere but http or https, or leaves https.
juce::URL destinoDeRedireccion (const juce::URL& desde, const juce::String& location);

} // namespace gestor
