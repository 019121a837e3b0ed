/*
 * Tests the network layer against servers on the loopback: redirects, stall detection,
 * compression, conditional and partial requests, cuts, limits, TLS, proxies and the names given to
 * failures. The fixture Red has two plain servers that redirect to each other, and RedSegura has
 * HTTPS servers with their own authority and a proxy; a Corte is passed to the transfers and can
 * end them. Bodies go to a file through descargar or to memory through traer and a Recibido. Two
 * tests repeat themselves in a network of their own, and one starts separate processes.
 */
#include <ConLimite.h>
#include <Entorno.h>
#include <Hogar.h>
#include <Plazos.h>
#include <RedPropia.h>
#include <RedPrueba.h>
#include <ServidorPrueba.h>
#include <autoactualizacion/Autoactualizacion.h>
#include <base/Programa.h>
#include <catalogo/Comprobacion.h>
#include <imagenes/Imagenes.h>
#include <red/Descarga.h>
#include <gtest/gtest.h>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

TEST (Redireccion, SeSigueSinDejarNuncaHttps)
{
    struct Caso { const char* desde; const char* location; const char* destino; };
    const std::vector<Caso> casos {
        { "https://a.example/descargas/x.zip", "https://b.example/y.zip", "https://b.example/y.zip" },
        { "https://a.example/descargas/x.zip", "/otra/y.zip", "https://a.example/otra/y.zip" },
        { "https://a.example:8443/descargas/x.zip", "/y.zip", "https://a.example:8443/y.zip" },
        { "https://a.example/descargas/x.zip", "y.zip", "https://a.example/descargas/y.zip" },
        { "https://a.example/descargas/x.zip", "//b.example/y.zip", "https://b.example/y.zip" },
        { "https://a.example/descargas/x.zip", "http://a.example/descargas/x.zip", "" },
        { "https://a.example/descargas/x.zip", "//b.example:80/y.zip", "https://b.example:80/y.zip" },
        { "https://a.example/descargas/x.zip", "ftp://a.example/x.zip", "" },
        { "https://a.example/descargas/x.zip", "file:///etc/passwd", "" },
        { "http://127.0.0.1:8080/a/x.zip", "/b/y.zip", "http://127.0.0.1:8080/b/y.zip" },
        { "http://127.0.0.1:8080/a/x.zip", "http://127.0.0.1:9090/y.zip", "http://127.0.0.1:9090/y.zip" },
        { "http://127.0.0.1:8080/a/x.zip", "HTTPS://b.example/y.zip", "HTTPS://b.example/y.zip" },
        { "http://127.0.0.1:8080/a/x.zip", "file://localhost/etc/passwd", "" },
        { "http://127.0.0.1:8080/a/x.zip", "FILE:///etc/passwd", "" },
        { "http://127.0.0.1:8080/a/x.zip", "gopher://127.0.0.1:70/_x", "" },
        { "http://127.0.0.1:8080/a/x.zip", "dict://127.0.0.1:2628/d:x", "" },
        { "http://127.0.0.1:8080/a/x.zip", "ftp://127.0.0.1/x.zip", "" },
        { "http://127.0.0.1:8080/a/x.zip", "  httpx://127.0.0.1/x.zip", "" },
        { "HTTPS://a.example/x.zip", "http://a.example/x.zip", "" },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (juce::String (caso.desde) + " -> " + caso.location);
        EXPECT_EQ (gestor::destinoDeRedireccion (juce::URL (caso.desde), caso.location).toString (false), caso.destino);
    }
}

TEST (Ritmo, UnaTransferenciaSeDaPorEstancadaSoloCuandoLoEsta)
{
    // Bytes a second, and after how many seconds the transfer counts as stalled (0: never in 300 s).
    struct Caso { const char* nombre; std::function<juce::int64 (int segundo)> porSegundo; int estancadaA; };
    // The expected seconds follow from two limits: 30 s without a byte, and under 1 KiB/s over a
    // minute. Fast until 99 and then silent gives 99 + 30 = 129. A burst of 100 KB each 25 s
    // averages 4000 B/s and passes; 20 KB each 29 s is about 690 B/s and falls at 61, though no
    // silence lasts 30 s.
    const std::vector<Caso> casos {
        { "a trickle of 100 B/s", [] (int) { return (juce::int64) 100; }, 61 },
        { "just under 1 KiB/s", [] (int) { return (juce::int64) 1000; }, 61 },
        { "a slow steady link of 20 KB/s", [] (int) { return (juce::int64) 20000; }, 0 },
        { "just over 1 KiB/s", [] (int) { return (juce::int64) 1100; }, 0 },
        { "nothing at all", [] (int) { return (juce::int64) 0; }, 30 },
        { "fast, then silent from second 100", [] (int t) { return (juce::int64) (t < 100 ? 1 << 20 : 0); }, 129 },
        { "a burst of 100 KB every 25 s", [] (int t) { return (juce::int64) (t % 25 == 0 ? 100000 : 0); }, 0 },
        { "a burst of 100 KB every 31 s", [] (int t) { return (juce::int64) (t % 31 == 0 ? 100000 : 0); }, 30 },
        { "a burst of 20 KB every 29 s", [] (int t) { return (juce::int64) (t % 29 == 0 ? 20000 : 0); }, 61 },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        gestor::Ritmo ritmo;
        juce::int64 total = 0;
        int estancada = 0;

        // Each turn stands for one second: there is no waiting, so Ritmo has to count its calls as
        // seconds. The loop stops at the first stall, and 0 is left when 300 turns bring none.
        for (int t = 1; t <= 300 && estancada == 0; ++t)
        {
            // anotar wants the running total since the start, not the bytes of this second.
            total += caso.porSegundo (t);
            ritmo.anotar (total);

            if (ritmo.estancado())
                estancada = t;
        }

        EXPECT_EQ (estancada, caso.estancadaA);
    }
}

