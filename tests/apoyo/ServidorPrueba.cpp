#include "ServidorPrueba.h"
#include "Firmas.h"
#include <confianza/Firma.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
    bool enviar (int conexion, const void* datos, size_t n)
    {
        auto* p = static_cast<const char*> (datos);

        while (n > 0)
        {
            const auto enviados = ::send (conexion, p, n, MSG_NOSIGNAL);

            if (enviados <= 0)
                return false;

            p += enviados;
            n -= (size_t) enviados;
        }

        return true;
    }

    bool enviarTexto (int conexion, const juce::String& texto)
    {
        return enviar (conexion, texto.toRawUTF8(), texto.getNumBytesAsUTF8());
    }

    juce::String cabeceras (int estado, juce::int64 longitud, const juce::String& extra = {})
    {
        return "HTTP/1.1 " + juce::String (estado) + " Estado\r\n"
             + (longitud >= 0 ? "Content-Length: " + juce::String (longitud) + "\r\n" : juce::String())
             + "Connection: close\r\n" + extra + "\r\n";
    }

    juce::String leerPeticion (int conexion)
    {
        juce::MemoryBlock datos;
        char bloque[1024];

        while (! datos.toString().contains ("\r\n\r\n") && datos.getSize() < 16384)
        {
            const auto n = ::recv (conexion, bloque, sizeof (bloque), 0);

            if (n <= 0)
                break;

            datos.append (bloque, (size_t) n);
        }

        return datos.toString().upToFirstOccurrenceOf ("\r\n", false, false)
                               .fromFirstOccurrenceOf (" ", false, false)
                               .upToFirstOccurrenceOf (" ", false, false)
                               .upToFirstOccurrenceOf ("?", false, false);
    }
}

namespace
{
    // A socket bound to a port of 127.0.0.1, a free one when puerto is 0, and listening when
    // escuchar; the port is given back. -1 when the port is taken.
    int enlazarLocal (int& puerto, bool escuchar)
    {
        const auto s = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int si = 1;
        ::setsockopt (s, SOL_SOCKET, SO_REUSEADDR, &si, sizeof (si));
        sockaddr_in direccion {};
        direccion.sin_family = AF_INET;
        direccion.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        direccion.sin_port = htons ((uint16_t) puerto);
        socklen_t largo = sizeof (direccion);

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

        while (puerto != 0 && juce::Time::getMillisecondCounter() < fin)
        {
            const auto s = enlazarLocal (puerto, true);

            if (s >= 0)
                return s;

            juce::Thread::sleep (50);
        }

        return enlazarOFallar (puerto, true);
    }
}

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
    escucha = escucharLocal (numeroPuerto);
    aceptador = std::thread ([this] { aceptar(); });
}

ServidorPrueba::~ServidorPrueba()
{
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

juce::int64 ServidorPrueba::bytesEnviados (const juce::String& ruta) const
{
    std::lock_guard<std::mutex> l (cerrojo);
    auto i = bytes.find ("/" + ruta);
    return i == bytes.end() ? 0 : i->second;
}

void ServidorPrueba::redirigirA (const juce::String& base)
{
    std::lock_guard<std::mutex> l (cerrojo);
    baseLejana = base;
}

void ServidorPrueba::demorar (const juce::String& ruta, int ms)
{
    std::lock_guard<std::mutex> l (cerrojo);
    demoras["/" + ruta] = ms;
}

void ServidorPrueba::averiar (const juce::String& ruta, const juce::String& como)
{
    std::lock_guard<std::mutex> l (cerrojo);

    if (como.isEmpty())
        averias.erase ("/" + ruta);
    else
        averias["/" + ruta] = "/_/" + como;
}

void ServidorPrueba::contarBytes (const juce::String& ruta, juce::int64 n)
{
    std::lock_guard<std::mutex> l (cerrojo);
    bytes[ruta] += n;
}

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

        if (::poll (&p, 1, 50) <= 0)
            continue;

        const auto conexion = ::accept (escucha, nullptr, nullptr);

        if (conexion < 0)
            continue;

        std::lock_guard<std::mutex> l (cerrojo);
        hilos.emplace_back ([this, conexion] { atender (conexion); });
    }
}

