#include <Arbol.h>
#include <Firmas.h>
#include <Hogar.h>
#include <Marcadores.h>
#include <Plazos.h>
#include <Proceso.h>
#include <ServidorPrueba.h>
#include <SinCortar.h>
#include <ZipsHostiles.h>
#include <autoactualizacion/Autoactualizacion.h>
#include <base/Programa.h>
#include <confianza/Suma.h>
#include <disco/Cerrojo.h>
#include <disco/Lugares.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <thread>

namespace
{
    // What marcador.txt says, beside the program that wrote it.
    juce::StringPairArray marcadorEn (const juce::File& carpeta)
    {
        juce::StringPairArray valores;

        // Each line is cut at its first space, so "stdin /dev/null" gives stdin the value
        // /dev/null, and a value may itself hold spaces. A missing file gives no values, and the
        // comparisons of the test then fail.
        for (const auto& linea : juce::StringArray::fromLines (carpeta.getChildFile ("marcador.txt").loadFileAsString()))
            if (linea.isNotEmpty())
                valores.set (linea.upToFirstOccurrenceOf (" ", false, false), linea.fromFirstOccurrenceOf (" ", false, false));

        return valores;
    }

    juce::Array<juce::File> trabajos()
    {
        // An empty list is how the tests see that an update cleaned up after itself; the test of
        // hostile archives also reads it during a download, to learn the folder in use.
        return carpetasDeTrabajo (gestor::carpetaTrabajoAutoactualizacion());
    }
}

class Autoactualizacion : public ::testing::Test
{
protected:
    // Loops call this again between cases, so it must rebuild what a case may spoil: home, key,
    // program, archive and signature. The fields of como that it does not assign, such as firmas
    // or sha256, keep what the case before gave them, and a new case that depends on one must set
    // it.
    void SetUp() override
    {
        vaciarHogar();
        clave = nuevaClave (hogar.getChildFile ("claves"));
        ASSERT_EQ (clave.length(), 44);
        ASSERT_TRUE (programa.create().wasOk());
        ASSERT_TRUE (programa.replaceWithText ("el gestor de antes"));
        // Signing needs the key made above, and this call also sets como.firma.
        publicar (zips::crear ({ conMarcador ("Quorvel") }));

        como.base = servidor.direccion ("descargas/");
        como.archivo = "Gestor-linux.zip";
        como.version = QUORVEL_VERSION_MARCADOR;
        // The last list, of backup keys, is empty here, so the signature of the one key is enough;
        // the test of backup keys puts a set of its own in place.
        como.conjunto = gestor::conjuntoDeLaCompilacion (1, { clave }, {});
        como.carpetaTrabajo = gestor::carpetaTrabajoAutoactualizacion();
        como.ejecutable = programa;
    }

    // The stand-in of a new manager, under this name in the archive.
    static zips::Entrada conMarcador (const juce::String& nombre)
    {
        auto e = zips::archivo (nombre, {}, 0755);
        juce::File (QUORVEL_MARCADOR).loadFileAsData (e.contenido);
        return e;
    }

    // Puts the archive on the server and signs it with the key of the catalog.
    void publicar (const juce::MemoryBlock& zip, const juce::File& claves = {})
    {
        const auto archivo = sitio.carpeta.getChildFile ("descargas/Gestor-linux.zip");
        ASSERT_TRUE (zips::guardar (archivo, zip));
        // Each call replaces the signature with one of the new archive, so a case that needs the
        // signature of other bytes saves it first and puts it back. Without a folder of keys, the
        // one in the home signs.
        como.firma = firmar (claves == juce::File() ? hogar.getChildFile ("claves") : claves, archivo);
    }