class Red : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (sitio.carpeta.getChildFile ("a/b.txt").create().wasOk());
        ASSERT_TRUE (sitio.carpeta.getChildFile ("a/b.txt").replaceWithText ("contenido"));
        ASSERT_TRUE (sitio.carpeta.getChildFile ("grande.bin").replaceWithText (juce::String::repeatedString ("x", 100000)));
        // Each server sends its far hops to the other, so a chain can pass from one to the other
        // and back.
        servidor.redirigirA (otro.direccion (""));
        otro.redirigirA (servidor.direccion (""));
    }

    CarpetaTemporal sitio, salida;
    // Both servers take the folder of sitio, so it has to be declared before them.
    ServidorPrueba servidor { sitio.carpeta };
    ServidorPrueba otro { sitio.carpeta };
    gestor::Corte corte;
};

TEST_F (Red, SigueLasRedireccionesDelServidorHastaCinco)
{
    // Each hop either stays on its server or goes to the other one.
    const auto destino = salida.carpeta.getChildFile ("b.txt");
    juce::String ruta ("a/b.txt");

    for (int saltos = 1; saltos <= 6; ++saltos)
    {
        // The path grows at the front, one hop a turn: after two it is _/lejos/_/redirige/a/b.txt,
        // which goes to the other server first and then through a redirect there.
        ruta = (saltos % 2 == 0 ? "_/lejos/" : "_/redirige/") + ruta;
        const auto direccion = servidor.direccion (ruta);
        SCOPED_TRACE (direccion);
        const auto r = gestor::descargar ({ juce::URL (direccion), destino }, corte);

        // Five hops pass and the sixth is refused; the error names the address asked for at first,
        // not the hop where it stopped.
        if (saltos <= 5)
            EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
        else
            EXPECT_EQ (r.getErrorMessage(), "HTTP 302: " + direccion);
    }

    // The refused sixth try has not spoiled the file that the fifth wrote.
    EXPECT_EQ (destino.loadFileAsString(), "contenido");
}

namespace
{
    // A body kept in memory, with the answer that began it.
    struct Recibido : gestor::Receptor
    {
        // Keeps only the latest answer but counts the calls, so a test can tell that one transfer
        // began once. The body is not cleared, so an object used for two transfers holds both
        // bodies, one after the other.
        gestor::Resultado empezar (const gestor::Respuesta& r) override
        {
            respuesta = r;
            ++empezados;
            return gestor::Resultado::ok();
        }

        gestor::Resultado recibir (const void* datos, size_t n) override
        {
            cuerpo.append (datos, n);
            return gestor::Resultado::ok();
        }

        gestor::Respuesta respuesta;
        juce::MemoryBlock cuerpo;
        int empezados = 0;
    };

    juce::MemoryBlock bytesDe (const juce::File& f)
    {
        juce::MemoryBlock m;
        f.loadFileAsData (m);
        return m;
    }
}

TEST_F (Red, CadaPeticionDiceQuienPideYAceptaCompresion)
{
    // Catalog text packs well, and goes in gzip where the server gives it so, asked or not.
    const auto archivo = sitio.carpeta.getChildFile ("catalogo.json");
    // Two thousand equal lines, so that gzip brings the body far below a quarter of its size and
    // the check on sent bytes leaves no doubt.
    ASSERT_TRUE (archivo.replaceWithText (juce::String::repeatedString ("{\"nombre\": \"Plugin\", \"version\": \"1.0\"},\n", 2000)));

    for (const auto como : { ServidorPrueba::Compresion::nunca, ServidorPrueba::Compresion::siSePide, ServidorPrueba::Compresion::siempre })
    {
        SCOPED_TRACE ((int) como);
        servidor.comprimir (como);
        // The server's count runs on over the three turns; the difference is what this one sent.
        const auto antes = servidor.bytesEnviados ("catalogo.json");
        Recibido recibido;
        const auto r = gestor::traer ({ juce::URL (servidor.direccion ("catalogo.json")) }, recibido, corte);
        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
        EXPECT_TRUE (recibido.cuerpo == bytesDe (archivo));

        const auto enviados = servidor.bytesEnviados ("catalogo.json") - antes;
        // Two truths are compared: few bytes exactly when compression was on. The body above must
        // match the file in each case, so it reaches the receiver already unpacked.
        EXPECT_EQ (enviados < archivo.getSize() / 4, como != ServidorPrueba::Compresion::nunca) << enviados;
        // The length of a gzip body says nothing of the unpacked size, so it is announced as -1,
        // unknown.
        EXPECT_EQ (recibido.respuesta.anunciados, como == ServidorPrueba::Compresion::nunca ? archivo.getSize() : -1);

        const auto pedidas = servidor.ultimaSolicitud ("catalogo.json");
        EXPECT_EQ (pedidas["user-agent"], "Quorvel/" + gestor::versionPrograma + " (Linux x86_64)");
        EXPECT_TRUE (pedidas["accept-encoding"].contains ("gzip")) << pedidas["accept-encoding"];
    }
}

