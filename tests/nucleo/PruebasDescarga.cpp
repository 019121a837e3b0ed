/*
 * Downloads with gestor::descargar from a local test server and from file URLs, then checks the
 * message, the bytes on disk and the time taken. The fixture fills the served folder with a large
 * random file and a short text, and nuevoDestino hands out target files in a second folder. Tests
 * pass a URL, a target and usually the shared Corte, then compare the result with what the target
 * holds. Disk-full cases run in a child process under a file-size limit. The tests on time-outs
 * and pace compare elapsed milliseconds, so they need real seconds to run.
 */
#include <AlAzar.h>
#include <ConLimite.h>
#include <Hogar.h>
#include <Plazos.h>
#include <ServidorPrueba.h>
#include <red/Descarga.h>
#include <red/Red.h>
#include <gtest/gtest.h>
#include <future>

class Descarga : public ::testing::Test
{
protected:
    Descarga()
    {
        // The size, 5,243,003 bytes, is 80 blocks of 65,536 plus 123, so a copy that lost or
        // padded a partial last block would not match.
        grande = bytesAlAzar (5 * 1024 * 1024 + 123, 1);
        EXPECT_TRUE (sitio.carpeta.getChildFile ("grande.bin").replaceWithData (grande.getData(), grande.getSize()));
        EXPECT_TRUE (sitio.carpeta.getChildFile ("poco.txt").replaceWithText ("hola"));
    }

    // Returns a free name in salida. With an empty viejo no file is created, so a second call made
    // before anything is written returns the same name; with text, the file exists from here on
    // and the next call moves to another name.
    juce::File nuevoDestino (const juce::String& viejo = {})
    {
        auto f = salida.carpeta.getNonexistentChildFile ("destino", ".bin");

        if (viejo.isNotEmpty())
        {
            EXPECT_TRUE (f.replaceWithText (viejo));
        }

        return f;
    }

    CarpetaTemporal sitio, salida;
    // Declared after sitio because its initializer reads sitio.carpeta and members are built in
    // declaration order. Destruction runs the other way, so the server goes before the folder it
    // serves.
    ServidorPrueba servidor { sitio.carpeta };
    juce::MemoryBlock grande;
    // A download given this after cortar() ends as cancelado, so a test that cuts it has to make
    // that its last download. Each test gets a new fixture and with it an uncut one.
    gestor::Corte corte;
};

TEST_F (Descarga, CopiaUnArchivoGrandeByteAByte)
{
    // The plain path and the _/redirige/ route must both end in the same bytes.
    for (auto ruta : { "grande.bin", "_/redirige/grande.bin" })
    {
        SCOPED_TRACE (ruta);
        // Starting from an existing file makes the comparison below fail if the download is
        // appended to the old text instead of replacing it.
        const auto destino = nuevoDestino ("contenido viejo que debe desaparecer");
        const auto r = gestor::descargar ({ juce::URL (servidor.direccion (ruta)), destino }, corte);

        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
        juce::MemoryBlock leido;
        ASSERT_TRUE (destino.loadFileAsData (leido));
        EXPECT_TRUE (leido == grande);
    }
}

TEST_F (Descarga, CopiaUnArchivoLocalPorSuUrl)
{
    const auto destino = nuevoDestino();
    // A juce::URL made from a File is a file URL, so descargar is used here without a request to
    // the server.
    const auto r = gestor::descargar ({ juce::URL (sitio.carpeta.getChildFile ("grande.bin")), destino }, corte);

    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (destino.getSize(), (juce::int64) grande.getSize());
}

