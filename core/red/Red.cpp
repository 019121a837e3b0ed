#include "Red.h"
#include <base/Programa.h>
#include <base/Resultado.h>
#include <base/Texto.h>
#include <red/Curl.h>

#include <cerrno>
#include <netdb.h>

namespace gestor
{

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

namespace
{
    constexpr int maximoRedirecciones = 5;

    // What is read and dropped of the body of an answer other than 200 before the connection is
    // given up rather than kept for the next transfer.
    constexpr juce::int64 maximoDescartado = 1 << 20;

    // A transfer slower than this over tiempoConexionMs ends by itself, as a silent server does.
    constexpr long bytesPorSegundoMinimos = 100;

    // How long the transfer loop sleeps at most: the stall rule is told once a second.
    constexpr int esperaMaximaMs = 250;

    // A name lookup that fails after this long got no answer at all, rather than a "no such name".
    constexpr curl_off_t resolucionSinRespuestaUs = 2000000;

    // The idle connections the shared cache keeps for later transfers. A transfer runs alone in a
    // multi handle of its own, whose limit would otherwise be four: with more transfers at once
    // (the pictures), each would close its connection as it ended.
    constexpr long conexionesGuardadas = 16;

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

    bool esRedireccion (long estado)
    {
        return estado == 301 || estado == 302 || estado == 303 || estado == 307 || estado == 308;
    }

    Resultado fallo (const char* texto, const juce::String& que)
    {
        return Resultado::fallo (juce::String::fromUTF8 (texto) + que);
    }

    // A transfer that broke off or went silent, which another try may find working again.
    Resultado cortada (const char* texto, const juce::String& que)
    {
        return interrumpido (juce::String::fromUTF8 (texto) + que);
    }

    // No route to the host, or no name server that could answer (silent, or with no network behind it).
    Resultado sinConexion (const juce::String& direccion)
    {
        return Resultado::fallo (Resultado::Tipo::sinConexion, juce::String::fromUTF8 ("Sin conexión: ") + direccion);
    }

    Resultado faltaLibcurl (const juce::String& direccion)
    {
        return fallo ("Falta libcurl (libcurl4 o libcurl3-gnutls): ", direccion);
    }

    juce::String anfitrion (const juce::URL& direccion)
    {
        const auto puerto = direccion.getPort();
        return direccion.getDomain() + (puerto > 0 ? ":" + juce::String (puerto) : juce::String());
    }

    // "bytes N-M/T": N, and T (-1 when "*"); false for anything else.
    bool leerRango (const juce::String& valor, juce::int64& desde, juce::int64& total)
    {
        const auto v = valor.trim();

        if (! v.startsWithIgnoreCase ("bytes ") || ! v.containsChar ('-') || ! v.containsChar ('/'))
            return false;

        const auto inicio = v.substring (6).upToFirstOccurrenceOf ("-", false, false).trim();
        const auto entero = v.fromLastOccurrenceOf ("/", false, false).trim();

        if (! inicio.containsOnly ("0123456789") || inicio.isEmpty())
            return false;

        desde = inicio.getLargeIntValue();
        total = entero.containsOnly ("0123456789") && entero.isNotEmpty() ? entero.getLargeIntValue() : -1;
        return true;
    }

    // One request and its answer, as libcurl's callbacks see them on the transferring thread.
    struct Peticion
    {
        Peticion (const Libcurl& l, CURL* p, const Pedido& d, Receptor& r, const juce::String& t)
            : curl (l), peticion (p), pedido (d), receptor (r), texto (t) {}

        long estado() const
        {
            long e = 0;
            curl.easy_getinfo (peticion, CURLINFO_RESPONSE_CODE, &e);
            return e;
        }

        // Compression is asked for, and undone by libcurl, only for whole bodies.
        bool descomprime() const { return pedido.desde <= 0; }