TEST_F (Red, UnaCopiaQueNoHaCambiadoNoTraeCuerpo)
{
    const auto archivo = sitio.carpeta.getChildFile ("a/b.txt");
    const auto direccion = juce::URL (servidor.direccion ("a/b.txt"));
    Recibido primero;
    ASSERT_TRUE (gestor::traer ({ direccion }, primero, corte).wasOk());
    const auto validadores = primero.respuesta.validadores;
    ASSERT_TRUE (validadores.etiqueta.isNotEmpty() && validadores.modificado.isNotEmpty());

    // By its tag, by its date alone, and by both: 304 and no body.
    for (const auto& v : { validadores, gestor::Validadores { {}, validadores.modificado }, gestor::Validadores { validadores.etiqueta, {} } })
    {
        // siCambio turns the request into a conditional one; an unchanged file is then a success
        // with state 304, not an error.
        gestor::Pedido pedido { direccion };
        pedido.siCambio = v;
        Recibido igual;
        ASSERT_TRUE (gestor::traer (pedido, igual, corte).wasOk());
        EXPECT_EQ (igual.respuesta.estado, 304);
        // The receiver is told of the answer even with no body to follow, so empezar has to cope
        // with a 304.
        EXPECT_EQ (igual.empezados, 1);
        EXPECT_TRUE (igual.cuerpo.isEmpty());
    }

    // Once the file has changed, it comes whole with its new tag.
    ASSERT_TRUE (archivo.replaceWithText ("contenido nuevo"));
    // HTTP dates have whole seconds, so a file rewritten at once could keep its date; an hour
    // ahead leaves no doubt.
    ASSERT_TRUE (archivo.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::hours (1)));
    gestor::Pedido pedido { direccion };
    pedido.siCambio = validadores;
    Recibido cambiado;
    ASSERT_TRUE (gestor::traer (pedido, cambiado, corte).wasOk());
    EXPECT_EQ (cambiado.respuesta.estado, 200);
    EXPECT_EQ (cambiado.cuerpo.toString(), "contenido nuevo");
    EXPECT_NE (cambiado.respuesta.validadores, validadores);

    // The file download keeps the destination of an unchanged body as it is.
    const auto destino = salida.carpeta.getChildFile ("b.txt");
    ASSERT_TRUE (destino.replaceWithText ("lo guardado"));
    gestor::Descargada hecha;
    // The validators are those of the changed file, so the server has nothing newer; descargar
    // must then report sinCambios and leave destino alone, though its text is not the server's.
    ASSERT_TRUE (gestor::descargar ({ direccion, destino, gestor::sinLimite, {}, nullptr, cambiado.respuesta.validadores }, corte, &hecha).wasOk());
    EXPECT_TRUE (hecha.sinCambios);
    EXPECT_EQ (destino.loadFileAsString(), "lo guardado");

    // A 304 that was not asked for is no body.
    EXPECT_EQ (gestor::traer ({ juce::URL (servidor.direccion ("_/estado/304")) }, cambiado, corte).getErrorMessage(),
               "HTTP 304: " + servidor.direccion ("_/estado/304"));
}

