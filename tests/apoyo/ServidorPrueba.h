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
// a folder and, under "/_/", answers that misbehave on purpose:
//   /_/estado/N           status N with a short HTML body
//   /_/estado/N/RUTA      status N with the text of the file RUTA as its body
//   /_/vacio              200 with an empty body
//   /_/comprimido         200 with a gzip body that the client did not ask for (Content-Encoding)
//   /_/corto              announces 1000 bytes, sends 500 and closes
//   /_/cortado            announces 100000 bytes, sends 40000 and resets the connection
//                         (both wait a moment before the end, so the client is reading the body)
//   /_/redirige/RUTA      302 to /RUTA
//   /_/lento/MS/RUTA      the file RUTA in 1024-byte blocks, MS milliseconds apart
//   /_/limitado/B/RUTA    the file RUTA at B bytes a second, as a network of that speed would
//   /_/detenido           headers announcing 1000 bytes, then nothing until the server stops
//   /_/mudo               reads the request and never answers, until the server stops
//   /_/infinito           200 without a length and a body that never ends
//   /_/sinlongitud/RUTA   the file RUTA without a length, ended by closing the connection
//   /_/lejos/RUTA         302 to the same RUTA on another server (see redirigirA)
//   /_/hacia/DESTINO      302 to DESTINO as it is written, whatever its scheme; set it with averiar,
//                         which takes it unescaped, such as "hacia/file://localhost/etc/passwd"
// A missing file "X.firma" beside a file X is answered with the signature of X's bytes by the tests'
// key (claves-prueba/secreta of the build), as the maker's tool would write it; a test that wants
// no signature, or another one, says so with averiar or with a file of its own.
// Every request is counted by its path, with the bytes of body sent for it.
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

    // The address that /_/lejos/ sends its requests to, such as another server's "https://host:port/".
    void redirigirA (const juce::String& base);

    // Answers the file at this path only after a wait.
    void demorar (const juce::String& ruta, int ms);

    // Answers this path as the misbehaving path "/_/" + como does, such as "cortado", "infinito" or
    // "lento/50/RUTA"; an empty como puts it right again.
    void averiar (const juce::String& ruta, const juce::String& como);

private:
    void aceptar();
    void atender (int conexion);
    bool responder (int conexion, const juce::String& ruta);  // false: reset the connection
    std::unique_ptr<juce::InputStream> abrirCuerpo (const juce::String& relativa) const;
    std::unique_ptr<juce::InputStream> empezarCuerpo (int conexion, const juce::String& relativa,
                                                      bool anunciar = true) const;  // null: 404 sent, or no client
    void enviarArchivo (int conexion, const juce::String& ruta, const juce::String& relativa, int pausaMs, bool anunciar = true);
    void enviarSinFin (int conexion, const juce::String& ruta);
    void enviarLimitado (int conexion, const juce::String& ruta, const juce::String& relativa, double bytesPorSegundo);
    void contarBytes (const juce::String& ruta, juce::int64 n);
    bool esperar (int ms) const;

    juce::File carpeta;
    int escucha = -1;
    int numeroPuerto = 0;
    std::atomic<bool> parar { false };
    mutable std::mutex cerrojo;
    std::map<juce::String, int> cuenta;
    std::map<juce::String, juce::int64> bytes;
    juce::String baseLejana;
    std::map<juce::String, int> demoras;
    std::map<juce::String, juce::String> averias;
    std::vector<std::thread> hilos;
    std::thread aceptador;

    JUCE_DECLARE_NON_COPYABLE (ServidorPrueba)
};