    juce::File hogar { "~" };
    // The program has the folder app to itself, so a huella of that folder also shows anything an
    // update leaves beside it, such as Quorvel.old.
    juce::File programa = hogar.getChildFile ("app/Quorvel");
    CarpetaTemporal sitio;
    // Members are built in the order they are declared: sitio must stay above the server that
    // serves its folder, as hogar must above programa.
    ServidorPrueba servidor { sitio.carpeta };
    gestor::Autoactualizacion como;
    juce::String clave;
    gestor::Corte corte;
};

TEST_F (Autoactualizacion, UnArchivoFirmadoPoneElGestorNuevoYLoArranca)
{
    ASSERT_TRUE (gestor::actualizarGestor (como, corte).wasOk());

    EXPECT_EQ (bytesDe (programa), bytesDe (juce::File (QUORVEL_MARCADOR)));
    EXPECT_EQ (modoDe (programa), 0755);
    EXPECT_EQ (programa.getSiblingFile ("Quorvel.old").loadFileAsString(), "el gestor de antes");
    // The new program writes the marker itself, so it is read only once arrancoEn has seen the
    // start.
    ASSERT_TRUE (arrancoEn (programa.getParentDirectory()));

    // Started without arguments, in a session of its own, its streams not tied to this process.
    const auto marcador = marcadorEn (programa.getParentDirectory());
    EXPECT_EQ (marcador["arguments"], "0");
    // The leader of a session has a session id equal to its own process id, which is what tells a
    // detached program from one still in the session of the tests.
    EXPECT_EQ (marcador["session"], marcador["pid"]);
    EXPECT_EQ (marcador["stdin"], "/dev/null");
    EXPECT_EQ (marcador["stdout"], "/dev/null");
    EXPECT_EQ (marcador["stderr"], "/dev/null");
    EXPECT_EQ (marcador["open"], "0");

    // The work folder goes, with what the archive held.
    EXPECT_TRUE (trabajos().isEmpty());
}

TEST_F (Autoactualizacion, UnProgramaEnUnaRutaMuyLargaSeActualizaIgual)
{
    // The new program's marker beside it still fits in the longest path the system takes; the hidden
    // copy's path does not.
    programa = rutaDeLargo (hogar.getChildFile ("larga"), 4095 - 13).getChildFile ("Quorvel");
    // A path may take 4095 bytes before its closing null. "/marcador.txt" is 13, so the folder
    // gets 4082, and "/Quorvel.old" ends at 4094. The text is appended in place because
    // replaceWithText goes through a temporary file with a longer name, which would not fit.
    ASSERT_TRUE (programa.create().wasOk() && programa.appendText ("el gestor de antes"));
    como.ejecutable = programa;

    const auto r = gestor::actualizarGestor (como, corte);
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (bytesDe (programa), bytesDe (juce::File (QUORVEL_MARCADOR)));
    EXPECT_EQ (programa.getSiblingFile ("Quorvel.old").loadFileAsString(), "el gestor de antes");
    EXPECT_TRUE (arrancoEn (programa.getParentDirectory()));
    EXPECT_TRUE (programa.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false, ".*").isEmpty());
}

TEST_F (Autoactualizacion, SinUnaFirmaValidaNadaSeDesempaquetaNiSeToca)
{
    struct Caso { const char* nombre; std::function<void()> preparar; };
    const auto otras = hogar.getChildFile ("otras");

    const std::vector<Caso> casos {
        { "no signature", [&] { como.firma = {}; } },
        { "the signature of other bytes", [&] { publicar (zips::crear ({ conMarcador ("Quorvel") })); const auto f = como.firma;
                                                // The second call to publicar has signed the longer
                                                // archive, so the first signature is put back: it is
                                                // by the right key, but of bytes the server no
                                                // longer gives.
                                                publicar (zips::crear ({ conMarcador ("Quorvel"), zips::archivo ("extra", "x") })); como.firma = f; } },
        { "a signature by another key", [&] { nuevaClave (otras); publicar (zips::crear ({ conMarcador ("Quorvel") }), otras); } },
        { "a signature that is not base64", [&] { como.firma = "no es una firma"; } },
        { "a build without a key", [&] { como.conjunto = {}; } },
        { "a key that is not base64", [&] { como.conjunto = gestor::conjuntoDeLaCompilacion (1, { "????" }, {}); } },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        SetUp();
        caso.preparar();
        // Taken after SetUp has rewritten the program and just before the update, so that any
        // difference comes from the update alone.
        const auto antes = huella (hogar.getChildFile ("app"));

        // The six cases share one message: a missing key, a damaged one and a wrong signature all
        // end as a signature that is not valid.
        EXPECT_EQ (gestor::actualizarGestor (como, corte).getErrorMessage(), juce::String::fromUTF8 ("Firma no válida: Gestor-linux.zip"));
        EXPECT_EQ (huella (hogar.getChildFile ("app")), antes);
        EXPECT_TRUE (trabajos().isEmpty());
    }
}

