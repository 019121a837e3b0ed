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

// What a server says identifies the version of a body it sent, as it wrote them: its ETag and its
// Last-Modified. Kept beside a copy of the body, they let a later request ask for it only if it
// changed, or for its rest only if it is still the same.
struct Validadores
{
    juce::String etiqueta;
    juce::String modificado;

    bool vacios() const { return etiqueta.isEmpty() && modificado.isEmpty(); }

    // The one that names these very bytes, as a request for the rest of them can be conditioned on
    // (If-Range): a strong tag, else the date; empty when there is neither, as a weak tag names a
    // body only roughly.
    juce::String deSusBytes() const
    {
        if (etiqueta.isNotEmpty() && ! etiqueta.startsWith ("W/"))
            return etiqueta;

        return modificado;
    }

    bool operator== (const Validadores& o) const { return etiqueta == o.etiqueta && modificado == o.modificado; }
    bool operator!= (const Validadores& o) const { return ! operator== (o); }
};

// One request: its address and what it asks beyond the body.
struct Pedido
{
    juce::URL direccion;

    // Above 0: only the body from this byte on, provided it is still the body siIgual names (a
    // server may answer the whole body instead). Such a request asks for no compression.
    juce::int64 desde = 0;
    Validadores siIgual;

    // When set: an answer 304 says that the body these name has not changed, and brings none.
    Validadores siCambio;

    // Caches on the way must ask the server again rather than answer from what they keep.
    bool fresco = false;
};

// The answer whose body begins.
struct Respuesta
{
    int estado = 200;               // 200, 206 (the body from desde on) or 304 (unchanged, no body)
    juce::int64 desde = 0;          // the body's first byte within the whole
    juce::int64 anunciados = -1;    // the bytes of this body the server announced; -1 when none or compressed
    juce::int64 total = -1;         // the whole body's size, when the server said it
    bool porPartes = false;         // the server offers parts of the body (Accept-Ranges: bytes)
    Validadores validadores;
};

// Where the body of a web transfer goes. empezar is called once the answer's body begins (or has
// ended empty, or was unchanged), recibir with each piece after. A failure of either ends the
// transfer and is what traer returns.
class Receptor
{
public:
    virtual ~Receptor() = default;
    virtual Resultado empezar (const Respuesta& respuesta) = 0;
    virtual Resultado recibir (const void* datos, size_t bytes) = 0;
};

// Fetches an http or https address with libcurl (any other scheme is refused), handing the body of
// its 200 answer to receptor; also of a 206 or a 304 when the pedido asked for one. Compression is
// asked for and undone here. Connections are reused between transfers; a proxy named in the
// environment, as curl reads it (no_proxy included), is used, and then the name of the address is
// left to the proxy. Each connection waits at most tiempoConexionMs. Redirects, at most five, are
// followed here, only to http or https and never from https to anything else. A body that stalls
// (see Ritmo) is cut. corte ends the wait at any moment. A failure says what happened, naming the
// address or its host: an answer other than those asked for (a refused or a sixth redirect among
// them) is of the kind http, with its status; no route to the host, or no name server that could
// answer, is of the kind sinConexion; a body that did not come whole, a certificate, the TLS
// handshake, a refused, silent or cut connection, a name that does not exist, a proxy's refusal, a
// coding that cannot be undone and a system without libcurl each have a text of their own.
Resultado traer (const Pedido& pedido, Receptor& receptor, Corte& corte);

// The address of the file named nombre in the web folder carpeta (an address ending in "/"): the
// name percent-encoded, so that a space or a letter beyond ASCII reaches the server as a name.
juce::URL direccionEnCarpeta (const juce::String& carpeta, const juce::String& nombre);

// The user agent the program names itself by: its version and its system.
juce::String agenteDeUsuario();

// Where a redirect's Location leads from the address that answered with it; an empty URL when it
// leads anywhere but http or https, or leaves https.
juce::URL destinoDeRedireccion (const juce::URL& desde, const juce::String& location);

} // namespace gestor