TEST_F (Red, ElRestoDeUnCuerpoLlegaSoloSiSigueSiendoElMismo)
{
    const auto archivo = sitio.carpeta.getChildFile ("grande.bin");
    const auto direccion = juce::URL (servidor.direccion ("grande.bin"));
    Recibido entero;
    ASSERT_TRUE (gestor::traer ({ direccion }, entero, corte).wasOk());
    EXPECT_TRUE (entero.respuesta.porPartes);
    const auto validadores = entero.respuesta.validadores;

    // siIgual is what the server must still match for a part to be given, and estado the answer
    // expected without compression: 206 for the rest, 200 for the whole body.
    struct Caso { const char* nombre; gestor::Validadores siIgual; bool daPartes; int estado; };
    const std::vector<Caso> casos {
        { "the same file, by its tag", validadores, true, 206 },
        { "the same file, by its date", { {}, validadores.modificado }, true, 206 },
        { "another version of the file", { "\"otra\"", {} }, true, 200 },
        { "a server that gives no parts", validadores, false, 200 },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        servidor.darPartes (caso.daPartes);
        servidor.comprimir (ServidorPrueba::Compresion::siempre);
        gestor::Pedido pedido { direccion };
        // The file has 100000 bytes, so a part from 60000 is the last 40000.
        pedido.desde = 60000;
        pedido.siIgual = caso.siIgual;
        Recibido resto;
        const auto r = gestor::traer (pedido, resto, corte);
        // Turned off before any check, because the branch below leaves the turn early with
        // continue.
        servidor.comprimir (ServidorPrueba::Compresion::nunca);

        // A server that compresses whatever it is asked sends a whole body in gzip, which a part
        // asked for as it is stored cannot take.
        if (caso.estado == 200)
        {
            EXPECT_EQ (r.getErrorMessage(), juce::String::fromUTF8 ("Codificación no pedida (gzip): ") + direccion.toString (false));
            continue;
        }

        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
        EXPECT_EQ (resto.respuesta.estado, 206);
        EXPECT_EQ (resto.respuesta.desde, 60000);
        EXPECT_EQ (resto.respuesta.total, archivo.getSize());
        EXPECT_TRUE (resto.cuerpo == juce::MemoryBlock (static_cast<const char*> (entero.cuerpo.getData()) + 60000, entero.cuerpo.getSize() - 60000));
        // Offsets count bytes as stored, so a request for a part has to refuse gzip; otherwise
        // byte 60000 of the packed body would be a different place.
        EXPECT_EQ (servidor.ultimaSolicitud ("grande.bin")["accept-encoding"], "identity");
    }

    // Without compression, every other case brings the whole body.
    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        servidor.darPartes (caso.daPartes);
        gestor::Pedido pedido { direccion };
        pedido.desde = 60000;
        pedido.siIgual = caso.siIgual;
        Recibido resto;
        ASSERT_TRUE (gestor::traer (pedido, resto, corte).wasOk());
        EXPECT_EQ (resto.respuesta.estado, caso.estado);
        // After a 200 desde is 0: the receiver must start over and not append to the bytes it has.
        EXPECT_EQ (resto.respuesta.desde, caso.estado == 206 ? 60000 : 0);
        EXPECT_EQ ((juce::int64) resto.cuerpo.getSize(), caso.estado == 206 ? archivo.getSize() - 60000 : archivo.getSize());
    }
}

TEST_F (Red, UnaPeticionFrescaLoDiceALasCachesDelCamino)
{
    gestor::Pedido pedido { juce::URL (servidor.direccion ("a/b.txt")) };
    Recibido recibido;
    ASSERT_TRUE (gestor::traer (pedido, recibido, corte).wasOk());
    // A plain request leaves caches free to answer; the header is there only when fresco is set.
    EXPECT_FALSE (servidor.ultimaSolicitud ("a/b.txt").containsKey ("cache-control"));

    pedido.fresco = true;
    ASSERT_TRUE (gestor::traer (pedido, recibido, corte).wasOk());
    EXPECT_EQ (servidor.ultimaSolicitud ("a/b.txt")["cache-control"], "no-cache");
    EXPECT_EQ (servidor.ultimaSolicitud ("a/b.txt")["pragma"], "no-cache");
}

TEST_F (Red, UnCorteTerminaCadaEsperaAlMomento)
{
    struct Caso { const char* ruta; const char* mensaje; };
    const std::vector<Caso> casos {
        { "_/mudo", "cancelado" },          // connected, no answer
        { "_/detenido", "cancelado" },      // headers, then no body
        { "_/lento/2000/grande.bin", "cancelado" },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.ruta);
        // corte stays cut after the turn before, and a cut one opens no transfer.
        corte.reanudar();
        // The future of std::async waits in its destructor, so each turn ends only after its cut
        // is made and a late cut cannot reach the next one.
        auto cortador = std::async (std::launch::async, [&]
        {
            // The cut comes once the request has arrived and its wait has begun.
            esperarSinMensajes ([&] { return servidor.peticiones (caso.ruta) > 0; });
            dejarPasarSinMensajes (200);
            corte.cortar();
        });

        const auto inicio = juce::Time::getMillisecondCounter();
        const auto r = gestor::descargar ({ juce::URL (servidor.direccion (caso.ruta)), salida.carpeta.getChildFile ("x") }, corte);
        EXPECT_EQ (r.getErrorMessage(), caso.mensaje);
        // The measure includes the 200 ms that the other thread waits before cutting.
        EXPECT_LT (juce::Time::getMillisecondCounter() - inicio, msEnSeguida);
    }
}

TEST_F (Red, TrasUnCorteNoSeAbreNada)
{
    corte.cortar();
    EXPECT_EQ (gestor::descargar ({ juce::URL (servidor.direccion ("a/b.txt")), salida.carpeta.getChildFile ("x") }, corte).getErrorMessage(),
               "cancelado");
    // No request at all may arrive: the cut is looked at before connecting, not just during the
    // transfer.
    EXPECT_EQ (servidor.totalPeticiones(), 0);
}

TEST_F (Red, UnCuerpoSinFinSeCortaEnSuLimite)
{
    const auto destino = salida.carpeta.getChildFile ("x");
    const auto r = gestor::descargar ({ juce::URL (servidor.direccion ("_/infinito")), destino, 1000000 }, corte);

    EXPECT_EQ (r.getErrorMessage(), "Descarga demasiado grande: " + servidor.direccion ("_/infinito"));
    // The limit also holds for the disk: no more than that may reach the file. A missing file has
    // size 0 and passes too.
    EXPECT_LE (destino.getSize(), 1000000);
}

