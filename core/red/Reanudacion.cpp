#include "Reanudacion.h"
#include <confianza/Suma.h>
#include <disco/Disco.h>

namespace gestor
{

namespace
{
    // What a try must bring to count as the link working.
    constexpr juce::int64 avanceMinimo = 1 << 20;

    // Waits ms, or until corte cuts; false when it did.
    bool esperar (int ms, Corte& corte)
    {
        juce::WaitableEvent despierta;

        if (corte.vigilar ([&despierta] { despierta.signal(); }))
            despierta.wait ((double) ms);

        corte.soltar();
        return ! corte.cortado();
    }

    // The sum that a transfer going on from the first bytes kept continues: those bytes, read once.
    bool sumarGuardados (Suma& suma, const juce::File& archivo, juce::int64 bytes)
    {
        if (suma.sumados() == bytes)
            return true;

        suma.reiniciar();
        return sumarPrimeros (suma, abrirParaLeer (archivo), bytes);
    }

    // A server can end a body early and announce only what it sent; the catalog knows better.
    Resultado comprobarEntero (const Encargo& encargo, const Suma& suma, const juce::File& archivo)
    {
        if (encargo.bytes > 0 && archivo.getSize() < encargo.bytes)
            return Resultado::fallo ("Descarga incompleta: " + encargo.nombre);

        return comprobarSuma (suma, encargo.sha256, encargo.exigirSuma, encargo.nombre);
    }

    // After a break, a link that comes back takes a moment: a network that rejoins has no route yet,
    // a server restarted takes no connection yet. Before any break the same failure is the answer.
    bool sigueRoto (const Resultado& r, bool roto)
    {
        return r.es (Resultado::Tipo::interrumpido)
            || (roto && (r.es (Resultado::Tipo::sinConexion) || r.es (Resultado::Tipo::sinServidor)));
    }

    // What came is kept when it can be resumed, except after a full disk, whose room is the user's.
    Resultado dejar (DescargaGuardada& guardada, const Resultado& r)
    {
        if (r.es (Resultado::Tipo::discoLleno) || guardada.reanudable() == 0)
            guardada.descartar();

        return r;
    }
}

Resultado descargarEntero (const Encargo& encargo, DescargaGuardada& guardada, Corte& corte)
{
    Suma suma;
    auto deVariasRespuestas = false;
    auto enteroOtraVez = false;
    size_t pausas = 0;
    auto roto = false;

    for (;;)
    {
        auto desde = guardada.reanudable();

        if (desde > 0 && ! sumarGuardados (suma, guardada.archivo(), desde))
            desde = 0;

        Descarga descarga { encargo.direccion, guardada.archivo(), sinLimite, encargo.avance, &suma };
        descarga.desde = desde;
        descarga.siIgual = guardada.validadores();
        descarga.empezada = [&] (const Respuesta& respuesta)
        {
            deVariasRespuestas = respuesta.estado == 206;
            return guardada.anotar (respuesta);
        };

        const auto r = descargar (descarga, corte);

        if (r.wasOk())
        {
            const auto comprobado = comprobarEntero (encargo, suma, guardada.archivo());

            if (comprobado.wasOk())
                return comprobado;

            guardada.descartar();

            if (! deVariasRespuestas || std::exchange (enteroOtraVez, true))
                return comprobado;

            continue;
        }

        // The kept bytes are not a part of what the server has now.
        if (desde > 0 && r.es (Resultado::Tipo::http) && (r.estado() == 416 || r.estado() == 206))
        {
            guardada.descartar();
            continue;
        }

        if (! sigueRoto (r, roto))
            return dejar (guardada, r);

        roto = true;

        if (guardada.reanudable() - desde >= avanceMinimo)
            pausas = 0;
        else if (pausas == encargo.reintentos.pausasMs.size())
            return dejar (guardada, r);
        else if (! esperar (encargo.reintentos.pausasMs[pausas++], corte))
            return dejar (guardada, cancelado());
    }
}

} // namespace gestor