// A manager built with backup keys takes a new manager only with the signature of one of them; the
// everyday key's alone, which a thief of the publishing computer holds, is not enough.
TEST_F (Autoactualizacion, ConClavesDeReservaSoloUnaDeEllasVuelveBuenoAlGestorNuevo)
{
    struct Caso { const char* nombre; std::function<void()> preparar; juce::String mensaje; };
    const auto reserva = hogar.getChildFile ("reserva");
    const auto otras = hogar.getChildFile ("otras");
    const auto archivo = sitio.carpeta.getChildFile ("descargas/Gestor-linux.zip");
    const auto publica = [] (const juce::File& claves) { return claves.getChildFile ("publica").loadFileAsString().trim(); };
    const auto firmaDe = [&] (const juce::File& claves) { return gestor::FirmaDeClave { publica (claves), firmar (claves, archivo) }; };
    // The number is written out here and in the messages of the next test, so these texts must
    // change together with QUORVEL_VERSION_MARCADOR.
    const auto noInstala = "El gestor 9.9 no lleva la firma de una clave de reserva del fabricante: no se instala";

    // The lambdas read clave, como and the key files when they run, after the loop has made new
    // keys. A signature computed while the table is built would belong to keys that no longer
    // exist.
    const std::vector<Caso> casos {
        { "the everyday key's alone", [] {}, noInstala },
        { "a backup key's beside it", [&] { como.firmas = { firmaDe (reserva) }; }, {} },
        { "a backup key's alone", [&] { como.firmas = { firmaDe (reserva) }; como.firma = {}; }, {} },
        { "a backup key's as the one signature", [&] { como.firma = firmaDe (reserva).firma; }, {} },
        { "a backup key's of other bytes", [&] { const auto f = firmaDe (reserva);
                                                 // The backup signature is taken before this second
                                                 // archive replaces the first. publicar signs the new
                                                 // one with the everyday key, so the update fails for
                                                 // want of a backup key and not for want of any valid
                                                 // signature.
                                                 publicar (zips::crear ({ conMarcador ("Quorvel"), zips::archivo ("extra", "x") }));
                                                 como.firmas = { f }; }, noInstala },
        { "the everyday key's, named", [&] { como.firmas = { { clave, como.firma } }; }, noInstala },
        { "another key's, named as a backup key", [&] { como.firmas = { { publica (reserva), firmar (otras, archivo) } }; }, noInstala },
        { "a backup key's, named as another key", [&] { como.firmas = { { publica (otras), firmar (reserva, archivo) } }; }, noInstala },
        { "none by a key of the set", [&] { como.firma = {}; como.firmas = { firmaDe (otras) }; },
          juce::String::fromUTF8 ("Firma no válida: Gestor-linux.zip") },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        SetUp();
        // SetUp has emptied the home, and the folders of both extra keys with it, so they are made
        // again for each case.
        const auto deReserva = nuevaClave (reserva);
        ASSERT_TRUE (deReserva.isNotEmpty() && nuevaClave (otras).isNotEmpty());
        // The backup key stands in both lists: the first holds the keys of the set, the last says
        // which of them count as backup.
        como.conjunto = gestor::conjuntoDeLaCompilacion (1, { clave, deReserva }, { deReserva });
        caso.preparar();
        const auto antes = huella (hogar.getChildFile ("app"));
        const auto r = gestor::actualizarGestor (como, corte);

        // An empty message marks a case that must install; the others must give their message and
        // leave the program's folder as it was.
        if (caso.mensaje.isEmpty())
        {
            ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
            EXPECT_EQ (bytesDe (programa), bytesDe (juce::File (QUORVEL_MARCADOR)));
            EXPECT_TRUE (arrancoEn (programa.getParentDirectory()));
            continue;
        }

        EXPECT_EQ (r.getErrorMessage(), caso.mensaje);
        EXPECT_EQ (huella (hogar.getChildFile ("app")), antes);
        EXPECT_TRUE (trabajos().isEmpty());
    }
}