TEST_F (Red, UnaRedireccionAOtroEsquemaNoLeeNadaNiLlegaAOtroServicio)
{
    const auto secreto = salida.carpeta.getChildFile ("secreto.txt");
    ASSERT_TRUE (secreto.replaceWithText ("privado"));
    const auto puerto = juce::String (otro.puerto());

    // The port is that of otro, so a transfer that followed one of these would be counted there.
    // The gopher address spells out a whole GET request in escapes, which an HTTP server would
    // take for a real one.
    const juce::StringArray destinos {
        "file://localhost" + secreto.getFullPathName(),
        "file://" + secreto.getFullPathName(),
        "file://localhost/dev/zero",
        "gopher://127.0.0.1:" + puerto + "/_GET%20/x%20HTTP/1.0%0D%0A%0D%0A",
        "dict://127.0.0.1:" + puerto + "/d:x",
        "ftp://127.0.0.1:" + puerto + "/x.zip",
    };

    // Every kind of transfer: a catalog, a picture, a plugin archive and a manager archive.
    const auto catalogo = [&] (const juce::String& ruta)
    {
        juce::MemoryBlock bytes;
        const auto r = gestor::leerBytesCatalogo (gestor::Origen (servidor.direccion (ruta)), bytes, corte);
        // If any byte was read, the text returned matches no expected error and the comparison
        // fails.
        return bytes.isEmpty() ? r.getErrorMessage() : "a body was read";
    };

    const auto imagen = [&] (const juce::String& ruta)
    {
        const auto r = gestor::traerImagen (servidor.direccion (ruta), corte);
        EXPECT_FALSE (gestor::imagenGuardada (servidor.direccion (ruta)).exists());
        return r.getErrorMessage();
    };

    const auto archivo = [&] (const juce::String& ruta)
    {
        const auto destino = salida.carpeta.getChildFile ("archivo.zip");
        const auto r = gestor::descargar ({ juce::URL (servidor.direccion (ruta)), destino }, corte);
        // The check is on the text of the secret and not on existence, so a file left by a failed
        // download does not matter here.
        EXPECT_FALSE (destino.loadFileAsString().contains ("privado"));
        return r.getErrorMessage();
    };

    const auto gestorNuevo = [&] (const juce::String& ruta)
    {
        gestor::Autoactualizacion como;
        como.base = servidor.direccion ("");
        como.archivo = ruta;
        como.carpetaTrabajo = salida.carpeta.getChildFile ("gestor");
        como.ejecutable = salida.carpeta.getChildFile ("Quorvel");
        const auto r = gestor::actualizarGestor (como, corte);
        // ejecutable is a path where nothing stood, so a manager put in place by mistake would
        // show.
        EXPECT_FALSE (como.ejecutable.exists());
        return r.getErrorMessage();
    };

    struct Transferencia { const char* nombre; std::function<juce::String (const juce::String&)> hacer; };
    const std::vector<Transferencia> transferencias {
        { "catalog", catalogo }, { "picture", imagen }, { "archive", archivo }, { "manager", gestorNuevo }
    };

    for (const auto& t : transferencias)
    {
        for (int i = 0; i < destinos.size(); ++i)
        {
            const auto& destino = destinos[i];
            SCOPED_TRACE (juce::String (t.nombre) + " -> " + destino);
            // Each pair gets its own path, such as catalog0.zip, so the count of one below shows
            // that the refused redirect was not tried again.
            const auto ruta = juce::String (t.nombre) + juce::String (i) + ".zip";
            servidor.averiar (ruta, "hacia/" + destino);

            const auto inicio = juce::Time::getMillisecondCounter();
            EXPECT_EQ (t.hacer (ruta), "HTTP 302: " + servidor.direccion (ruta));
            EXPECT_LT (juce::Time::getMillisecondCounter() - inicio, msEnSeguida);
            EXPECT_EQ (servidor.peticiones (ruta), 1);
        }
    }

    EXPECT_EQ (otro.totalPeticiones(), 0) << "no byte may reach another service";
}

TEST_F (Red, UnaDireccionQueNoEsWebNoLlegaALibcurl)
{
    for (const auto& direccion : { "gopher://127.0.0.1:" + juce::String (otro.puerto()) + "/_x", "dict://127.0.0.1:" + juce::String (otro.puerto()) + "/d:x" })
    {
        SCOPED_TRACE (direccion);
        // Refused by its scheme before a transfer starts, with a message of its own instead of an
        // error of the library.
        EXPECT_EQ (gestor::descargar ({ juce::URL (direccion), salida.carpeta.getChildFile ("x") }, corte).getErrorMessage(),
                   juce::String::fromUTF8 ("Dirección no admitida: ") + direccion);
    }

    EXPECT_EQ (otro.totalPeticiones(), 0);
}

namespace
{
    juce::String anfitrionDe (const juce::String& direccion)
    {
        const juce::URL url (direccion);
        // getPort gives 0 where the address names no port, so this suits only addresses that carry
        // one.
        return url.getDomain() + ":" + juce::String (url.getPort());
    }
}