void ServidorPrueba::atender (int conexion)
{
    const auto ruta = juce::URL::removeEscapeChars (leerPeticion (conexion));

    {
        std::lock_guard<std::mutex> l (cerrojo);
        ++cuenta[ruta];
    }

    if (responder (conexion, ruta))
        ::shutdown (conexion, SHUT_WR);

    ::close (conexion);
}

bool ServidorPrueba::responder (int conexion, const juce::String& ruta)
{
    juce::StringArray partes;
    partes.addTokens (ruta.fromFirstOccurrenceOf ("/_/", false, false), "/", "");

    if (! ruta.startsWith ("/_/"))
    {
        int demora = 0;
        juce::String averia;

        {
            std::lock_guard<std::mutex> l (cerrojo);
            demora = demoras.count (ruta) > 0 ? demoras[ruta] : 0;
            averia = averias.count (ruta) > 0 ? averias[ruta] : juce::String();
        }

        if (averia.isNotEmpty())
            return responder (conexion, averia);

        if (demora > 0 && ! esperar (demora))
            return false;

        enviarArchivo (conexion, ruta, ruta.substring (1), 0);
    }
    else if (partes[0] == "estado")
    {
        const auto archivo = carpeta.getChildFile (ruta.fromFirstOccurrenceOf ("/_/estado/" + partes[1] + "/", false, false));
        const auto cuerpo = partes.size() > 2 ? archivo.loadFileAsString() : juce::String ("<html><body>error</body></html>");
        enviarTexto (conexion, cabeceras (partes[1].getIntValue(), cuerpo.length()) + cuerpo);
    }
    else if (partes[0] == "vacio")
    {
        enviarTexto (conexion, cabeceras (200, 0));
    }
    else if (partes[0] == "corto")
    {
        enviarTexto (conexion, cabeceras (200, 1000) + juce::String::repeatedString ("x", 500));
        esperar (300);
    }
    else if (partes[0] == "comprimido")
    {
        // gzip's header and an empty deflate stream, as a server that compresses unasked would send.
        const char gzip[] = "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00";
        enviarTexto (conexion, cabeceras (200, (juce::int64) sizeof (gzip) - 1, "Content-Encoding: gzip\r\n"));
        enviar (conexion, gzip, sizeof (gzip) - 1);
    }
    else if (partes[0] == "cortado")
    {
        enviarTexto (conexion, cabeceras (200, 100000) + juce::String::repeatedString ("x", 40000));
        esperar (300);
        linger corte { 1, 0 };
        ::setsockopt (conexion, SOL_SOCKET, SO_LINGER, &corte, sizeof (corte));
        return false;
    }
    else if (partes[0] == "redirige")
    {
        enviarTexto (conexion, cabeceras (302, 0, "Location: /" + ruta.fromFirstOccurrenceOf ("/_/redirige/", false, false) + "\r\n"));
    }
    else if (partes[0] == "lento")
    {
        enviarArchivo (conexion, ruta, ruta.fromFirstOccurrenceOf ("/_/lento/" + partes[1] + "/", false, false), partes[1].getIntValue());
    }
    else if (partes[0] == "sinlongitud")
    {
        enviarArchivo (conexion, ruta, ruta.fromFirstOccurrenceOf ("/_/sinlongitud/", false, false), 0, false);
    }
    else if (partes[0] == "limitado")
    {
        enviarLimitado (conexion, ruta, ruta.fromFirstOccurrenceOf ("/_/limitado/" + partes[1] + "/", false, false), partes[1].getDoubleValue());
    }
    else if (partes[0] == "detenido")
    {
        enviarTexto (conexion, cabeceras (200, 1000));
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
        enviarTexto (conexion, cabeceras (302, 0, "Location: " + ruta.fromFirstOccurrenceOf ("/_/hacia/", false, false) + "\r\n"));
    }
    else if (partes[0] == "lejos")
    {
        juce::String base;

        {
            std::lock_guard<std::mutex> l (cerrojo);
            base = baseLejana;
        }

        enviarTexto (conexion, cabeceras (302, 0, "Location: " + base + ruta.fromFirstOccurrenceOf ("/_/lejos/", false, false) + "\r\n"));
    }

    return true;
}

