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

// A web stream that its job's Corte can cancel for as long as it lives.
class FlujoWeb : public juce::InputStream
{
public:
    FlujoWeb (const juce::URL& direccion, Corte* c)
        : web (direccion, false), corte (c)
    {
        web.withConnectionTimeout (tiempoConexionMs).withNumRedirectsToFollow (0);
    }

    ~FlujoWeb() override
    {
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
    bool isExhausted() override { return web.isExhausted(); }
    int read (void* destino, int bytes) override { return web.read (destino, bytes); }
    juce::int64 getPosition() override { return web.getPosition(); }
    bool setPosition (juce::int64 posicion) override { return web.setPosition (posicion); }

private:
    juce::WebInputStream web;
    Corte* corte;

    JUCE_DECLARE_NON_COPYABLE (FlujoWeb)
};

namespace
{
    constexpr int maximoRedirecciones = 5;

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

    if (desde.getScheme() == "https" && destino.getScheme() != "https")
        return {};

    return destino;
}

Apertura abrir (const juce::URL& direccion, Corte* corte)
{
    if (direccion.isLocalFile())
        return { direccion.getLocalFile().createInputStream(), 0 };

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