TEST_F (Descarga, CadaFalloDaSuMensajeYDejaElDestinoComoCorresponde)
{
    // What the old file, which holds "viejo", must look like afterwards: still that text, there
    // but with 0 bytes, or holding some of the new data. It depends on how far the download got
    // before it failed.
    enum class Destino { intacto, vacio, parcial };
    struct Caso { juce::String direccion; juce::String mensaje; Destino destino; };

    // Kept as text because Caso stores its address as a string; the loop below turns it back into
    // a URL.
    const auto noHay = juce::URL (sitio.carpeta.getChildFile ("no-existe.bin")).toString (false);
    PuertoCerrado cerrado;
    const auto sinServidor = cerrado.direccion ("poco.txt");
    // A refused connection is reported by host and port alone, so the path poco.txt must not
    // appear in the message.
    const auto anfitrionCerrado = juce::URL (sinServidor).getDomain() + ":" + juce::String (juce::URL (sinServidor).getPort());

    // 204 and 206 lie in the 2xx range and still count as failures that leave the target alone, so
    // accepting any status below 300 would break these rows. Messages with accents go through
    // fromUTF8 because a plain literal given to juce::String is expected to be ASCII.
    const std::vector<Caso> casos {
        { servidor.direccion ("falta.bin"), "HTTP 404: " + servidor.direccion ("falta.bin"), Destino::intacto },
        { servidor.direccion ("_/estado/404"), "HTTP 404: " + servidor.direccion ("_/estado/404"), Destino::intacto },
        { servidor.direccion ("_/estado/500"), "HTTP 500: " + servidor.direccion ("_/estado/500"), Destino::intacto },
        { servidor.direccion ("_/estado/204"), "HTTP 204: " + servidor.direccion ("_/estado/204"), Destino::intacto },
        { servidor.direccion ("_/estado/206"), "HTTP 206: " + servidor.direccion ("_/estado/206"), Destino::intacto },
        { sinServidor, juce::String::fromUTF8 ("Conexión rechazada: ") + anfitrionCerrado, Destino::intacto },
        { noHay, "No se puede leer " + sitio.carpeta.getChildFile ("no-existe.bin").getFullPathName(), Destino::intacto },
        { servidor.direccion ("_/vacio"), juce::String::fromUTF8 ("Descarga vacía: ") + servidor.direccion ("_/vacio"), Destino::vacio },
        { servidor.direccion ("_/corto"), "Descarga incompleta: " + servidor.direccion ("_/corto"), Destino::parcial },
        { servidor.direccion ("_/cortado"), "Descarga incompleta: " + servidor.direccion ("_/cortado"), Destino::parcial },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.direccion);
        const auto destino = nuevoDestino ("viejo");
        const auto r = gestor::descargar ({ juce::URL (caso.direccion), destino }, corte);

        EXPECT_EQ (r.getErrorMessage(), caso.mensaje);

        switch (caso.destino)
        {
            case Destino::intacto: EXPECT_EQ (destino.loadFileAsString(), "viejo"); break;
            case Destino::vacio:   EXPECT_TRUE (destino.existsAsFile()); EXPECT_EQ (destino.getSize(), 0); break;
            // "viejo" has five letters: a size above 0 shows that something arrived, and a
            // different start shows that it was written over the old text, not after it.
            case Destino::parcial: EXPECT_GT (destino.getSize(), 0); EXPECT_NE (destino.loadFileAsString().substring (0, 5), "viejo"); break;
        }
    }
}

TEST_F (Descarga, UnaCarpetaQueNoExisteNoSePuedeEscribir)
{
    // The folder "no" does not exist, and the download must fail without creating it or the file.
    const auto destino = salida.carpeta.getChildFile ("no/existe.bin");
    const auto r = gestor::descargar ({ juce::URL (servidor.direccion ("poco.txt")), destino }, corte);

    EXPECT_EQ (r.getErrorMessage(), "No se puede escribir " + destino.getFullPathName());
    EXPECT_FALSE (destino.exists());
}

TEST_F (Descarga, CortadaAntesDeEmpezarNoPideNadaNiTocaElDestino)
{
    const auto destino = nuevoDestino ("viejo");
    corte.cortar();
    const auto r = gestor::descargar ({ juce::URL (servidor.direccion ("grande.bin")), destino }, corte);

    EXPECT_TRUE (r.es (gestor::Resultado::Tipo::cancelado));
    EXPECT_EQ (r.getErrorMessage(), "cancelado");
    // The server belongs to this test's fixture, so a count of zero means the stop was looked at
    // before any request went out.
    EXPECT_EQ (servidor.totalPeticiones(), 0);
    EXPECT_EQ (destino.loadFileAsString(), "viejo");
}

TEST_F (Descarga, CancelarEnMedioDejaLoEscritoHastaEntonces)
{
    const auto destino = nuevoDestino();
    gestor::Descarga descarga { juce::URL (servidor.direccion ("_/lento/5/grande.bin")), destino };
    // Cuts the same Corte that descargar is given below, from inside its own progress call.
    // Waiting for recibidos above 0 matters: a cut before the first bytes could leave an empty
    // file, and the test wants a partial one.
    descarga.avance = [&] (juce::int64 recibidos, juce::int64) { if (recibidos > 0) corte.cortar(); };
    const auto r = gestor::descargar (descarga, corte);

    EXPECT_TRUE (r.es (gestor::Resultado::Tipo::cancelado));
    EXPECT_EQ (r.getErrorMessage(), "cancelado");
    EXPECT_GT (destino.getSize(), 0);
    EXPECT_LT (destino.getSize(), (juce::int64) grande.getSize());
}

