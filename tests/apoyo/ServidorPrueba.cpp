#include "ServidorPrueba.h"
#include "Firmas.h"
#include <confianza/Firma.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // A negative longitud leaves Content-Length out, for a 304 or a body that ends with the
    // connection. Each line in extra must bring its own "\r\n", since the last one added here is
    // the blank line that closes the headers.
    juce::String cabeceras (int estado, juce::int64 longitud, const juce::String& extra = {})
    {
        return "HTTP/1.1 " + juce::String (estado) + " Estado\r\n"
             + (longitud >= 0 ? "Content-Length: " + juce::String (longitud) + "\r\n" : juce::String())
             + "Connection: close\r\n" + extra + "\r\n";
    }

    // The request line's path and the header lines, their names in lower case; the bytes read.
    ServidorPrueba::Solicitud leerSolicitud (int conexion, juce::int64& leidos)
    {
        juce::MemoryBlock datos;
        char bloque[1024];

        // A request can arrive in several pieces, so reading goes on until the blank line that
        // ends its headers. The size limit is tested before each read, so the last one may pass it
        // by up to 1023 bytes.
        while (! datos.toString().contains ("\r\n\r\n") && datos.getSize() < 16384)
        {
            const auto n = ::recv (conexion, bloque, sizeof (bloque), 0);

            // 0 means that the client closed its side and a negative number an error; what came
            // before is still parsed.
            if (n <= 0)
                break;

            datos.append (bloque, (size_t) n);
        }

        leidos = (juce::int64) datos.getSize();
        const auto lineas = juce::StringArray::fromLines (datos.toString().upToFirstOccurrenceOf ("\r\n\r\n", false, false));
        ServidorPrueba::Solicitud s;
        // The path is cut out before it is unescaped, so an escaped "?" or space stays part of it:
        // "GET /a%20b?x=1 HTTP/1.1" gives "/a b".
        s.ruta = juce::URL::removeEscapeChars (lineas[0].fromFirstOccurrenceOf (" ", false, false)
                                                        .upToFirstOccurrenceOf (" ", false, false)
                                                        .upToFirstOccurrenceOf ("?", false, false));

        for (int i = 1; i < lineas.size(); ++i)
            s.cabeceras.set (lineas[i].upToFirstOccurrenceOf (":", false, false).trim().toLowerCase(),
                             lineas[i].fromFirstOccurrenceOf (":", false, false).trim());

        return s;
    }

    // A date as HTTP writes it, and back; 0 for a text that is none.
    juce::String fechaHttp (juce::int64 segundos)
    {
        const auto t = (time_t) segundos;
        tm partes {};
        ::gmtime_r (&t, &partes);
        char texto[64];
        std::strftime (texto, sizeof (texto), "%a, %d %b %Y %H:%M:%S GMT", &partes);
        return texto;
    }

    juce::int64 leerFechaHttp (const juce::String& texto)
    {
        // Zeroed first, because strptime sets only the fields that its format names.
        tm partes {};

        if (texto.isEmpty() || ::strptime (texto.toRawUTF8(), "%a, %d %b %Y %H:%M:%S GMT", &partes) == nullptr)
            return 0;

        // timegm takes the fields as UTC; mktime would shift them by the machine's time zone.
        return (juce::int64) ::timegm (&partes);
    }

    juce::MemoryBlock enGzip (const juce::MemoryBlock& datos)
    {
        juce::MemoryOutputStream salida;

        {
            // zlib's window of 15 bits, plus 16 for gzip's own header and trailer.
            juce::GZIPCompressorOutputStream gzip (salida, 6, 15 + 16);
            gzip.write (datos.getData(), datos.getSize());
        }

        // The compressor writes the end of the stream when it is destroyed, so its block has to
        // close before the bytes are taken.
        return salida.getMemoryBlock();
    }
}