// HTTPS servers of a certificate authority of the test's own, and a proxy, on the loopback.
class RedSegura : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (red.lista());
        ASSERT_TRUE (sitio.carpeta.getChildFile ("a/b.txt").create().wasOk());
        ASSERT_TRUE (sitio.carpeta.getChildFile ("a/b.txt").replaceWithText ("contenido"));
    }

    juce::String traer (const juce::String& direccion)
    {
        const auto destino = salida.carpeta.getChildFile ("x");
        // Without this, the file of an earlier call could be read as the body of this one.
        destino.deleteFile();
        const auto r = gestor::descargar ({ juce::URL (direccion), destino }, corte);
        // Body or error come back as one string, so a test compares a single value for both
        // outcomes.
        return r.wasOk() ? destino.loadFileAsString() : r.getErrorMessage();
    }

    RedPrueba red;
    // red gives the path of the authority's file, so it has to be declared before this member.
    VariableEntorno autoridades { "QUORVEL_PRUEBA_CA", red.autoridad().getFullPathName().toRawUTF8() };
    CarpetaTemporal sitio, salida;
    ServidorPrueba servidor { sitio.carpeta };
    gestor::Corte corte;
};

TEST_F (RedSegura, CadaCertificadoOConexionRechazadaSeNombraPorSuCausa)
{
    struct Caso { const char* servidor; juce::String mensaje; };
    const std::vector<Caso> casos {
        { "buena", "hola" },
        { "caducada", juce::String::fromUTF8 ("Certificado no válido (caducado, revisa la fecha del equipo): ") },
        { "otro-nombre", juce::String::fromUTF8 ("Certificado no válido (de otro nombre): ") },
        { "sin-confianza", juce::String::fromUTF8 ("Certificado no válido (no es de confianza): ") },
        { "tls10", "No se pudo acordar TLS: " },
    };

    for (const auto& caso : casos)
    {
        const auto direccion = red.direccion (caso.servidor, "catalogo.json");
        SCOPED_TRACE (direccion);
        // hola is the body of a good transfer and is compared as it is; the rest are beginnings of
        // errors, to which the host and port are added.
        const auto esperado = caso.mensaje == "hola" ? caso.mensaje : caso.mensaje + anfitrionDe (direccion);
        EXPECT_EQ (traer (direccion), esperado);

        // The catalog is read the same way, and says the same.
        juce::MemoryBlock bytes;
        const auto r = gestor::leerBytesCatalogo (gestor::Origen (direccion), bytes, corte);
        EXPECT_EQ (r.wasOk() ? bytes.toString() : r.getErrorMessage(), esperado);
    }
}

TEST_F (RedSegura, LasConexionesSeReutilizanDesdeCualquierHilo)
{
    // Transfers one after another, each on a thread of its own, reach the server over one connection.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (std::async (std::launch::async, [&] { return traer (red.direccion ("buena", "p" + juce::String (i) + ".png")); }).get(), "hola");

    // get() ends each thread before the next starts, so the connection is idle again each time and
    // has to outlive the thread that opened it.
    EXPECT_EQ (red.conexiones ("buena"), 1);
}

TEST_F (RedSegura, TransferenciasSimultaneasTambienReutilizanSusConexiones)
{
    // Six threads, as the pictures are fetched, each with five transfers in a row: each later transfer
    // finds an idle connection, though every thread's own is in the shared cache with the others.
    std::vector<std::future<int>> hilos;

    for (int h = 0; h < 6; ++h)
        hilos.push_back (std::async (std::launch::async, [this, h]
        {
            const auto destino = salida.carpeta.getChildFile (juce::String (h));
            gestor::Corte suyo;
            int bien = 0;

            // A transfer counts if it succeeded and its file holds the right body, which makes
            // five the full mark of a thread; h * 5 + i gives the thirty transfers different
            // names.
            for (int i = 0; i < 5; ++i)
                bien += gestor::descargar ({ juce::URL (red.direccion ("buena", "p" + juce::String (h * 5 + i) + ".png")), destino }, suyo).wasOk()
                        && destino.loadFileAsString() == "hola";

            return bien;
        }));

    for (auto& h : hilos)
        EXPECT_EQ (h.get(), 5);

    // One connection for each thread at most, for thirty transfers. Fewer are right too, when
    // threads happen not to overlap.
    EXPECT_LE (red.conexiones ("buena"), 6);
}