namespace
{
    // Runs one download in a child process whose files may not grow past limite bytes.
    juce::String descargarConLimite (const juce::String& direccion, const juce::File& destino, juce::int64 limite)
    {
        // The limit applies to the child, so this program's own files are not held to it. The text
        // that comes back is "ok" or the failure's message.
        return enProcesoConLimite (limite, { "descargar", direccion, destino.getFullPathName() });
    }
}

TEST_F (Descarga, UnDiscoLlenoEsUnFalloTambienEnElUltimoVaciado)
{
    // Three whole blocks and a tail shorter than the output buffer: read from a file, the tail only
    // reaches the disk when the stream is flushed at the end.
    const auto datos = bytesAlAzar (3 * 65536 + 1000, 2);
    // 197,608 bytes in all: the whole blocks end at 65,536, 131,072 and 196,608, and the tail is
    // 1,000 bytes.
    ASSERT_TRUE (sitio.carpeta.getChildFile ("limite.bin").replaceWithData (datos.getData(), datos.getSize()));
    const auto local = juce::URL (sitio.carpeta.getChildFile ("limite.bin")).toString (false);
    const auto web = servidor.direccion ("limite.bin");

    struct Caso { juce::String direccion; juce::int64 limite; const char* dondeFalla; };
    // 100,000 falls inside the second block. 197,108 falls halfway through the tail, and 196,608
    // is the exact end of the third block, so not one byte of the tail fits. The last two fail for
    // a local file only at the final flush, whose result must therefore be checked too.
    const std::vector<Caso> casos {
        { local, 100000, "en un bloque" },
        { local, 3 * 65536 + 500, "al vaciar" },
        { local, 3 * 65536, "al vaciar, sin sitio" },
        { web, 100000, "servidor, a medias" },
        { web, 3 * 65536 + 500, "servidor, al final" },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.dondeFalla);
        const auto destino = nuevoDestino();
        EXPECT_EQ (descargarConLimite (caso.direccion, destino, caso.limite), "Disco lleno: " + destino.getFullPathName());
        // The part that fitted is kept: a block that crosses the limit is written up to it, and
        // the file is not removed.
        EXPECT_EQ (destino.getSize(), caso.limite);
    }

    // With a limit of exactly 197,608 bytes the last byte still fits, so a check that is off by
    // one would report a full disk here.
    for (const auto& direccion : { local, web })
    {
        const auto destino = nuevoDestino();
        EXPECT_EQ (descargarConLimite (direccion, destino, (juce::int64) datos.getSize()), "ok");
        EXPECT_EQ (destino.getSize(), (juce::int64) datos.getSize());
    }
}

TEST_F (Descarga, UnServidorQueSeDetieneTrasLasCabecerasAcabaPorTiempo)
{
    const auto destino = nuevoDestino();
    const auto inicio = juce::Time::getMillisecondCounter();
    const auto r = gestor::descargar ({ juce::URL (servidor.direccion ("_/detenido")), destino }, corte);
    // The counter is an unsigned 32-bit number that wraps round; unsigned subtraction still gives
    // the right duration if it wraps in between.
    const auto duracion = juce::Time::getMillisecondCounter() - inicio;

    // The connection's own time-out ends it: not at once, and well before twice that.
    EXPECT_EQ (r.getErrorMessage(), "Descarga incompleta: " + servidor.direccion ("_/detenido"));
    EXPECT_GE (duracion, (juce::uint32) gestor::tiempoConexionMs - msEnSeguida);
    EXPECT_LT (duracion, 2 * (juce::uint32) gestor::tiempoConexionMs);
}