namespace
{
    // A socket bound to a port of 127.0.0.1, a free one when puerto is 0, and listening when
    // escuchar; the port is given back. -1 when the port is taken.
    int enlazarLocal (int& puerto, bool escuchar)
    {
        // Close-on-exec keeps the socket out of the programs that a test launches, which would
        // otherwise hold the port after this process closes it.
        const auto s = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // SO_REUSEADDR lets a fixed port be bound again while old connections of an earlier server
        // are still in TIME_WAIT.
        const int si = 1;
        ::setsockopt (s, SOL_SOCKET, SO_REUSEADDR, &si, sizeof (si));
        sockaddr_in direccion {};
        direccion.sin_family = AF_INET;
        direccion.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        direccion.sin_port = htons ((uint16_t) puerto);
        socklen_t largo = sizeof (direccion);

        // The order matters: getsockname comes after bind, when the system has already replaced
        // port 0 with a real one. If a step fails, puerto keeps the value it came with.
        if (::bind (s, reinterpret_cast<sockaddr*> (&direccion), sizeof (direccion)) != 0
            || (escuchar && ::listen (s, 64) != 0)
            || ::getsockname (s, reinterpret_cast<sockaddr*> (&direccion), &largo) != 0)
        {
            ::close (s);
            return -1;
        }

        puerto = ntohs (direccion.sin_port);
        return s;
    }

    int enlazarOFallar (int& puerto, bool escuchar)
    {
        const auto s = enlazarLocal (puerto, escuchar);

        if (s < 0)
            throw std::runtime_error ("cannot bind 127.0.0.1:" + std::to_string (puerto));

        return s;
    }

    // A fixed port (the test build's download folder) may be held by a test of another program
    // running beside this one, for as long as that test lasts: it is waited for.
    int escucharLocal (int& puerto)
    {
        constexpr juce::uint32 minutosDeEspera = 15;
        const auto fin = juce::Time::getMillisecondCounter() + minutosDeEspera * 60 * 1000;

        // Port 0 skips the loop, as there is no particular port to wait for. A fixed one is tried
        // every 50 ms for 15 minutes, 900,000 ms.
        while (puerto != 0 && juce::Time::getMillisecondCounter() < fin)
        {
            const auto s = enlazarLocal (puerto, true);

            if (s >= 0)
                return s;

            juce::Thread::sleep (50);
        }

        // The last try for a fixed port, and the only one for port 0; a failure here throws out of
        // the server's constructor.
        return enlazarOFallar (puerto, true);
    }
}

// numeroPuerto must stay declared before enchufe: its initial 0 is set first, and enlazarOFallar
// then writes the real port over it. The other way round, the 0 would erase the port.
PuertoCerrado::PuertoCerrado() : enchufe (enlazarOFallar (numeroPuerto, false)) {}

PuertoCerrado::~PuertoCerrado()
{
    ::close (enchufe);
}

juce::String PuertoCerrado::direccion (const juce::String& ruta) const
{
    return "http://127.0.0.1:" + juce::String (numeroPuerto) + "/" + ruta;
}

ServidorPrueba::ServidorPrueba (const juce::File& carpetaServida, int puerto)
    : carpeta (carpetaServida), numeroPuerto (puerto)
{
    // The socket listens before the thread starts, so numeroPuerto is final and a client can
    // connect as soon as the constructor returns; the system queues it until aceptar gets to it.
    escucha = escucharLocal (numeroPuerto);
    aceptador = std::thread ([this] { aceptar(); });
}

ServidorPrueba::~ServidorPrueba()
{
    // The accepting thread is joined first: after that nothing adds to hilos, which can then be
    // walked without the lock. The listening socket is closed last, when no thread polls it any
    // more.
    parar = true;
    aceptador.join();

    for (auto& h : hilos)
        h.join();

    ::close (escucha);
}

juce::String ServidorPrueba::direccion (const juce::String& ruta) const
{
    return "http://127.0.0.1:" + juce::String (numeroPuerto) + "/" + ruta;
}

// ruta comes without its leading slash, which the recorded paths have: "a.zip" is looked up as
// "/a.zip".
int ServidorPrueba::peticiones (const juce::String& ruta) const
{
    std::lock_guard<std::mutex> l (cerrojo);
    auto i = cuenta.find ("/" + ruta);
    return i == cuenta.end() ? 0 : i->second;
}