namespace
{
    // The bytes with the first occurrence of one text put in place of another of the same length.
    juce::MemoryBlock conCambio (juce::MemoryBlock bytes, const char* de, const char* a)
    {
        // bytes is a copy, so the caller's block stays as it was for comparison. The length
        // written is that of a, which must therefore not be longer than de. When de is not found
        // the copy comes back unchanged, and the caller has to check for that.
        auto* datos = static_cast<char*> (bytes.getData());
        const auto fin = datos + bytes.getSize();
        const auto donde = std::search (datos, fin, de, de + std::strlen (de));

        if (donde != fin)
            std::memcpy (donde, a, std::strlen (a));

        return bytes;
    }
}

// A new manager that this system cannot start never takes the running one's place, and the notice
// says why; one that starts and ends without saying it is up is replaced by the old one again.
TEST_F (Autoactualizacion, UnGestorQueNoArrancaAquiNoQuitaElQueHay)
{
    auto marcador = conMarcador ("Quorvel");
    auto deOtraMaquina = marcador;
    // Byte 18 is the low half of e_machine in a little-endian ELF header: 62, for x86-64, becomes
    // 183, and the high half stays 0.
    static_cast<unsigned char*> (deOtraMaquina.contenido.getData())[18] = 183;   // e_machine: AArch64
    auto masNuevo = marcador;
    // Both names have ten characters, so nothing else in the file moves and only the version it
    // asks for differs.
    masNuevo.contenido = conCambio (marcador.contenido, "GLIBC_2.34", "GLIBC_2.99");
    ASSERT_FALSE (masNuevo.contenido == marcador.contenido) << "the stand-in asks for GLIBC_2.34";
    // The script answers --version with the expected line, so it gets past the version check;
    // started without arguments it ends at once and never says it is up.
    const auto alMomento = zips::archivo ("Quorvel", "#!/bin/sh\n[ \"$1\" = --version ] && echo \"Quorvel " QUORVEL_VERSION_MARCADOR "\"\nexit 0\n", 0755);

    struct Caso { const char* nombre; zips::Entrada nuevo; juce::String version; juce::String mensaje; };
    const std::vector<Caso> casos {
        { "another machine's program", deOtraMaquina, QUORVEL_VERSION_MARCADOR,
          "No se puede actualizar: el gestor 9.9 no es un programa para Linux x86-64" },
        { "a newer C library than this system's", masNuevo, QUORVEL_VERSION_MARCADOR,
          juce::String::fromUTF8 ("No se puede actualizar: este sistema es demasiado antiguo para el gestor 9.9 (necesita GLIBC_2.99)") },
        { "another version than the catalog's", marcador, "9.8",
          juce::String::fromUTF8 ("No se puede actualizar: el gestor nuevo dice \"Quorvel 9.9\", el catálogo 9.8") },
        { "one that ends without saying it is up", alMomento, QUORVEL_VERSION_MARCADOR,
          juce::String::fromUTF8 ("El gestor 9.9 no ha arrancado: sigue el de antes, el ") + gestor::versionPrograma },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        SetUp();
        publicar (zips::crear ({ caso.nuevo }));
        como.version = caso.version;
        const auto antes = huella (hogar.getChildFile ("app"));

        EXPECT_EQ (gestor::actualizarGestor (como, corte).getErrorMessage(), caso.mensaje);
        EXPECT_EQ (programa.loadFileAsString(), "el gestor de antes");
        // The whole folder is compared, so in the last case, where the new program did take the
        // place for a moment, the old one must be back and no Quorvel.old may remain.
        EXPECT_EQ (huella (hogar.getChildFile ("app")), antes);
        EXPECT_TRUE (trabajos().isEmpty());
    }
}

