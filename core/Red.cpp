#include "Red.h"

#include <condition_variable>
#include <netdb.h>
#include <thread>

namespace gestor
{

void Corte::cortar()
{
    std::lock_guard<std::mutex> l (cerrojo);
    hecho = true;

    if (vigilado != nullptr)
        vigilado->cancel();
}

bool Corte::vigilar (juce::WebInputStream& flujo)
{
    std::lock_guard<std::mutex> l (cerrojo);
    vigilado = &flujo;
    return ! hecho;
}

void Corte::soltar()
{
    std::lock_guard<std::mutex> l (cerrojo);
    vigilado = nullptr;
}

void Ritmo::anotar (juce::int64 recibidos)
{
    const auto anterior = segundos > 0 ? muestras[(size_t) ((segundos - 1) % (ventana + 1))] : (juce::int64) 0;
    quietos = recibidos == anterior ? quietos + 1 : 0;
    muestras[(size_t) (segundos % (ventana + 1))] = recibidos;
    ++segundos;
}

bool Ritmo::estancado() const
{
    if (quietos >= silencioMaximo)
        return true;

    if (segundos <= ventana)
        return false;

    const auto ahora = muestras[(size_t) ((segundos - 1) % (ventana + 1))];
    const auto antes = muestras[(size_t) (segundos % (ventana + 1))];
    return ahora - antes < minimoEnVentana;
}

// A web stream that its job's Corte can cancel for as long as it lives, and that a watch of its own
// cancels once it stalls. Reads are served in pieces of what libcurl hands over at a time, so that
// the bytes of a slow body are counted as they come and not only once a whole block has.
class FlujoWeb : public juce::InputStream
{
public:
    FlujoWeb (const juce::URL& direccion, Corte* c)
        : web (direccion, false), corte (c)
    {
        web.withConnectionTimeout (tiempoConexionMs).withNumRedirectsToFollow (0);
        vigia = std::thread ([this] { vigilar(); });
    }

    ~FlujoWeb() override
    {
        {
            std::lock_guard<std::mutex> l (cerrojoVigia);
            acabado = true;
        }

        avisoVigia.notify_all();
        vigia.join();

        if (corte != nullptr)
            corte->soltar();
    }

    // Connects and waits for the answer's headers; false when no answer came or the wait was cut.
    bool conectar()
    {
        if (corte != nullptr && ! corte->vigilar (web))
            return false;

        return web.connect (nullptr) && ! web.isError() && (corte == nullptr || ! corte->cortado());
    }

    int estado() { return web.getStatusCode(); }
    juce::String cabecera (const juce::String& nombre) { return web.getResponseHeaders()[nombre]; }

    juce::int64 getTotalLength() override { return web.getTotalLength(); }
    bool isExhausted() override { return web.isExhausted() && ! estancado; }
    juce::int64 getPosition() override { return web.getPosition(); }
    bool setPosition (juce::int64 posicion) override { return web.setPosition (posicion); }

    int read (void* destino, int bytes) override
    {
        auto* p = static_cast<char*> (destino);
        int hechos = 0;

        while (hechos < bytes && ! estancado)
        {
            const auto pedidos = juce::jmin (bytes - hechos, tamanoPieza);
            const auto leidos = web.read (p + hechos, pedidos);

            if (leidos > 0)
            {
                hechos += leidos;
                recibidos.fetch_add (leidos, std::memory_order_relaxed);
            }

            if (leidos < pedidos)
                break;
        }

        return hechos;
    }

private:
    static constexpr int tamanoPieza = 16384;

    void vigilar()
    {
        Ritmo ritmo;
        std::unique_lock<std::mutex> l (cerrojoVigia);

        while (! avisoVigia.wait_for (l, std::chrono::seconds (1), [this] { return acabado; }))
        {
            ritmo.anotar (recibidos.load (std::memory_order_relaxed));

            if (ritmo.estancado())
            {
                estancado = true;
                web.cancel();
                return;
            }
        }
    }