TEST_F (RedSegura, TrasUnProxyElNombreSoloLoBuscaElProxy)
{
    // A name looked up here would fail, or hold the transfer until its time-out where the name
    // server never answers (scripts/sin-red.sh): only the proxy may look it up.
    VariableEntorno http ("http_proxy", red.proxy().toRawUTF8());
    VariableEntorno https ("https_proxy", red.proxy().toRawUTF8());
    // Both spellings are dealt with, since libcurl reads either and an exception there could take
    // these transfers past the proxy.
    VariableEntorno ninguno ("no_proxy", nullptr);
    VariableEntorno ningunoMayusculas ("NO_PROXY", nullptr);

    const auto segura = red.direccion ("buena", "catalogo.json", "solo-proxy.example");
    const auto llana = "http://solo-proxy.example:" + juce::String (servidor.puerto()) + "/a/b.txt";

    for (const auto& [direccion, cuerpo] : { std::make_pair (segura, juce::String ("hola")), std::make_pair (llana, juce::String ("contenido")) })
    {
        SCOPED_TRACE (direccion);
        const auto inicio = juce::Time::getMillisecondCounter();
        EXPECT_EQ (traer (direccion), cuerpo);
        EXPECT_LT (juce::Time::getMillisecondCounter() - inicio, msEnSeguida);
    }

    // For https the proxy sees only host and port, in CONNECT; for http it is given the whole
    // address. The exact list also shows that neither was asked for twice.
    EXPECT_EQ (red.peticionesProxy(), juce::StringArray ("CONNECT " + anfitrionDe (segura), "GET " + llana));

    // An address that no_proxy names is reached without it.
    VariableEntorno excepto ("no_proxy", "127.0.0.1");
    EXPECT_EQ (traer (red.direccion ("buena", "catalogo.json")), "hola");
    EXPECT_EQ (traer (servidor.direccion ("a/b.txt")), "contenido");
    // Still the two from before: these last transfers went straight to their servers.
    EXPECT_EQ (red.peticionesProxy().size(), 2);
}

TEST_F (RedSegura, CadaFalloDelProxyNombraAlProxy)
{
    VariableEntorno ninguno ("no_proxy", nullptr);
    VariableEntorno ningunoMayusculas ("NO_PROXY", nullptr);
    const PuertoCerrado caido;
    const auto conClave = red.proxy ("proxy-clave");
    const auto anfitrionConClave = anfitrionDe (conClave);
    const auto anfitrionCaido = "127.0.0.1:" + juce::String (juce::URL (caido.direccion ("")).getPort());

    const auto segura = red.direccion ("buena", "catalogo.json");
    const auto llana = servidor.direccion ("a/b.txt");
    const auto pideClave = juce::String::fromUTF8 ("El proxy pide usuario y contraseña (HTTP 407): ");

    struct Caso { juce::String proxy; juce::String direccion; juce::String esperado; };
    // No password and a wrong one give the same message, for http, where the proxy itself answers
    // 407, and for https, where CONNECT is refused. The last two proxies have a closed port, one
    // with a scheme and one without, and both are named by host and port.
    const std::vector<Caso> casos {
        { conClave, llana, pideClave + anfitrionConClave },
        { conClave, segura, pideClave + anfitrionConClave },
        { red.proxy ("proxy-clave", "usuario:otra"), llana, pideClave + anfitrionConClave },
        { red.proxy ("proxy-clave", "usuario:otra"), segura, pideClave + anfitrionConClave },
        { red.proxy ("proxy-clave", "usuario:secreto"), llana, "contenido" },
        { red.proxy ("proxy-clave", "usuario:secreto"), segura, "hola" },
        { "http://usuario:secreto@" + anfitrionCaido, llana, "El proxy no responde: " + anfitrionCaido },
        { anfitrionCaido, segura, "El proxy no responde: " + anfitrionCaido },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.proxy + " " + caso.direccion);
        VariableEntorno http ("http_proxy", caso.proxy.toRawUTF8());
        VariableEntorno https ("https_proxy", caso.proxy.toRawUTF8());
        const auto dicho = traer (caso.direccion);
        EXPECT_EQ (dicho, caso.esperado);
        // The proxy's address holds the password in some cases, so no message may repeat it whole.
        EXPECT_FALSE (dicho.contains ("secreto"));
    }
}

namespace
{
    using Tipo = gestor::Resultado::Tipo;
    // A case that leaves tipo out expects otro, as the encoding and unknown-name failures below
    // do.
    struct Fallo { juce::String direccion; juce::String mensaje; Tipo tipo = Tipo::otro; };

    // Each address read as a catalog and downloaded as a file: both fail with the case's message
    // and kind, and keep nothing.
    void comprobarFallos (const std::vector<Fallo>& casos, const juce::File& destino, gestor::Corte& corte)
    {
        for (const auto& caso : casos)
        {
            SCOPED_TRACE (caso.direccion);
            juce::MemoryBlock bytes;
            const auto leido = gestor::leerBytesCatalogo (gestor::Origen (caso.direccion), bytes, corte);
            EXPECT_EQ (leido.getErrorMessage(), caso.mensaje);
            EXPECT_EQ (leido.tipo(), caso.tipo);
            // Part of a body may have come before the failure; it must not reach the caller.
            EXPECT_TRUE (bytes.isEmpty());
            const auto descargado = gestor::descargar ({ juce::URL (caso.direccion), destino }, corte);
            EXPECT_EQ (descargado.getErrorMessage(), caso.mensaje);
            EXPECT_EQ (descargado.tipo(), caso.tipo);
        }
    }
}