int ServidorPrueba::totalPeticiones() const
{
    std::lock_guard<std::mutex> l (cerrojo);
    int total = 0;

    for (auto& [ruta, n] : cuenta)
        total += n;

    return total;
}

// Only the bodies sent by enviarArchivo and enviarSinFin are counted. For a path changed with
// averiar they are filed under the "/_/" path that answered, while peticiones files the request
// under the path asked for.
juce::int64 ServidorPrueba::bytesEnviados (const juce::String& ruta) const
{
    std::lock_guard<std::mutex> l (cerrojo);
    auto i = bytes.find ("/" + ruta);
    return i == bytes.end() ? 0 : i->second;
}

juce::int64 ServidorPrueba::trafico() const
{
    return bytesEnLaRed;
}

juce::StringPairArray ServidorPrueba::ultimaSolicitud (const juce::String& ruta) const
{
    std::lock_guard<std::mutex> l (cerrojo);
    auto i = ultimas.find ("/" + ruta);
    return i == ultimas.end() ? juce::StringPairArray() : i->second;
}

void ServidorPrueba::redirigirA (const juce::String& base)
{
    std::lock_guard<std::mutex> l (cerrojo);
    baseLejana = base;
}

// A wait of 0 ms takes the delay away. A path that also has a fault from averiar gets the fault at
// once, without the delay.
void ServidorPrueba::demorar (const juce::String& ruta, int ms)
{
    std::lock_guard<std::mutex> l (cerrojo);
    demoras["/" + ruta] = ms;
}

// The fault is stored as a full "/_/" path, so responder can call itself with it and go straight
// to the misbehaving answers.
void ServidorPrueba::averiar (const juce::String& ruta, const juce::String& como)
{
    std::lock_guard<std::mutex> l (cerrojo);

    if (como.isEmpty())
        averias.erase ("/" + ruta);
    else
        averias["/" + ruta] = "/_/" + como;
}

void ServidorPrueba::comprimir (Compresion c)
{
    compresion = c;
}

void ServidorPrueba::darPartes (bool si)
{
    enPartes = si;
}

// Unlike the public methods, this takes the path with its leading slash.
void ServidorPrueba::contarBytes (const juce::String& ruta, juce::int64 n)
{
    std::lock_guard<std::mutex> l (cerrojo);
    bytes[ruta] += n;
}

// send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client that has gone
// into an error, where SIGPIPE would end the whole test program. False means that not everything
// was sent.
bool ServidorPrueba::enviar (int conexion, const void* datos, size_t n)
{
    auto* p = static_cast<const char*> (datos);

    while (n > 0)
    {
        const auto enviados = ::send (conexion, p, n, MSG_NOSIGNAL);

        if (enviados <= 0)
            return false;

        bytesEnLaRed += enviados;
        p += enviados;
        n -= (size_t) enviados;
    }

    return true;
}

bool ServidorPrueba::enviarTexto (int conexion, const juce::String& texto)
{
    return enviar (conexion, texto.toRawUTF8(), texto.getNumBytesAsUTF8());
}

// Sleeps in naps of at most 20 ms so that a stopping server is noticed soon; false means it is
// stopping. The wait can run over by part of a nap: 50 ms takes three naps, about 60 ms.
bool ServidorPrueba::esperar (int ms) const
{
    for (auto fin = juce::Time::getMillisecondCounter() + (juce::uint32) ms; juce::Time::getMillisecondCounter() < fin;)
    {
        if (parar)
            return false;

        juce::Thread::sleep (juce::jmin (ms, 20));
    }

    return ! parar;
}

void ServidorPrueba::aceptar()
{
    while (! parar)
    {
        pollfd p { escucha, POLLIN, 0 };

        // The 50 ms limit brings the loop back to look at parar even when nobody connects; a
        // blocking accept would leave the destructor waiting in its join.
        if (::poll (&p, 1, 50) <= 0)
            continue;

        const auto conexion = ::accept (escucha, nullptr, nullptr);

        if (conexion < 0)
            continue;

        // A finished thread stays in hilos until the destructor joins it, so the list grows with
        // each connection.
        std::lock_guard<std::mutex> l (cerrojo);
        hilos.emplace_back ([this, conexion] { atender (conexion); });
    }
}