    juce::WebInputStream web;
    Corte* corte;
    std::atomic<juce::int64> recibidos { 0 };
    std::atomic<bool> estancado { false };
    std::mutex cerrojoVigia;
    std::condition_variable avisoVigia;
    bool acabado = false;
    std::thread vigia;

    JUCE_DECLARE_NON_COPYABLE (FlujoWeb)
};

namespace
{
    constexpr int maximoRedirecciones = 5;

    // Only these reach libcurl, which would read files and talk to other services under other schemes.
    bool esWeb (const juce::URL& direccion)
    {
        const auto texto = direccion.toString (true);
        return texto.startsWithIgnoreCase ("http://") || texto.startsWithIgnoreCase ("https://");
    }

    bool esSegura (const juce::URL& direccion)
    {
        return direccion.toString (true).startsWithIgnoreCase ("https://");
    }

    bool esRedireccion (int estado)
    {
        return estado == 301 || estado == 302 || estado == 303 || estado == 307 || estado == 308;
    }

    // libcurl waits for a name lookup to finish before a cancelled transfer can be released, and a
    // name server that never answers would hold the window's close for as long. The name is looked
    // up first on a thread of its own, which is left behind when the wait is cut.
    bool nombreResuelto (const juce::String& host, Corte& corte)
    {
        struct Consulta
        {
            std::mutex cerrojo;
            std::condition_variable aviso;
            bool lista = false;
            bool encontrada = false;
        };

        auto consulta = std::make_shared<Consulta>();

        std::thread ([consulta, nombre = host.toStdString()]
        {
            addrinfo pista {};
            pista.ai_socktype = SOCK_STREAM;
            addrinfo* resultado = nullptr;
            const auto error = ::getaddrinfo (nombre.c_str(), nullptr, &pista, &resultado);

            if (resultado != nullptr)
                ::freeaddrinfo (resultado);

            std::lock_guard<std::mutex> l (consulta->cerrojo);
            consulta->lista = true;
            consulta->encontrada = error == 0;
            consulta->aviso.notify_all();
        }).detach();

        std::unique_lock<std::mutex> l (consulta->cerrojo);

        while (! consulta->lista && ! corte.cortado())
            consulta->aviso.wait_for (l, std::chrono::milliseconds (20));

        return consulta->encontrada && ! corte.cortado();
    }
}

juce::URL destinoDeRedireccion (const juce::URL& desde, const juce::String& location)
{
    const auto ubicacion = location.trim();

    const auto destino = [&]
    {
        if (ubicacion.contains ("://"))
            return juce::URL (ubicacion);

        if (ubicacion.startsWith ("//"))
            return juce::URL (desde.getScheme() + ":" + ubicacion);

        if (ubicacion.startsWithChar ('/'))
            return juce::URL (desde.getOrigin() + ubicacion);

        const auto texto = desde.toString (false);
        return juce::URL (texto.upToLastOccurrenceOf ("/", true, false) + ubicacion);
    }();

    if (! esWeb (destino) || (esSegura (desde) && ! esSegura (destino)))
        return {};

    return destino;
}

Apertura abrir (const juce::URL& direccion, Corte* corte)
{
    if (direccion.isLocalFile())
        return { direccion.getLocalFile().createInputStream(), 0 };

    if (! esWeb (direccion))
        return {};

    auto actual = direccion;

    for (int saltos = 0;; ++saltos)
    {
        if (corte != nullptr && ! nombreResuelto (actual.getDomain(), *corte))
            return {};

        auto flujo = std::make_unique<FlujoWeb> (actual, corte);

        if (! flujo->conectar())
            return { nullptr, flujo->estado() };

        const auto estado = flujo->estado();

        const auto location = flujo->cabecera ("Location");

        if (! esRedireccion (estado) || saltos == maximoRedirecciones || location.isEmpty())
            return { std::move (flujo), estado };

        actual = destinoDeRedireccion (actual, location);

        if (actual.isEmpty())
            return { nullptr, estado };
    }
}

} // namespace gestor