        // The answer brings the body asked for: the whole one, or the part from the byte asked for.
        bool traeLoPedido() const
        {
            const auto e = estado();
            return e == 200 || (e == 206 && pedido.desde > 0 && rangoDesde == pedido.desde);
        }

        Resultado empezar()
        {
            Respuesta r;
            r.estado = (int) estado();
            r.porPartes = aceptaPartes;
            r.validadores = validadores;

            if (r.estado != 304)
            {
                curl_off_t anunciados = -1;
                curl.easy_getinfo (peticion, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &anunciados);
                r.anunciados = codificacion.isEmpty() ? (juce::int64) anunciados : -1;
                r.desde = r.estado == 206 ? rangoDesde : 0;
                r.total = r.estado == 206 ? rangoTotal : r.anunciados;
            }

            empezado = true;
            return receptor.empezar (r);
        }

        static size_t alRecibir (char* datos, size_t, size_t bytes, void* yo)
        {
            auto& p = *static_cast<Peticion*> (yo);
            p.recibidos += (juce::int64) bytes;

            // The page of an error or a redirect is no part of what was asked for.
            if (! p.traeLoPedido())
            {
                p.descartados += (juce::int64) bytes;
                return p.descartados > maximoDescartado ? 0 : bytes;
            }

            // A part asked for as it is stored would be written as the server coded it.
            if (p.codificacion.isNotEmpty() && ! p.descomprime())
            {
                p.paro = noPedida (p);
                return 0;
            }

            if (! p.empezado)
                if (p.paro = p.empezar(); p.paro.failed())
                    return 0;

            p.paro = p.receptor.recibir (datos, bytes);
            return p.paro.wasOk() ? bytes : 0;
        }

        static size_t alLeerCabecera (char* datos, size_t, size_t bytes, void* yo)
        {
            auto& p = *static_cast<Peticion*> (yo);
            const auto linea = textoSano (datos, bytes).trim();
            const auto valor = linea.fromFirstOccurrenceOf (":", false, false).trim();
            const auto nombre = linea.upToFirstOccurrenceOf (":", false, false).trim().toLowerCase();

            if (linea.startsWith ("HTTP/"))
            {
                p.location.clear();
                p.codificacion.clear();
                p.validadores = {};
                p.rangoDesde = -1;
                p.rangoTotal = -1;
                p.aceptaPartes = false;
            }
            else if (nombre == "location")
                p.location = valor;
            else if (nombre == "content-encoding" && ! valor.equalsIgnoreCase ("identity"))
                p.codificacion = valor;
            else if (nombre == "etag")
                p.validadores.etiqueta = valor;
            else if (nombre == "last-modified")
                p.validadores.modificado = valor;
            else if (nombre == "accept-ranges")
                p.aceptaPartes = valor.equalsIgnoreCase ("bytes");
            else if (nombre == "content-range" && ! leerRango (valor, p.rangoDesde, p.rangoTotal))
                p.rangoDesde = -1;

            return bytes;
        }

        static Resultado noPedida (const Peticion& p)
        {
            return Resultado::fallo (juce::String::fromUTF8 ("Codificación no pedida (") + p.codificacion + "): " + p.texto);
        }

        const Libcurl& curl;
        CURL* peticion;
        const Pedido& pedido;
        Receptor& receptor;
        const juce::String texto;
        juce::String location, codificacion;
        Validadores validadores;
        juce::int64 rangoDesde = -1, rangoTotal = -1;
        bool aceptaPartes = false;
        bool empezado = false;
        Resultado paro = Resultado::ok();  // why a callback ended the transfer
        juce::int64 recibidos = 0;
        juce::int64 descartados = 0;
        char error[CURL_ERROR_SIZE] {};
        bool estancado = false;
    };