void ServidorPrueba::atender (int conexion)
{
    juce::int64 leidos = 0;
    const auto solicitud = leerSolicitud (conexion, leidos);
    bytesEnLaRed += leidos;

    {
        // Recorded before anything is sent, so a client that has its answer finds the request
        // already counted.
        std::lock_guard<std::mutex> l (cerrojo);
        ++cuenta[solicitud.ruta];
        ultimas[solicitud.ruta] = solicitud.cabeceras;
    }

    if (responder (conexion, solicitud.ruta, solicitud))
    {
        ::shutdown (conexion, SHUT_WR);
    }
    else
    {
        // Lingering with a time of 0 makes close drop the connection with a reset, which the
        // client sees as an error and not as the end of the body.
        linger corte { 1, 0 };
        ::setsockopt (conexion, SOL_SOCKET, SO_LINGER, &corte, sizeof (corte));
    }

    ::close (conexion);
}

bool ServidorPrueba::responder (int conexion, const juce::String& ruta, const Solicitud& solicitud)
{
    juce::StringArray partes;
    partes.addTokens (ruta.fromFirstOccurrenceOf ("/_/", false, false), "/", "");
    // The text after the first `desde` parts, taken from the path as it stands: for
    // "/_/lento/50/dir/x.zip", resto (2) is "dir/x.zip". Joining the parts again is limited to the
    // prefix, so a "//" in a destination survives.
    const auto resto = [&] (int desde) { return ruta.fromFirstOccurrenceOf ("/_/" + partes.joinIntoString ("/", 0, desde) + "/", false, false); };

    if (! ruta.startsWith ("/_/"))
    {
        int demora = 0;
        juce::String averia;

        {
            // Both values are copied under the lock, which is released before the wait; otherwise
            // one delayed path would hold up all the other requests. Asking count first keeps
            // operator[] from adding empty entries.
            std::lock_guard<std::mutex> l (cerrojo);
            demora = demoras.count (ruta) > 0 ? demoras[ruta] : 0;
            averia = averias.count (ruta) > 0 ? averias[ruta] : juce::String();
        }

        // This goes one level deep, because a fault starts with "/_/" and skips this branch.
        // solicitud still carries the path that was asked for.
        if (averia.isNotEmpty())
            return responder (conexion, averia, solicitud);

        if (demora > 0 && ! esperar (demora))
            return false;

        // Without its leading slash the path is relative; with it, getChildFile would take it as
        // absolute.
        return enviarArchivo (conexion, ruta, ruta.substring (1), solicitud, {});
    }

    if (partes[0] == "estado")
    {
        const auto archivo = carpeta.getChildFile (resto (2));
        // "/_/estado/503" has two parts and gets the fixed page; a third part names the file whose
        // text is sent.
        const auto cuerpo = partes.size() > 2 ? archivo.loadFileAsString() : juce::String ("<html><body>error</body></html>");
        enviarTexto (conexion, cabeceras (partes[1].getIntValue(), (juce::int64) cuerpo.getNumBytesAsUTF8(), "Content-Type: text/html\r\n") + cuerpo);
    }
    else if (partes[0] == "vacio")
    {
        enviarTexto (conexion, cabeceras (200, 0));
    }
    else if (partes[0] == "corto")
    {
        // The body stops 500 bytes short but the connection closes normally, so only the announced
        // length tells the client that something is missing.
        enviarTexto (conexion, cabeceras (200, 1000) + juce::String::repeatedString ("x", 500));
        esperar (300);
    }
    else if (partes[0] == "comprimido")
    {
        // A gzip body of another coding than the one the client can undo.
        const char cuerpo[] = "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00";
        // The body holds null bytes, so it is sent by its size and not as text; the 1 taken off is
        // the literal's own closing null.
        enviarTexto (conexion, cabeceras (200, (juce::int64) sizeof (cuerpo) - 1, "Content-Encoding: " + partes[1] + "\r\n"));
        enviar (conexion, cuerpo, sizeof (cuerpo) - 1);
    }
    else if (partes[0] == "cortado")
    {
        enviarTexto (conexion, cabeceras (200, 100000) + juce::String::repeatedString ("x", 40000));
        esperar (300);
        return false;
    }
    else if (partes[0] == "redirige")
    {
        enviarTexto (conexion, cabeceras (302, 0, "Location: /" + resto (1) + "\r\n"));
    }
    else if (partes[0] == "lento")
    {
        return enviarArchivo (conexion, ruta, resto (2), solicitud, { partes[1].getIntValue(), 0, -1 });
    }
    else if (partes[0] == "sinlongitud")
    {
        return enviarArchivo (conexion, ruta, resto (1), solicitud, {}, false);
    }
    else if (partes[0] == "limitado")
    {
        return enviarArchivo (conexion, ruta, resto (2), solicitud, { 0, partes[1].getDoubleValue(), -1 });
    }
    else if (partes[0] == "cortes")
    {
        // The path gives the cut before the rate, and ComoEnviar takes them the other way round:
        // "/_/cortes/5000/0/x" becomes no pause, no rate limit and a reset after 5000 bytes.
        return enviarArchivo (conexion, ruta, resto (3), solicitud, { 0, partes[2].getDoubleValue(), partes[1].getLargeIntValue() });
    }
    else if (partes[0] == "como")
    {
        return enviarArchivo (conexion, ruta, resto (1), solicitud, {});
    }
    else if (partes[0] == "cache")
    {
        // After averiar ("x", "cache/viejo"), a request for x gets the file viejo, and the same
        // request with no-cache gets x itself, whose path is still in solicitud.
        const auto fresca = solicitud.cabeceras["cache-control"].contains ("no-cache");
        return enviarArchivo (conexion, ruta, fresca ? solicitud.ruta.substring (1) : resto (1), solicitud, {});
    }
    else if (partes[0] == "detenido")
    {
        enviarTexto (conexion, cabeceras (200, 1000));
        // A day outlasts the test; the wait really ends when the destructor sets parar.
        esperar (24 * 3600 * 1000);
    }
    else if (partes[0] == "mudo")
    {
        esperar (24 * 3600 * 1000);
    }
    else if (partes[0] == "infinito")
    {
        enviarSinFin (conexion, ruta);
    }
    else if (partes[0] == "hacia")
    {
        enviarTexto (conexion, cabeceras (302, 0, "Location: " + resto (1) + "\r\n"));
    }
    else if (partes[0] == "lejos")
    {
        juce::String base;

        {
            std::lock_guard<std::mutex> l (cerrojo);
            base = baseLejana;
        }

        // base must end in a slash, since resto (1) starts without one.
        enviarTexto (conexion, cabeceras (302, 0, "Location: " + base + resto (1) + "\r\n"));
    }
    else
    {
        // Such as the signed document beside a catalog at one of these paths.
        enviarTexto (conexion, cabeceras (404, 9) + "not found");
    }

    return true;
}