void ServidorPrueba::enviarSinFin (int conexion, const juce::String& ruta)
{
    if (! enviarTexto (conexion, "HTTP/1.1 200 Estado\r\nConnection: close\r\n\r\n"))
        return;

    juce::HeapBlock<char> bloque (256 * 1024, true);

    while (! parar && enviar (conexion, bloque.get(), 256 * 1024))
        contarBytes (ruta, 256 * 1024);
}

void ServidorPrueba::enviarLimitado (int conexion, const juce::String& ruta, const juce::String& relativa, double bytesPorSegundo)
{
    auto entrada = empezarCuerpo (conexion, relativa);

    if (entrada == nullptr)
        return;

    // Each block leaves when the bytes sent so far are due.
    constexpr int tamano = 64 * 1024;
    juce::HeapBlock<char> bloque (tamano);
    const auto inicio = std::chrono::steady_clock::now();
    double enviados = 0;

    for (int n; ! parar && (n = entrada->read (bloque.get(), tamano)) > 0;)
    {
        std::this_thread::sleep_until (inicio + std::chrono::duration<double> (enviados / bytesPorSegundo));

        if (! enviar (conexion, bloque.get(), (size_t) n))
            return;

        enviados += n;
        contarBytes (ruta, n);
    }
}

namespace
{
    // The tests' secret key, which a test build makes as it builds; empty without one.
    const juce::MemoryBlock& clavePrueba()
    {
        static const juce::MemoryBlock clave = []
        {
            juce::MemoryBlock leida;
            gestor::firma::leerClave (clavesDePrueba().getChildFile ("secreta"), gestor::firma::bytesClaveSecreta, leida);
            return leida;
        }();

        return clave;
    }
}

std::unique_ptr<juce::InputStream> ServidorPrueba::abrirCuerpo (const juce::String& relativa) const
{
    const auto archivo = carpeta.getChildFile (relativa);

    if (! archivo.isAChildOf (carpeta))
        return {};

    if (archivo.existsAsFile())
        return std::make_unique<juce::FileInputStream> (archivo);

    const auto firmado = archivo.withFileExtension ({});
    juce::MemoryBlock datos;

    if (! archivo.hasFileExtension ("firma") || clavePrueba().isEmpty() || ! firmado.existsAsFile() || ! firmado.loadFileAsData (datos))
        return {};

    const auto linea = gestor::firma::firmar (datos, clavePrueba()) + "\n";
    return std::make_unique<juce::MemoryInputStream> (linea.toRawUTF8(), linea.getNumBytesAsUTF8(), true);
}

std::unique_ptr<juce::InputStream> ServidorPrueba::empezarCuerpo (int conexion, const juce::String& relativa, bool anunciar) const
{
    auto entrada = abrirCuerpo (relativa);

    if (entrada == nullptr)
    {
        enviarTexto (conexion, cabeceras (404, 9) + "not found");
        return {};
    }

    if (! enviarTexto (conexion, cabeceras (200, anunciar ? entrada->getTotalLength() : -1)))
        return {};

    return entrada;
}

void ServidorPrueba::enviarArchivo (int conexion, const juce::String& ruta, const juce::String& relativa, int pausaMs, bool anunciar)
{
    auto entrada = empezarCuerpo (conexion, relativa, anunciar);

    if (entrada == nullptr)
        return;

    juce::HeapBlock<char> bloque (256 * 1024);
    const auto tamano = pausaMs > 0 ? 1024 : 256 * 1024;

    for (int n; (n = entrada->read (bloque.get(), tamano)) > 0;)
    {
        if (! enviar (conexion, bloque.get(), (size_t) n) || (pausaMs > 0 && ! esperar (pausaMs)))
            return;

        contarBytes (ruta, n);
    }
}