TEST_F (Autoactualizacion, ElEjecutableSeBuscaComoArchivoEnCualquierCarpeta)
{
    // The program is neither the first entry nor at the top of the archive, so it has to be found
    // by its file name.
    publicar (zips::crear ({ zips::archivo ("README", "x"), conMarcador ("quorvel-1.2/bin/Quorvel") }));
    ASSERT_TRUE (gestor::actualizarGestor (como, corte).wasOk());
    EXPECT_EQ (bytesDe (programa), bytesDe (juce::File (QUORVEL_MARCADOR)));

    // A folder of that name does not count.
    SetUp();
    publicar (zips::crear ({ zips::archivo ("Quorvel/leeme", "x") }));
    EXPECT_EQ (gestor::actualizarGestor (como, corte).getErrorMessage(), "Gestor-linux.zip no trae Quorvel");
    EXPECT_EQ (programa.loadFileAsString(), "el gestor de antes");
}

TEST_F (Autoactualizacion, UnaRutaConBlancosComillasYDolaresNoArrancaNadaMas)
{
    // A shell given this path unquoted or in double quotes would run the two touch commands, and a
    // file named pirata or otro would show it.
    const auto rara = hogar.getChildFile ("una carpeta \"con\" $(touch pirata) 'y' `touch otro`");
    programa = rara.getChildFile ("Quorvel");
    como.ejecutable = programa;
    ASSERT_TRUE (programa.create().wasOk());
    ASSERT_TRUE (programa.replaceWithText ("el gestor de antes"));
    // The names listed are left out of the comparison. The odd folder is among them because the
    // update is meant to change it.
    const auto antes = huella (hogar, { rara.getFileName(), "tmp", "claves", "Quorvel" });

    ASSERT_TRUE (gestor::actualizarGestor (como, corte).wasOk());
    ASSERT_TRUE (arrancoEn (rara));
    EXPECT_EQ (huella (hogar, { rara.getFileName(), "tmp", "claves", "Quorvel" }), antes);
    // A command run from here would leave its file in the working directory, which need not lie
    // under the home that huella covers.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pirata").exists());
}

TEST_F (Autoactualizacion, NingunArchivoHostilLlegaAlEjecutable)
{
    const auto fuera = hogar.getChildFile ("documentos");
    ASSERT_TRUE (fuera.createDirectory().wasOk());
    const auto antes = huella (hogar, { "tmp", "claves", "Quorvel" });

    for (const auto& hostil : zipsHostiles (fuera))
    {
        SCOPED_TRACE (hostil.nombre);
        // The hostile archive gets a good signature, so the update goes past that check and it is
        // the unpacking that has to refuse it.
        publicar (hostil.zip);
        juce::File trabajo;
        // The expected message may name the folder being unpacked into, which is gone when the
        // update returns, so its path is noted while the download runs. The callback refers to
        // this turn's trabajo and has to be set anew on each turn.
        como.avance = [&] (juce::int64, juce::int64) { trabajo = trabajos().getFirst(); };

        const auto mensaje = gestor::actualizarGestor (como, corte).getErrorMessage();
        EXPECT_EQ (mensaje, hostil.mensaje ("Gestor-linux.zip", trabajo.getChildFile ("nuevo")));
        EXPECT_EQ (huella (hogar, { "tmp", "claves", "Quorvel" }), antes);
    }
}