void ServidorPrueba::enviarSinFin (int conexion, const juce::String& ruta)
{
    if (! enviarTexto (conexion, "HTTP/1.1 200 Estado\r\nConnection: close\r\n\r\n"))
        return;

    juce::HeapBlock<char> bloque (256 * 1024, true);

    // Ends when the client leaves or the server stops. A block is counted once it has been sent
    // whole, so the count can fall short of what crossed the connection.
    while (! parar && enviar (conexion, bloque.get(), 256 * 1024))
        contarBytes (ruta, 256 * 1024);
}

namespace
{
    // The tests' secret key, which a test build makes as it builds; empty without one.
    const juce::MemoryBlock& clavePrueba()
    {
        // Read once, at the first signature; the language makes threads that arrive together wait
        // for that first reading.
        static const juce::MemoryBlock clave = []
        {
            juce::MemoryBlock leida;
            gestor::firma::leerClave (clavesDePrueba().getChildFile ("secreta"), gestor::firma::bytesClaveSecreta, leida);
            return leida;
        }();

        return clave;
    }

    // A file's tag and date, from its size and time of change, as nginx makes them.
    struct Version
    {
        juce::String etiqueta, modificado;
        // Kept beside the text because If-Modified-Since is compared as a number of whole seconds.
        juce::int64 segundos = 0;
    };