TEST_F (Red, CadaRespuestaQueNoEsUnCuerpoEnteroSeNombra)
{
    // A state outside success is http, and a body that breaks off is interrumpido, whichever way
    // it ends early. The unknown coding x-raro is otro: an answer came, but in a form that was not
    // asked for.
    comprobarFallos ({
        { servidor.direccion ("_/estado/404"), "HTTP 404: " + servidor.direccion ("_/estado/404"), Tipo::http },
        { servidor.direccion ("_/estado/503"), "HTTP 503: " + servidor.direccion ("_/estado/503"), Tipo::http },
        { servidor.direccion ("_/cortado"), "Descarga incompleta: " + servidor.direccion ("_/cortado"), Tipo::interrumpido },
        { servidor.direccion ("_/corto"), "Descarga incompleta: " + servidor.direccion ("_/corto"), Tipo::interrumpido },
        { servidor.direccion ("_/comprimido/x-raro"), juce::String::fromUTF8 ("Codificación no pedida (x-raro): ") + servidor.direccion ("_/comprimido/x-raro") },
    }, salida.carpeta.getChildFile ("x"), corte);
}

TEST_F (Red, DondeNadaContestaCadaFalloSeNombra)
{
    // Outside the private network this run only starts the repetition and returns; the checks
    // below run inside it.
    if (! enRedPropia())
        return repetirEnRedPropia();

    // Where nothing answers at all: an address no route leads to, in a network of the loopback
    // alone, and names its name server cannot resolve or never answers for, quickly here; a name
    // it says does not exist is named.
    VariableEntorno unaVezUnSegundo ("RES_OPTIONS", "timeout:1 attempts:1");
    // A name known not to exist is told by host, with the port when the address gives one, and
    // keeps the kind otro. A name server that gives no answer proves nothing about the name, so
    // that counts as sinConexion and names the whole address.
    comprobarFallos ({
        { "http://192.0.2.1/catalogo.json", juce::String::fromUTF8 ("Sin conexión: http://192.0.2.1/catalogo.json"), Tipo::sinConexion },
        { "http://catalogo.no-existe.prueba/catalogo.json", "Nombre no encontrado: catalogo.no-existe.prueba" },
        { "https://catalogo.no-existe.prueba:8443/c.json", "Nombre no encontrado: catalogo.no-existe.prueba:8443" },
        { "http://catalogo.sin-servicio.prueba/catalogo.json", juce::String::fromUTF8 ("Sin conexión: http://catalogo.sin-servicio.prueba/catalogo.json"),
          Tipo::sinConexion },
        { "http://catalogo.callado.prueba/catalogo.json", juce::String::fromUTF8 ("Sin conexión: http://catalogo.callado.prueba/catalogo.json"),
          Tipo::sinConexion },
    }, salida.carpeta.getChildFile ("x"), corte);
}

TEST_F (Red, UnServidorQueCallaPorUnaFamiliaDeDireccionesContestaPorLaOtra)
{
    if (! enRedPropia())
        return repetirEnRedPropia();

    // The name stands for 127.0.0.1, where the server answers, and for ::1, where a socket on the
    // same port takes connections and never answers; libcurl tries ::1 first.
    const auto callado = ::socket (AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 direccion6 {};
    direccion6.sin6_family = AF_INET6;
    direccion6.sin6_addr = in6addr_loopback;
    direccion6.sin6_port = htons ((uint16_t) servidor.puerto());
    ASSERT_EQ (::bind (callado, reinterpret_cast<sockaddr*> (&direccion6), sizeof (direccion6)), 0);
    // listen without accept is enough: the kernel completes the handshake, so libcurl sees a good
    // connection. Choosing the family that connects first would not do; the other has to be tried
    // when no answer comes.
    ASSERT_EQ (::listen (callado, 8), 0);

    const auto direccion = "http://a.doble.prueba:" + juce::String (servidor.puerto()) + "/a/b.txt";
    const auto destino = salida.carpeta.getChildFile ("b.txt");
    const auto r = gestor::descargar ({ juce::URL (direccion), destino }, corte);
    ::close (callado);

    // The socket is closed above, before this assertion can leave the test.
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (destino.loadFileAsString(), "contenido");
    EXPECT_EQ (servidor.peticiones ("a/b.txt"), 1);
}

TEST_F (Red, SinLibcurlLaTransferenciaLoDiceYNadaSeRompe)
{
    // A process of its own, which looks for the library under a name no system has.
    VariableEntorno ninguna ("QUORVEL_PRUEBA_LIBCURL", "libcurl-que-no-existe.so.4");
    const auto direccion = servidor.direccion ("a/b.txt");
    EXPECT_EQ (enProcesoConLimite (1 << 20, { "descargar", direccion, salida.carpeta.getChildFile ("x").getFullPathName() }),
               "Falta libcurl (libcurl4 o libcurl3-gnutls): " + direccion);
    EXPECT_EQ (servidor.totalPeticiones(), 0);

    const auto local = sitio.carpeta.getChildFile ("a/b.txt");
    // A file address needs no transfer library, so it still works where libcurl is lacking.
    EXPECT_EQ (enProcesoConLimite (1 << 20, { "descargar", juce::URL (local).toString (false), salida.carpeta.getChildFile ("y").getFullPathName() }), "ok");
    EXPECT_EQ (salida.carpeta.getChildFile ("y").loadFileAsString(), "contenido");
}