TEST_F (Autoactualizacion, UnNombreDeArchivoQueNoEsSimpleNoSeDescarga)
{
    for (const auto& nombre : { "../Gestor.zip", "/etc/passwd", "~", "" })
    {
        SCOPED_TRACE (nombre);
        como.archivo = nombre;
        EXPECT_EQ (gestor::actualizarGestor (como, corte).getErrorMessage(), juce::String::fromUTF8 ("Nombre no válido: ") + nombre);
        // The server is the same for all four names, so a count of 0 on each turn means that none
        // of them led to a request.
        EXPECT_EQ (servidor.totalPeticiones(), 0);
    }
}

TEST_F (Autoactualizacion, MuertoEnCualquierMomentoDejaUnEjecutableEntero)
{
    // Two new managers in turn, read from local files: the stand-in, and the stand-in with a tail.
    const auto descargas = sitio.carpeta.getChildFile ("descargas");
    auto otro = conMarcador ("Quorvel");
    // The four extra bytes give the two programs different sizes, so the check below can tell
    // either one from a mixture or a cut copy.
    otro.contenido.append ("cola", 4);
    const juce::MemoryBlock versiones[] = { conMarcador ("Quorvel").contenido, otro.contenido };

    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE (zips::guardar (descargas.getChildFile ("G" + juce::String (i) + ".zip"), zips::crear ({ i == 0 ? conMarcador ("Quorvel") : otro })));

    // The helper takes the folder's address, the key and the program, followed by a name and a
    // signature for each archive.
    juce::StringArray orden { QUORVEL_AYUDANTE, "--actualizar-sin-fin",
                              juce::URL (descargas).toString (false) + "/", clave, programa.getFullPathName() };

    for (int i = 0; i < 2; ++i)
        orden.addArray ({ "G" + juce::String (i) + ".zip", firmar (hogar.getChildFile ("claves"), descargas.getChildFile ("G" + juce::String (i) + ".zip")) });

    // The program starts as one of the two versions, so even a child killed before its first
    // replacement must leave one of them.
    ASSERT_TRUE (programa.replaceWithData (versiones[0].getData(), versiones[0].getSize()));
    ASSERT_TRUE (programa.setExecutePermission (true));
    // A fixed seed gives the same series of delays on each run.
    juce::Random azar (5);

    for (int vez = 0; vez < 20; ++vez)
    {
        SCOPED_TRACE (vez);
        Proceso hijo (orden);
        ASSERT_TRUE (hijo.empezado());
        // nextInt (300) gives 0 to 299, so the child lives between 30 and 329 ms before it is
        // killed.
        dejarPasarSinMensajes (30 + azar.nextInt (300));
        hijo.enviarSenal (SIGKILL);
        ASSERT_TRUE (hijo.esperarFin (5000));

        // The program is not restored between turns: the next child starts from whatever this kill
        // left, work folder included, and must cope with it. The bit 0100 below is the owner's
        // right to execute.
        const auto ahora = bytesDe (programa);
        EXPECT_TRUE (ahora == versiones[0] || ahora == versiones[1]) << ahora.getSize() << " bytes";
        EXPECT_EQ (modoDe (programa) & 0100, 0100);
    }
}