    // The tag counts the time to the nanosecond, where nginx counts seconds: a test rewrites a file
    // to the same size within a second, which the maker's publications never do.
    Version versionDe (const juce::File& f, const juce::String& prefijo = {})
    {
        struct stat st {};
        ::stat (f.getFullPathName().toRawUTF8(), &st);
        const auto ns = (juce::int64) st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec;
        // The quotes belong to the tag. A file of 1000 bytes gets "3e8-" and its time in
        // hexadecimal; prefijo sets a signature's tag apart from that of the file it signs.
        return { "\"" + prefijo + juce::String::toHexString (f.getSize()) + "-" + juce::String::toHexString (ns) + "\"",
                 fechaHttp (st.st_mtim.tv_sec), st.st_mtim.tv_sec };
    }
}

// A file on disk comes first, so a test's own "X.firma" wins over a generated one. Otherwise the
// signature is made at each request from the current bytes of X, and so follows every rewrite of
// it.
bool ServidorPrueba::abrirCuerpo (const juce::String& relativa, juce::MemoryBlock& datos, juce::String& etiqueta, juce::String& modificado,
                                  juce::int64& segundos) const
{
    const auto archivo = carpeta.getChildFile (relativa);

    // The folder itself counts as missing too, so a request for "/" gets a 404.
    if (! archivo.isAChildOf (carpeta))
        return false;

    if (archivo.existsAsFile())
    {
        const auto v = versionDe (archivo);
        etiqueta = v.etiqueta;
        modificado = v.modificado;
        segundos = v.segundos;
        return archivo.loadFileAsData (datos);
    }

    const auto firmado = archivo.withFileExtension ({});

    if (! archivo.hasFileExtension ("firma") || clavePrueba().isEmpty() || ! firmado.existsAsFile() || ! firmado.loadFileAsData (datos))
        return false;

    const auto v = versionDe (firmado, "f");
    etiqueta = v.etiqueta;
    modificado = v.modificado;
    segundos = v.segundos;
    // Until here datos holds the signed file's bytes; the signature has to be computed before it
    // replaces them.
    const auto linea = gestor::firma::firmar (datos, clavePrueba()) + "\n";
    datos.replaceAll (linea.toRawUTF8(), linea.getNumBytesAsUTF8());
    return true;
}