    // The request's own lines: the part asked for and on what condition, and a fresh answer.
    curl_slist* cabecerasDe (const Libcurl& curl, const Pedido& pedido)
    {
        juce::StringArray lineas;

        if (pedido.desde > 0)
            if (const auto condicion = pedido.siIgual.deSusBytes(); condicion.isNotEmpty())
                lineas.add ("If-Range: " + condicion);

        if (pedido.siCambio.etiqueta.isNotEmpty())
            lineas.add ("If-None-Match: " + pedido.siCambio.etiqueta);

        if (pedido.siCambio.modificado.isNotEmpty())
            lineas.add ("If-Modified-Since: " + pedido.siCambio.modificado);

        if (pedido.fresco)
            lineas.addArray ({ "Cache-Control: no-cache", "Pragma: no-cache" });

        curl_slist* lista = nullptr;

        for (const auto& l : lineas)
            if (! l.containsAnyOf ("\r\n"))
                lista = curl.slist_append (lista, l.toRawUTF8());

        return lista;
    }

    // Runs the request until it ends, is cut or stalls. Every wait is short, and a cut wakes it at
    // once.
    CURLcode correr (Peticion& p, Corte& corte)
    {
        const auto& curl = p.curl;
        auto* multi = curl.multi_init();

        if (multi == nullptr)
            return CURLE_OUT_OF_MEMORY;

        curl.multi_setopt (multi, CURLMOPT_MAXCONNECTS, conexionesGuardadas);
        curl.multi_add_handle (multi, p.peticion);
        auto codigo = CURLE_ABORTED_BY_CALLBACK;

        if (corte.vigilar ([&curl, multi] { curl.multi_wakeup (multi); }))
        {
            Ritmo ritmo;
            auto proximoSegundo = juce::Time::getMillisecondCounter() + 1000;

            for (;;)
            {
                int enCurso = 0;
                curl.multi_perform (multi, &enCurso);

                if (enCurso == 0)
                {
                    int quedan = 0;

                    while (auto* m = curl.multi_info_read (multi, &quedan))
                        if (m->msg == CURLMSG_DONE)
                            codigo = m->data.result;

                    break;
                }

                if (corte.cortado())
                    break;

                if (juce::Time::getMillisecondCounter() >= proximoSegundo)
                {
                    proximoSegundo += 1000;
                    ritmo.anotar (p.recibidos);

                    if ((p.estancado = ritmo.estancado()))
                        break;
                }

                curl.multi_poll (multi, nullptr, 0, esperaMaximaMs, nullptr);
            }
        }

        corte.soltar();

        curl.multi_remove_handle (multi, p.peticion);
        curl.multi_cleanup (multi);
        return codigo;
    }

    // libcurl says the same whether a name server said that a name does not exist or none could
    // answer. A lookup that failed slowly got no answer; a quick failure is asked once more here,
    // where the system tells the two apart: a name server with no network behind it (as on a
    // computer that is offline) fails as quickly as one that knows the name does not exist.
    bool nombreInexistente (const juce::URL& direccion, curl_off_t duracionUs)
    {
        if (duracionUs >= resolucionSinRespuestaUs)
            return false;

        addrinfo pista {};
        pista.ai_socktype = SOCK_STREAM;
        addrinfo* lista = nullptr;
        const auto error = ::getaddrinfo (direccion.getDomain().toRawUTF8(), nullptr, &pista, &lista);

        if (lista != nullptr)
            ::freeaddrinfo (lista);

        return error == EAI_NONAME || error == EAI_NODATA;
    }

    Resultado certificadoNoValido (const Peticion& p, const juce::String& host)
    {
        const auto error = juce::String (p.error).toLowerCase();

        const auto causa = error.contains ("expired") ? "caducado, revisa la fecha del equipo"
                         : error.contains ("not yet") ? "aún no válido, revisa la fecha del equipo"
                         : error.contains ("host name") ? "de otro nombre"
                         : "no es de confianza";

        return Resultado::fallo (juce::String::fromUTF8 ("Certificado no válido (") + juce::String::fromUTF8 (causa) + "): " + host);
    }