TEST_F (Autoactualizacion, UnaSumaQueNoCuadraNoDesempaquetaNada)
{
    // A SHA-256 sum has 32 bytes, written as 64 hexadecimal digits.
    const auto buena = gestor::sumaDe (sitio.carpeta.getChildFile ("descargas/Gestor-linux.zip"));
    ASSERT_EQ (buena.length(), 64);

    struct Caso { const char* nombre; juce::String suma; bool exigir; };
    // An empty sum is refused only when exigirSuma asks for one; the other tests leave both fields
    // alone and their updates go through.
    const std::vector<Caso> casos {
        { "the sum of other bytes", juce::String::repeatedString ("0", 64), false },
        { "no sum where one must be", {}, true },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        como.sha256 = caso.suma;
        como.exigirSuma = caso.exigir;
        const auto antes = huella (hogar.getChildFile ("app"));

        EXPECT_EQ (gestor::actualizarGestor (como, corte).getErrorMessage(), juce::String::fromUTF8 ("Suma no válida: Gestor-linux.zip"));
        EXPECT_EQ (huella (hogar.getChildFile ("app")), antes);
        EXPECT_TRUE (trabajos().isEmpty());
    }

    // exigirSuma is still true from the last case, so this also shows that the right sum satisfies
    // the demand. The refused cases changed neither the program nor the archive, so no new SetUp
    // is needed.
    como.sha256 = buena;
    ASSERT_TRUE (gestor::actualizarGestor (como, corte).wasOk());
    EXPECT_EQ (bytesDe (programa), bytesDe (juce::File (QUORVEL_MARCADOR)));
    EXPECT_TRUE (arrancoEn (programa.getParentDirectory()));
}

TEST_F (Autoactualizacion, MientrasOtroGestorTrabajaSeEsperaYLaEsperaSeCorta)
{
    gestor::Cerrojo otro;
    ASSERT_TRUE (otro.tomar (gestor::archivoCerrojo(), sinCortar(), {}).wasOk());
    // Taken with the lock already held, so whatever taking it leaves on the disk counts both
    // before and after.
    const auto antes = huella (hogar, { "claves" });

    std::atomic<int> esperas { 0 };
    como.esperando = [&] { ++esperas; };
    auto r = gestor::Resultado::ok();
    std::thread trabajo ([&] { r = gestor::actualizarGestor (como, corte); });

    ASSERT_TRUE (esperarSinMensajes ([&] { return esperas > 0; }));

    // This pause gives an update that ignored the lock the time to reach the server, so that the
    // count of 0 below means something.
    dejarPasarSinMensajes();
    EXPECT_EQ (servidor.totalPeticiones(), 0) << "nothing is done while the other manager works";
    corte.cortar();
    // The clock starts after the cut, so the time measured is what the waiting thread needs to
    // notice it and return.
    const auto desde = juce::Time::getMillisecondCounter();
    trabajo.join();

    EXPECT_LT (juce::Time::getMillisecondCounter() - desde, msEnSeguida) << "a cut wait ends at once, long before a closing window gives up on its job";
    // esperando is called once for the whole wait and not at each try. This count and r are read
    // after join, when the other thread can no longer write them.
    EXPECT_EQ (esperas, 1);
    EXPECT_EQ (r.getErrorMessage(), "cancelado");
    EXPECT_EQ (huella (hogar, { "claves" }), antes);
}

TEST_F (Autoactualizacion, TrasEsperarAOtroGestorSeActualiza)
{
    // An optional lets the test release the lock at a chosen moment, by destroying its holder.
    std::optional<gestor::Cerrojo> otro;
    otro.emplace();
    ASSERT_TRUE (otro->tomar (gestor::archivoCerrojo(), sinCortar(), {}).wasOk());

    std::atomic<bool> esperando { false };
    como.esperando = [&] { esperando = true; };
    // Starts as a failure, so that the check at the end passes only if the thread has stored a
    // good result.
    auto r = gestor::Resultado::fallo ("sin acabar");
    std::thread trabajo ([&] { r = gestor::actualizarGestor (como, corte); });

    ASSERT_TRUE (esperarSinMensajes ([&] { return esperando.load(); }));

    // The lock is still held here, so the program must be the old one; the reset that follows is
    // what lets the update go on.
    EXPECT_EQ (programa.loadFileAsString(), "el gestor de antes");
    otro.reset();
    trabajo.join();

    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (bytesDe (programa), bytesDe (juce::File (QUORVEL_MARCADOR)));
    EXPECT_TRUE (trabajos().isEmpty());
}