// The checks run in the order that settles the status: missing file, unchanged copy, part out of
// range, then the body. In the sending loop, false is kept for the planned cut; a client that
// leaves early is not an error here.
bool ServidorPrueba::enviarArchivo (int conexion, const juce::String& ruta, const juce::String& relativa, const Solicitud& solicitud,
                                    const ComoEnviar& ritmo, bool anunciar)
{
    juce::MemoryBlock datos;
    juce::String etiqueta, modificado;
    juce::int64 segundos = 0;

    if (! abrirCuerpo (relativa, datos, etiqueta, modificado, segundos))
        return enviarTexto (conexion, cabeceras (404, 9) + "not found");

    const auto& pedidas = solicitud.cabeceras;
    const auto tamano = (juce::int64) datos.getSize();

    // Unchanged since the copy the client names: its tag, or else its date.
    const auto siNo = pedidas["if-none-match"];

    // The date counts only when no tag was sent. The "W/" form matches as well, since that is the
    // tag a compressed answer gave out. A date that cannot be read becomes 0, older than the file,
    // which is then sent.
    if (siNo.isNotEmpty() ? (siNo == etiqueta || siNo == "W/" + etiqueta || siNo == "*")
                          : (pedidas.containsKey ("if-modified-since") && leerFechaHttp (pedidas["if-modified-since"]) >= segundos))
        return enviarTexto (conexion, cabeceras (304, -1, "ETag: " + etiqueta + "\r\nLast-Modified: " + modificado + "\r\n"));

    // A part, when the client's copy is still this file's.
    const auto rango = pedidas["range"];
    const auto siIgual = pedidas["if-range"];
    // Both ends are inclusive. An empty file has hasta at -1, which makes a length of 0.
    juce::int64 desde = 0, hasta = tamano - 1;
    // Several ranges at once, or an If-Range that names another version, get the whole file with a
    // 200, so a client cannot join pieces of two versions.
    const auto parte = enPartes && rango.startsWith ("bytes=") && ! rango.containsChar (',') && (siIgual.isEmpty() || siIgual == etiqueta || siIgual == modificado);

    if (parte)
    {
        // For a file of 1000 bytes, "100-199" gives 100 to 199, and "100-" leaves hasta at 999. An
        // end past the file is brought back to its last byte.
        const auto pedido = rango.substring (6);
        desde = pedido.upToFirstOccurrenceOf ("-", false, false).getLargeIntValue();

        if (const auto fin = pedido.fromFirstOccurrenceOf ("-", false, false); fin.isNotEmpty())
            hasta = juce::jmin (hasta, fin.getLargeIntValue());

        if (desde >= tamano)
            return enviarTexto (conexion, cabeceras (416, 0, "Content-Range: bytes */" + juce::String (tamano) + "\r\n"));
    }

    // Compressed as asked, or always, but never a part; a compressed body's tag is weak, as nginx makes it.
    const auto comprime = ! parte && (compresion == Compresion::siempre
                                      || (compresion == Compresion::siSePide && pedidas["accept-encoding"].contains ("gzip")));
    auto extra = "ETag: " + (comprime ? "W/" + etiqueta : etiqueta) + "\r\nLast-Modified: " + modificado + "\r\n";

    if (enPartes)
        extra << "Accept-Ranges: bytes\r\n";

    if (comprime)
    {
        // From here the positions refer to the compressed bytes, so both ends are set again and
        // the announced length is that of the gzip body.
        datos = enGzip (datos);
        extra << "Content-Encoding: gzip\r\n";
        desde = 0;
        hasta = (juce::int64) datos.getSize() - 1;
    }

    if (parte)
        extra << "Content-Range: bytes " << desde << "-" << hasta << "/" << tamano << "\r\n";

    const auto longitud = hasta - desde + 1;

    if (! enviarTexto (conexion, cabeceras (parte ? 206 : 200, anunciar ? longitud : -1, extra)))
        return true;

    // Each block leaves when the bytes sent so far are due, at the given rate; a connection that is
    // cut after so many bytes is reset.
    const auto bloque = ritmo.pausaMs > 0 ? (juce::int64) 1024 : (juce::int64) 64 * 1024;
    const auto inicio = std::chrono::steady_clock::now();
    juce::int64 enviados = 0;

    while (enviados < longitud && ! parar)
    {
        // With a cut at 100,000 bytes, the blocks are 65,536 and 34,464, and the next n is 0,
        // which triggers the reset. A cut at or beyond the length never comes, because the loop
        // ends first.
        auto n = juce::jmin (bloque, longitud - enviados);

        if (ritmo.corteTras >= 0)
            n = juce::jmin (n, ritmo.corteTras - enviados);

        // The client has a moment to read what came before the connection is reset.
        if (n <= 0)
        {
            esperar (300);
            return false;
        }

        // Each moment is reckoned from inicio, so small delays do not add up. At 32,768 bytes a
        // second the first block of 65,536 leaves at once and the second after 2 seconds.
        if (ritmo.bytesPorSegundo > 0)
            std::this_thread::sleep_until (inicio + std::chrono::duration<double> ((double) enviados / ritmo.bytesPorSegundo));

        if (! enviar (conexion, static_cast<const char*> (datos.getData()) + desde + enviados, (size_t) n))
            return true;

        enviados += n;
        contarBytes (ruta, n);

        if (ritmo.pausaMs > 0 && ! esperar (ritmo.pausaMs))
            return true;
    }

    return true;
}