    // What a failed request says, once no body has begun.
    Resultado falloDeRed (CURLcode codigo, const Peticion& p, const juce::URL& direccion)
    {
        const auto& curl = p.curl;
        const auto host = anfitrion (direccion);
        long numeroError = 0, estadoProxy = 0;
        curl_off_t duracion = 0, conectado = 0;
        char* ip = nullptr;
        curl.easy_getinfo (p.peticion, CURLINFO_OS_ERRNO, &numeroError);
        curl.easy_getinfo (p.peticion, CURLINFO_HTTP_CONNECTCODE, &estadoProxy);
        curl.easy_getinfo (p.peticion, CURLINFO_TOTAL_TIME_T, &duracion);
        curl.easy_getinfo (p.peticion, CURLINFO_CONNECT_TIME_T, &conectado);
        curl.easy_getinfo (p.peticion, CURLINFO_PRIMARY_IP, &ip);
        const auto sinDireccion = ip == nullptr || *ip == 0;

        if (estadoProxy >= 300)
            return fallo (("Proxy HTTP " + juce::String (estadoProxy) + ": ").toRawUTF8(), host);

        switch ((int) codigo)
        {
            case CURLE_COULDNT_RESOLVE_HOST:
                return nombreInexistente (direccion, duracion) ? fallo ("Nombre no encontrado: ", host) : sinConexion (p.texto);

            case CURLE_COULDNT_RESOLVE_PROXY:
                return fallo ("Proxy no encontrado: ", host);

            case CURLE_COULDNT_CONNECT:
                if (numeroError == ENETUNREACH || numeroError == EHOSTUNREACH || numeroError == ENETDOWN)
                    return sinConexion (p.texto);

                return fallo (numeroError == ECONNREFUSED ? "Conexión rechazada: " : "No se pudo conectar: ", host);

            case CURLE_OPERATION_TIMEDOUT:
                if (sinDireccion)
                    return sinConexion (p.texto);

                return cortada (conectado == 0 ? "Tiempo de conexión agotado: " : "Sin respuesta: ", host);

            case CURLE_SSL_CONNECT_ERROR:
                return fallo ("No se pudo acordar TLS: ", host);

            case CURLE_PEER_FAILED_VERIFICATION:
                return certificadoNoValido (p, host);

            case CURLE_GOT_NOTHING:
            case CURLE_RECV_ERROR:
            case CURLE_SEND_ERROR:
            case CURLE_PARTIAL_FILE:
                return cortada ("Conexión cortada: ", host);

            default:
                return fallo (("Fallo de red " + juce::String ((int) codigo) + ": ").toRawUTF8(), p.texto);
        }
    }

