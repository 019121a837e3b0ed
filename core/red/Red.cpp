#include "Red.h"
#include <base/Programa.h>
#include <base/Resultado.h>
#include <base/Texto.h>
#include <red/Curl.h>

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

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

        // Each connection libcurl opens, to the server or to a proxy: where it went is remembered.
        static curl_socket_t alAbrirConexion (void* yo, curlsocktype, curl_sockaddr* a)
        {
            auto& p = *static_cast<Peticion*> (yo);
            char ip[INET6_ADDRSTRLEN] {};
            const auto* v4 = reinterpret_cast<const sockaddr_in*> (&a->addr);
            const auto* v6 = reinterpret_cast<const sockaddr_in6*> (&a->addr);
            p.familia = a->family;

            if (a->family == AF_INET && ::inet_ntop (AF_INET, &v4->sin_addr, ip, sizeof (ip)) != nullptr)
                p.puertoConectado = ntohs (v4->sin_port);
            else if (a->family == AF_INET6 && ::inet_ntop (AF_INET6, &v6->sin6_addr, ip, sizeof (ip)) != nullptr)
                p.puertoConectado = ntohs (v6->sin6_port);

            p.ipConectada = ip;
            const auto s = ::socket (a->family, a->socktype | SOCK_CLOEXEC, a->protocol);
            return s < 0 ? CURL_SOCKET_BAD : s;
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
        int familia = AF_UNSPEC;
        juce::String ipConectada;
        int puertoConectado = 0;
    };

    // The proxy curl's rules take from the environment for an address ([scheme]_proxy, only in lower
    // case for http, then all_proxy), without its user and password, which are never shown; no
    // host when there is none. no_proxy is left to libcurl: whether a request went through the
    // proxy is told by where its connection went.
    struct Proxy
    {
        juce::String host;
        int puerto = 0;

        juce::String nombre() const { return host + ":" + juce::String (puerto); }
    };

    Proxy proxyDe (const juce::URL& direccion)
    {
        const auto esquema = direccion.getScheme().toLowerCase();
        const juce::StringArray nombres { esquema + "_proxy", esquema == "http" ? juce::String() : esquema.toUpperCase() + "_PROXY",
                                          "all_proxy", "ALL_PROXY" };
        juce::String valor;

        for (const auto& n : nombres)
            if (const auto* v = n.isEmpty() ? nullptr : std::getenv (n.toRawUTF8()); v != nullptr && *v != 0 && valor.isEmpty())
                valor = juce::String::fromUTF8 (v).trim();

        const auto sinEsquema = valor.contains ("://") ? valor.fromFirstOccurrenceOf ("://", false, false) : valor;
        const auto hostPuerto = sinEsquema.upToFirstOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("@", false, false);

        if (hostPuerto.isEmpty())
            return {};

        // A literal IPv6 address stands in brackets; the port follows the colon after them.
        const auto finHost = hostPuerto.startsWithChar ('[') ? hostPuerto.indexOfChar (']') + 1 : 0;
        const auto dosPuntos = hostPuerto.indexOfChar (finHost, ':');
        const auto host = dosPuntos < 0 ? hostPuerto : hostPuerto.substring (0, dosPuntos);
        return { host, dosPuntos < 0 ? 1080 : hostPuerto.substring (dosPuntos + 1).getIntValue() };
    }

    int puertoDe (const juce::URL& direccion)
    {
        return direccion.getPort() > 0 ? direccion.getPort() : esSegura (direccion) ? 443 : 80;
    }

    // Whether the request's connection went to the environment's proxy rather than to the server:
    // by its port, and where the server's port is the same, by the proxy's address when it is one.
    bool porElProxy (const Peticion& p, const Proxy& proxy, const juce::URL& direccion)
    {
        if (proxy.host.isEmpty() || p.puertoConectado != proxy.puerto)
            return false;

        const auto literal = proxy.host.removeCharacters ("[]");
        in6_addr cualquiera {};
        const auto esDireccion = ::inet_pton (AF_INET, literal.toRawUTF8(), &cualquiera) == 1
                              || ::inet_pton (AF_INET6, literal.toRawUTF8(), &cualquiera) == 1;

        return p.puertoConectado != puertoDe (direccion) || ! esDireccion || p.ipConectada == literal;
    }

    Resultado proxyPideClave (const Proxy& proxy)
    {
        return fallo ("El proxy pide usuario y contraseña (HTTP 407): ", proxy.nombre());
    }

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
        const auto sinRuta = numeroError == ENETUNREACH || numeroError == EHOSTUNREACH || numeroError == ENETDOWN;
        const auto proxy = proxyDe (direccion);

        if (estadoProxy == 407)
            return proxyPideClave (proxy);

        if (estadoProxy >= 300)
            return fallo (("Proxy HTTP " + juce::String (estadoProxy) + ": ").toRawUTF8(), host);

        // The server was never reached: the proxy in between refused the connection or did not answer.
        if (porElProxy (p, proxy, direccion) && estadoProxy == 0
            && (codigo == CURLE_OPERATION_TIMEDOUT || (codigo == CURLE_COULDNT_CONNECT && ! sinRuta)))
            return fallo ("El proxy no responde: ", proxy.nombre());

        switch ((int) codigo)
        {
            case CURLE_COULDNT_RESOLVE_HOST:
                return nombreInexistente (direccion, duracion) ? fallo ("Nombre no encontrado: ", host) : sinConexion (p.texto);

            case CURLE_COULDNT_RESOLVE_PROXY:
                return fallo ("Proxy no encontrado: ", proxy.nombre());

            case CURLE_COULDNT_CONNECT:
                if (sinRuta)
                    return sinConexion (p.texto);

                return Resultado::fallo (Resultado::Tipo::sinServidor,
                                         juce::String::fromUTF8 (numeroError == ECONNREFUSED ? "Conexión rechazada: " : "No se pudo conectar: ") + host);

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

    // How one request went, beyond its result: whether it timed out with no answer at all, straight
    // to the server and over which address family.
    struct Intento
    {
        bool sinRespuesta = false;
        int familia = AF_UNSPEC;
    };

    // One request of a transfer, over the address family given (CURL_IPRESOLVE_*): ok with siguiente
    // set when its redirect is to be followed, ok with siguiente empty once the body has been handed
    // over whole, or the failure.
    Resultado pedir (const Libcurl& curl, const Pedido& pedido, const juce::URL& direccion, const juce::String& texto,
                     Receptor& receptor, Corte& corte, bool ultimoSalto, long familia, juce::URL& siguiente, Intento& intento)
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
        curl.easy_setopt (peticion, CURLOPT_OPENSOCKETFUNCTION, &Peticion::alAbrirConexion);
        curl.easy_setopt (peticion, CURLOPT_OPENSOCKETDATA, &p);
        curl.easy_setopt (peticion, CURLOPT_IPRESOLVE, familia);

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
        intento.sinRespuesta = codigo == CURLE_OPERATION_TIMEDOUT && estado == 0 && ! corte.cortado() && ! p.empezado
                            && ! porElProxy (p, proxyDe (direccion), direccion);
        intento.familia = p.familia;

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

            // A plain address asked through a proxy hears the proxy's refusal as the answer.
            if (estado == 407 && porElProxy (p, proxyDe (direccion), direccion))
                return proxyPideClave (proxyDe (direccion));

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

namespace
{
    // The other address family of a name that has addresses of both, after one that gave no answer
    // at all; CURL_IPRESOLVE_WHATEVER when there is no other to try (a literal address, one family).
    long otraFamilia (const juce::URL& direccion, int usada)
    {
        if (usada != AF_INET && usada != AF_INET6)
            return CURL_IPRESOLVE_WHATEVER;

        addrinfo pista {};
        pista.ai_socktype = SOCK_STREAM;
        pista.ai_family = usada == AF_INET6 ? AF_INET : AF_INET6;
        addrinfo* lista = nullptr;
        const auto host = direccion.getDomain().removeCharacters ("[]");
        in6_addr literal {};

        if (::inet_pton (AF_INET, host.toRawUTF8(), &literal) == 1 || ::inet_pton (AF_INET6, host.toRawUTF8(), &literal) == 1)
            return CURL_IPRESOLVE_WHATEVER;

        const auto hay = ::getaddrinfo (host.toRawUTF8(), nullptr, &pista, &lista) == 0 && lista != nullptr;

        if (lista != nullptr)
            ::freeaddrinfo (lista);

        return ! hay ? CURL_IPRESOLVE_WHATEVER : usada == AF_INET6 ? CURL_IPRESOLVE_V4 : CURL_IPRESOLVE_V6;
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

juce::URL direccionEnCarpeta (const juce::String& carpeta, const juce::String& nombre)
{
    return juce::URL (carpeta + juce::URL::addEscapeChars (nombre, false));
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
    auto familia = (long) CURL_IPRESOLVE_WHATEVER;

    for (int saltos = 0;; ++saltos)
    {
        if (corte.cortado())
            return cancelado();

        juce::URL siguiente;
        Intento intento;
        auto r = pedir (*curl, pedido, actual, texto, receptor, corte, saltos == maximoRedirecciones, familia, siguiente, intento);

        // A server that takes connections over one family and never answers may well answer over
        // the other: libcurl only tries the other when a connection fails. Once per transfer.
        if (r.failed() && intento.sinRespuesta && familia == CURL_IPRESOLVE_WHATEVER)
            if (familia = otraFamilia (actual, intento.familia); familia != CURL_IPRESOLVE_WHATEVER)
                if (auto otra = pedir (*curl, pedido, actual, texto, receptor, corte, saltos == maximoRedirecciones, familia, siguiente,
                                       intento);
                    otra.wasOk() || corte.cortado())
                    r = otra;

        if (r.failed() || siguiente.isEmpty())
            return r;

        // Moved: JUCE's copy of a URL copies its empty post data through a null pointer.
        actual = std::move (siguiente);
    }
}

} // namespace gestor
