#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

// A port of 127.0.0.1 that refuses every connection for as long as the object lives: bound, so no
// other server can take it, but not listening.
class PuertoCerrado
{
public:
    PuertoCerrado();
    ~PuertoCerrado();
    juce::String direccion (const juce::String& ruta) const;

private:
    int numeroPuerto = 0;
    int enchufe = -1;

    JUCE_DECLARE_NON_COPYABLE (PuertoCerrado)
};

// A small HTTP server on 127.0.0.1 and a free port, for tests and benchmarks. It serves the files of
// a folder as nginx does: each with an ETag and a Last-Modified made from its size and time,
// answering If-None-Match and If-Modified-Since with 304, a Range of bytes with 206 (unless If-Range
// names another version of the file, or darPartes (false) said it does not give parts) and, when
// comprimir says so, whole bodies in gzip. Under "/_/" it answers that misbehave on purpose:
//   /_/estado/N           status N with a short HTML body
//   /_/estado/N/RUTA      status N with the text of the file RUTA as its body
//   /_/vacio              200 with an empty body
//   /_/comprimido/CODING  200 with a body in a coding the client may not know (Content-Encoding)
//   /_/corto              announces 1000 bytes, sends 500 and closes
//   /_/cortado            announces 100000 bytes, sends 40000 and resets the connection
//                         (both wait a moment before the end, so the client is reading the body)
//   /_/redirige/RUTA      302 to /RUTA
//   /_/como/RUTA          the file RUTA, as its own path would answer it
//   /_/cache/RUTA         the file RUTA, as an edge of a cache still holding an older copy answers
//                         for the path asked (set it with averiar), unless the request asks past the
//                         caches (Cache-Control: no-cache): then the path's own file
//   /_/lento/MS/RUTA      the file RUTA in 1024-byte blocks, MS milliseconds apart
//   /_/limitado/B/RUTA    the file RUTA at B bytes a second, as a network of that speed would
//   /_/cortes/N/B/RUTA    the same (B 0: as fast as it goes), the connection reset after N bytes of
//                         its body, as a link that drops
//   /_/detenido           headers announcing 1000 bytes, then nothing until the server stops
//   /_/mudo               reads the request and never answers, until the server stops
//   /_/infinito           200 without a length and a body that never ends
//   /_/sinlongitud/RUTA   the file RUTA without a length, ended by closing the connection
//   /_/lejos/RUTA         302 to the same RUTA on another server (see redirigirA)
//   /_/hacia/DESTINO      302 to DESTINO as it is written, whatever its scheme; set it with averiar,
//                         which takes it unescaped, such as "hacia/file://localhost/etc/passwd"
// and 404 to any other path under "/_/".
// A missing file "X.firma" beside a file X is answered with the signature of X's bytes by the tests'
// key (claves-prueba/secreta of the build), as the maker's tool would write it; a test that wants
// no signature, or another one, says so with averiar or with a file of its own.
// Every request is counted by its path, with the bytes of body sent for it and its header lines;
// trafico counts every byte that crossed the connections, both ways.
class ServidorPrueba
{
public:
    // puerto 0: any free port; a fixed port is waited for while a test of another program holds it.
    explicit ServidorPrueba (const juce::File& carpeta, int puerto = 0);
    ~ServidorPrueba();

    int puerto() const { return numeroPuerto; }
    juce::String direccion (const juce::String& ruta) const;
    int peticiones (const juce::String& ruta) const;
    int totalPeticiones() const;
    juce::int64 bytesEnviados (const juce::String& ruta) const;
    juce::int64 trafico() const;

    // The header lines of the last request for this path, by their names in lower case.
    juce::StringPairArray ultimaSolicitud (const juce::String& ruta) const;

    // The address that /_/lejos/ sends its requests to, such as another server's "https://host:port/".
    void redirigirA (const juce::String& base);

    // Answers the file at this path only after a wait.
    void demorar (const juce::String& ruta, int ms);

    // Answers this path as the misbehaving path "/_/" + como does, such as "cortado", "infinito" or
    // "lento/50/RUTA"; an empty como puts it right again.
    void averiar (const juce::String& ruta, const juce::String& como);

    // When files go in gzip: never (the default, as nginx's), when the request accepts it, or
    // whatever it accepts (nginx's gzip_static always).
    enum class Compresion { nunca, siSePide, siempre };
    void comprimir (Compresion c);

    // Whether files are given in parts (the default) or only whole.
    void darPartes (bool si);

    struct Solicitud
    {
        juce::String ruta;
        juce::StringPairArray cabeceras;
    };

private:
    // How a file's body goes out: blocks of 1 KiB pausaMs apart, at bytesPorSegundo, and the
    // connection reset after corteTras bytes; 0 or -1 for none of these.
    struct ComoEnviar
    {
        int pausaMs = 0;
        double bytesPorSegundo = 0;
        juce::int64 corteTras = -1;
    };

    void aceptar();
    void atender (int conexion);
    bool responder (int conexion, const juce::String& ruta, const Solicitud& solicitud);  // false: reset the connection
    bool abrirCuerpo (const juce::String& relativa, juce::MemoryBlock& datos, juce::String& etiqueta, juce::String& modificado,
                      juce::int64& segundos) const;
    bool enviarArchivo (int conexion, const juce::String& ruta, const juce::String& relativa, const Solicitud& solicitud,
                        const ComoEnviar& como, bool anunciar = true);
    void enviarSinFin (int conexion, const juce::String& ruta);
    bool enviar (int conexion, const void* datos, size_t n);
    bool enviarTexto (int conexion, const juce::String& texto);
    void contarBytes (const juce::String& ruta, juce::int64 n);
    bool esperar (int ms) const;

    juce::File carpeta;
    int escucha = -1;
    int numeroPuerto = 0;
    std::atomic<bool> parar { false };
    std::atomic<Compresion> compresion { Compresion::nunca };
    std::atomic<bool> enPartes { true };
    std::atomic<juce::int64> bytesEnLaRed { 0 };
    mutable std::mutex cerrojo;
    std::map<juce::String, int> cuenta;
    std::map<juce::String, juce::int64> bytes;
    std::map<juce::String, juce::StringPairArray> ultimas;
    juce::String baseLejana;
    std::map<juce::String, int> demoras;
    std::map<juce::String, juce::String> averias;
    std::vector<std::thread> hilos;
    std::thread aceptador;

    JUCE_DECLARE_NON_COPYABLE (ServidorPrueba)
};