    // One request of a transfer: ok with siguiente set when its redirect is to be followed, ok with
    // siguiente empty once the body has been handed over whole, or the failure.
    Resultado pedir (const Libcurl& curl, const Pedido& pedido, const juce::URL& direccion, const juce::String& texto,
                     Receptor& receptor, Corte& corte, bool ultimoSalto, juce::URL& siguiente)
    {
        auto* peticion = curl.easy_init();

        if (peticion == nullptr)
            return fallo ("Fallo de red: ", texto);

        Peticion p (curl, peticion, pedido, receptor, texto);
        const auto url = direccion.toString (true);
        const auto agente = agenteDeUsuario();
        auto* cabeceras = cabecerasDe (curl, pedido);
        const auto rango = juce::String (pedido.desde) + "-";

        // No proxy is named here: libcurl then takes it from the environment, by curl's rules.
        curl.easy_setopt (peticion, CURLOPT_URL, url.toRawUTF8());
        curl.easy_setopt (peticion, CURLOPT_SHARE, curl.compartido);
        curl.easy_setopt (peticion, CURLOPT_NOSIGNAL, 1L);
        curl.easy_setopt (peticion, CURLOPT_CONNECTTIMEOUT_MS, (long) tiempoConexionMs);
        curl.easy_setopt (peticion, CURLOPT_LOW_SPEED_LIMIT, bytesPorSegundoMinimos);
        curl.easy_setopt (peticion, CURLOPT_LOW_SPEED_TIME, (long) (tiempoConexionMs / 1000));
        curl.easy_setopt (peticion, CURLOPT_USERAGENT, agente.toRawUTF8());
        curl.easy_setopt (peticion, CURLOPT_ACCEPT_ENCODING, p.descomprime() ? "" : "identity");
        curl.easy_setopt (peticion, CURLOPT_HTTPHEADER, cabeceras);
        curl.easy_setopt (peticion, CURLOPT_ERRORBUFFER, p.error);
        curl.easy_setopt (peticion, CURLOPT_WRITEFUNCTION, &Peticion::alRecibir);
        curl.easy_setopt (peticion, CURLOPT_WRITEDATA, &p);
        curl.easy_setopt (peticion, CURLOPT_HEADERFUNCTION, &Peticion::alLeerCabecera);
        curl.easy_setopt (peticion, CURLOPT_HEADERDATA, &p);

        if (pedido.desde > 0)
            curl.easy_setopt (peticion, CURLOPT_RANGE, rango.toRawUTF8());

        // A cut transfer does not wait for a name lookup that may never end; an older libcurl
        // without this option is left as it is.
        curl.easy_setopt (peticion, CURLOPT_QUICK_EXIT, 1L);

       #if QUORVEL_ENTORNO_DE_PRUEBA
        if (const auto* autoridades = std::getenv ("QUORVEL_PRUEBA_CA"))
            curl.easy_setopt (peticion, CURLOPT_CAINFO, autoridades);
       #endif

        const auto codigo = correr (p, corte);
        const auto estado = p.estado();

        const auto resultado = [&]
        {
            if (corte.cortado())
                return cancelado();

            if (p.paro.failed())
                return p.paro;

            // An answer with the body asked for that did not come whole, or at all.
            if ((p.empezado || p.traeLoPedido()) && (codigo != CURLE_OK || p.estancado))
                return codigo == CURLE_BAD_CONTENT_ENCODING ? Peticion::noPedida (p) : cortada ("Descarga incompleta: ", texto);

            if (p.estancado)
                return cortada ("Sin respuesta: ", anfitrion (direccion));

            if (codigo != CURLE_OK && (estado == 0 || p.traeLoPedido()))
                return falloDeRed (codigo, p, direccion);

            if (esRedireccion (estado) && p.location.isNotEmpty() && ! ultimoSalto)
            {
                siguiente = destinoDeRedireccion (direccion, p.location);

                if (! siguiente.isEmpty())
                    return Resultado::ok();
            }

            // Unchanged, as the request allowed.
            if (estado == 304 && ! pedido.siCambio.vacios())
                return p.empezar();

            if (! p.traeLoPedido())
                return Resultado::http ((int) estado, "HTTP " + juce::String (estado) + ": " + texto);

            return p.empezado ? Resultado::ok() : p.empezar();
        }();

        curl.easy_cleanup (peticion);
        curl.slist_free_all (cabeceras);
        return resultado;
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

juce::String agenteDeUsuario()
{
    return "Quorvel/" + versionPrograma + " (Linux x86_64)";
}

Resultado traer (const Pedido& pedido, Receptor& receptor, Corte& corte)
{
    const auto& direccion = pedido.direccion;
    const auto texto = direccion.toString (false);

    if (! esWeb (direccion))
        return fallo ("Dirección no admitida: ", texto);

    const auto* curl = libcurl();

    if (curl == nullptr)
        return faltaLibcurl (texto);

    auto actual = direccion;

    for (int saltos = 0;; ++saltos)
    {
        if (corte.cortado())
            return cancelado();

        juce::URL siguiente;

        if (auto r = pedir (*curl, pedido, actual, texto, receptor, corte, saltos == maximoRedirecciones, siguiente);
            r.failed() || siguiente.isEmpty())
            return r;

        // Moved: JUCE's copy of a URL copies its empty post data through a null pointer.
        actual = std::move (siguiente);
    }
}

} // namespace gestor