TEST_F (Descarga, UnGoteoSeCortaYUnEnlaceLentoPeroConstanteAcaba)
{
    // A trickle of about 130 bytes a second (just above what libcurl gives up on by itself), and 50 KB
    // a second, side by side: 400 KiB at that rate take 8 s.
    constexpr juce::uint32 msLento = 400 * 1024 * 1000 / 51200;
    ASSERT_TRUE (sitio.carpeta.getChildFile ("medio.bin").replaceWithData (grande.getData(), 400 * 1024));
    const auto goteo = servidor.direccion ("_/lento/8000/grande.bin");
    const auto lento = servidor.direccion ("_/limitado/51200/medio.bin");
    // Both names are fixed here because neither file exists yet: two calls to nuevoDestino in a
    // row would return the same one, and the transfers would write over each other.
    const auto destinoGoteo = salida.carpeta.getChildFile ("goteo.bin");
    const auto destinoLento = salida.carpeta.getChildFile ("lento.bin");

    // Captures nothing, so two threads can run it at once. The time is taken inside, so waiting
    // for the other transfer does not count towards it.
    const auto medir = [] (const juce::String& direccion, const juce::File& destino)
    {
        // Each transfer has a stop of its own: the two run at once.
        gestor::Corte suyo;
        const auto inicio = juce::Time::getMillisecondCounter();
        const auto r = gestor::descargar ({ juce::URL (direccion), destino }, suyo);
        return std::make_pair (r, juce::Time::getMillisecondCounter() - inicio);
    };

    // std::launch::async forces a thread for each. The default policy may put the work off until
    // get(), which would run the transfers one after the other.
    auto deGoteo = std::async (std::launch::async, medir, goteo, destinoGoteo);
    auto deLento = std::async (std::launch::async, medir, lento, destinoLento);
    const auto [resultadoLento, duracionLenta] = deLento.get();
    const auto [resultadoGoteo, duracionGoteo] = deGoteo.get();

    EXPECT_TRUE (resultadoLento.wasOk()) << resultadoLento.getErrorMessage();
    EXPECT_EQ (destinoLento.getSize(), 400 * 1024);
    // Three quarters of 8,000 ms is 6,000 ms. Finishing sooner would mean the server had not held
    // the rate down, and the test would prove nothing about slow links.
    EXPECT_GE (duracionLenta, msLento * 3 / 4);

    // The trickle outlasts libcurl's own limit, and ends by the stall rule, which looks at the last 60 s.
    EXPECT_EQ (resultadoGoteo.getErrorMessage(), "Descarga incompleta: " + goteo);
    // Lasting longer than tiempoConexionMs tells this ending apart from that of a server that
    // stops altogether, which gives the same kind of message.
    EXPECT_GE (duracionGoteo, (juce::uint32) gestor::tiempoConexionMs + msEnSeguida);
    EXPECT_LT (duracionGoteo, 60000 + 2 * msEnSeguida);
}

TEST_F (Descarga, ElAvanceLlegaCuatroVecesPorSegundoComoMucho)
{
    const auto direccion = servidor.direccion ("_/limitado/2000000/grande.bin");
    std::vector<std::pair<juce::int64, juce::int64>> avances;
    // Filled together with avances, so index i in both belongs to the same call.
    std::vector<juce::uint32> momentos;
    const auto inicio = juce::Time::getMillisecondCounter();

    // The callback is the fourth member of the aggregate, so the limit before it has to be spelled
    // out even though none is wanted.
    const auto r = gestor::descargar ({ juce::URL (direccion), nuevoDestino(), gestor::sinLimite, [&] (juce::int64 recibidos, juce::int64 anunciados)
                                      {
                                          avances.emplace_back (recibidos, anunciados);
                                          momentos.push_back (juce::Time::getMillisecondCounter());
                                      } }, corte);

    // About three seconds at 2 MB a second, which a sanitized build on a busy machine stretches.
    const auto segundos = (juce::Time::getMillisecondCounter() - inicio) / 1000.0;
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    ASSERT_GE (avances.size(), 6u);
    // Four calls a second plus one for the start. 5,243,003 bytes at 2,000,000 a second take about
    // 2.6 s, which allows 11 calls; using the measured time lets a slower run have more.
    EXPECT_LE ((double) avances.size(), 4.0 * segundos + 1.0) << "over " << segundos << " s of download";

    for (size_t i = 0; i < avances.size(); ++i)
    {
        EXPECT_EQ (avances[i].second, (juce::int64) grande.getSize());
        EXPECT_LE (avances[i].first, (juce::int64) grande.getSize());

        if (i > 0)
        {
            // Strictly greater: a call that repeats the previous count is a failure.
            EXPECT_GT (avances[i].first, avances[i - 1].first);
            // Four a second means 250 ms between calls; 245 leaves 5 ms for the clock's rounding.
            EXPECT_GE (momentos[i] - momentos[i - 1], 245u);
        }
    }
}
