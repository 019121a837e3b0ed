/*
 * Runs the maker's command-line tools, QUORVEL_PUBLICAR and QUORVEL_FIRMAR, as separate processes
 * on a temporary folder that holds a draft catalog and small archives. What they write is then
 * read back with the manager's own functions, such as leerCatalogo, leerFirmado and firma::valida,
 * so both sides must agree on the format. Refused calls are checked by exit code, by the exact
 * lines printed and by a print of the folder from before and after. The fixture's SetUp writes the
 * archives and the draft that the tests then alter, and table tests call it again for each case.
 */
#include <Arbol.h>
#include <Firmas.h>
#include <Hogar.h>
#include <PaquetesReales.h>
#include <Proceso.h>
#include <ServidorPrueba.h>
#include <Zips.h>
#include <ZipsReales.h>
#include <base/Fecha.h>
#include <base/Programa.h>
#include <catalogo/Catalogo.h>
#include <catalogo/CatalogoFirmado.h>
#include <catalogo/Comprobacion.h>
#include <catalogo/ConjuntoClaves.h>
#include <catalogo/Versiones.h>
#include <confianza/Firma.h>
#include <confianza/Suma.h>
#include <disco/Disco.h>
#include <gtest/gtest.h>

namespace
{
    // One key pair for the whole program, made while globals are initialised, before main runs. It
    // is a folder with the files "secreta" and "publica", the layout that the folders filled by
    // nuevaClave have too, so publica() reads either.
    const auto claves = clavesDePrueba();

    juce::String publica (const juce::File& carpeta)
    {
        // Trimmed because the key is compared as text and handed on as an argument, where a line
        // end would make it a different key.
        return carpeta.getChildFile ("publica").loadFileAsString().trim();
    }

    // A public key as openssl reads it: the raw key after the fixed prefix of an Ed25519 key's DER form.
    juce::String pemDe (const juce::String& claveBase64)
    {
        juce::MemoryBlock der;
        // These 12 bytes and the 32 of the key make 44, which is 60 characters of base64. That
        // fits in one PEM line of 64, so the text needs no wrapping.
        der.loadFromHexString ("302a300506032b6570032100");
        juce::MemoryBlock clave;
        EXPECT_TRUE (gestor::firma::deBase64 (claveBase64, 32, clave));
        der.append (clave.getData(), clave.getSize());
        return "-----BEGIN PUBLIC KEY-----\n" + gestor::firma::aBase64 (der) + "\n-----END PUBLIC KEY-----\n";
    }

    // A manager's archive whose program is this script: asked for its version, it runs `orden`.
    juce::MemoryBlock gestorQue (const juce::String& orden)
    {
        // The script ends in 9 unless its arguments are exactly "--version", so a tool that
        // started the program in some other way would see it fail. The program sits in a folder
        // here and at the root in gestorDePrueba; both places have to be found.
        return zips::crear ({ zips::archivo ("Quorvel/Quorvel", "#!/bin/sh\n[ \"$*\" = --version ] || exit 9\n" + orden + "\n", 0755) });
    }

    bool cc (const juce::File& carpeta, const juce::StringArray& argumentos)
    {
        juce::StringArray orden { "cc" };
        orden.addArray (argumentos);
        // Runs in carpeta because the callers name sources, outputs and "-L." relative to it.
        return reales::ejecutar (orden, carpeta);
    }

    // C++'s library as the linker sees it, made in carpeta as libstdc++.so.6: its one function,
    // quorvel_cxx, is defined at `version` ("GLIBCXX_3.4.32"), so whatever links it asks for that
    // version by name, as what a newer compiler builds asks it of the system's C++ library.
    juce::File bibliotecaCxx (const juce::File& carpeta, const juce::String& version)
    {
        EXPECT_TRUE (carpeta.createDirectory().wasOk());
        EXPECT_TRUE (carpeta.getChildFile ("cxx.c").replaceWithText ("int quorvel_cxx (void) { return 1; }\n"));
        // The version script ties quorvel_cxx to the given version and hides the other symbols.
        // The linker copies that version name into whatever links the library, and that record is
        // what the publishing tool reports.
        EXPECT_TRUE (carpeta.getChildFile ("cxx.map").replaceWithText (version + " { global: quorvel_cxx; local: *; };\n"));
        // The soname is the name that a program linked to this library asks for when it is loaded,
        // so it has to be the real one of the C++ library for the tool to take it as such.
        EXPECT_TRUE (cc (carpeta, { "-shared", "-fPIC", "-nostartfiles", "-Wl,-soname,libstdc++.so.6", "-Wl,--version-script=cxx.map",
                                    "-o", "libstdc++.so.6", "cxx.c" }));
        return carpeta.getChildFile ("libstdc++.so.6");
    }

    // The bytes of a plugin's library that calls the C++ library of bibliotecaCxx and asks nothing
    // of C's.
    juce::MemoryBlock pluginConCxx (const juce::File& cxx)
    {
        const auto carpeta = cxx.getParentDirectory();
        EXPECT_TRUE (carpeta.getChildFile ("plugin.c").replaceWithText ("int quorvel_cxx (void);\nint plugin (void) { return quorvel_cxx(); }\n"));
        // "-l:" asks for a file of exactly that name, which "-L." finds in this folder.
        // -nostartfiles leaves out the compiler's start files, which would bring references of
        // their own to the C library and spoil the case of a plugin that asks nothing of it.
        EXPECT_TRUE (cc (carpeta, { "-shared", "-fPIC", "-nostartfiles", "-o", "plugin.so", "plugin.c", "-L.", "-l:libstdc++.so.6" }));
        return bytesDe (carpeta.getChildFile ("plugin.so"));
    }

    // A manager's archive with the test build's own program in it, stored as it is.
    juce::MemoryBlock gestorDePrueba()
    {
        zips::Entrada programa;
        programa.nombre = "Quorvel";
        programa.modo = 0755;
        EXPECT_TRUE (juce::File (QUORVEL_EJECUTABLE).loadFileAsData (programa.contenido));
        // The false stores the program uncompressed, which spares the time of packing a large
        // file.
        return zips::crear ({ programa }, false);
    }

    // A call of one of the maker's tools that must end with codigo and change nothing in carpeta;
    // linea is what it says after its name, nothing to compare for a call of the wrong form.
    struct Llamada { juce::StringArray orden; int codigo; juce::String linea; };

    void comprobarLlamadas (const std::vector<Llamada>& llamadas, const juce::File& carpeta, const juce::String& herramienta)
    {
        // Taken once, before the first call, so a change made by one call also fails the checks of
        // those after it. The folder must therefore be ready before the table is run.
        const auto antes = huella (carpeta);

        for (const auto& llamada : llamadas)
        {
            SCOPED_TRACE (llamada.orden.joinIntoString (" "));
            Proceso proceso (llamada.orden);
            ASSERT_TRUE (proceso.esperarFin (20000));
            EXPECT_EQ (proceso.codigo(), llamada.codigo) << proceso.salida();
            EXPECT_EQ (huella (carpeta), antes);

            if (llamada.linea.isNotEmpty())
            {
                // The whole output is compared, so a second message or a stray line fails too.
                // Calls of the wrong form leave linea empty, as their usage text is not fixed
                // here.
                EXPECT_EQ (proceso.salida().trim(), herramienta + ": " + llamada.linea);
            }
        }
    }
}

class Publicar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Called by gtest before each test and again by the table tests for each case. It writes
        // the three archives and the draft anew under the same names, but removes nothing else
        // from carpeta: files or folders that a case adds stay until that case's test deals with
        // them.
        vaciarHogar();
        // Raz's bundle lies inside a folder of the archive and Eco's at its root, so the ordinary
        // publication already covers both layouts.
        guardar ("Raz-linux.zip", zips::crear (zips::bundle ("Raz", "2.1.0", "Raz 2.1.0/")));
        guardar ("Eco-linux.zip", zips::crear (zips::bundle ("Eco", "1.0")));
        guardar ("Quorvel-linux.zip", gestorQue ("echo 'Quorvel 1.3.0'"));
        // The draft has no sums, sizes or dates, since filling them in is the tool's work. Eco's
        // Windows archive and solo-mac's do not exist in the folder: publishing from Linux has to
        // leave those entries alone instead of missing their files.
        ASSERT_TRUE (borrador.replaceWithText (juce::String::fromUTF8 (R"({
  "gestor": { "version": "1.3.0", "sistemas": { "Linux": { "archivo": "Quorvel-linux.zip" } } },
  "plugins": [
    { "id": "raz", "nombre": "Raz", "imagen": "https://www.quorvel.example/img/raz.png",
      "descripcion": { "es": "Reverberación de placa", "en": "Plate reverb" },
      "sistemas": { "Linux": { "version": "2.1.0", "archivo": "Raz-linux.zip", "bundle": "Raz" } } },
    { "id": "eco", "nombre": "Eco", "imagen": "",
      "sistemas": { "Linux": { "version": "1.0", "archivo": "Eco-linux.zip", "bundle": "Eco" },
                    "Windows": { "version": "1.0", "archivo": "Eco-win.zip", "bundle": "Eco" } } },
    { "id": "solo-mac", "imagen": "", "sistemas": { "macOS": { "archivo": "no-esta.zip" } } }
  ]
}
)")));
    }

    void guardar (const juce::String& nombre, const juce::MemoryBlock& zip)
    {
        // An ASSERT leaves just this function, not the test that called it; the failure is
        // recorded all the same.
        ASSERT_TRUE (zips::guardar (carpeta.getChildFile (nombre), zip));
    }

    struct Salida
    {
        int codigo;
        juce::String texto;
    };

    Salida publicar (const juce::StringArray& mas = {})
    {
        // The folder and the everyday secret key come first and whatever a test adds goes after
        // them, as in publicar ({ "7" }) for a catalog that lasts seven days. Standard output is
        // returned whole, so that warnings can be read from a successful run too.
        juce::StringArray orden { QUORVEL_PUBLICAR, carpeta.getFullPathName(), claves.getChildFile ("secreta").getFullPathName() };
        orden.addArray (mas);
        Proceso p (orden);
        EXPECT_TRUE (p.esperarFin (60000));
        return { p.codigo(), p.salida() };
    }

    // Declared first because the paths below are taken from it, and members are initialised in
    // order. They are destroyed in reverse, so the folder outlives the paths.
    CarpetaTemporal sitio;
    juce::File carpeta = sitio.carpeta;
    juce::File borrador = carpeta.getChildFile ("catalogo.json");
    juce::File firma = carpeta.getChildFile ("catalogo.json.firma");
    juce::File firmado = carpeta.getChildFile ("catalogo.firmado.json");
};

TEST_F (Publicar, RellenaSumasYFechasYFirmaLoQueElGestorCompruebara)
{
    // Together with the clock read after the run, this brackets the publication date: it must fall
    // between the two.
    const auto antes = gestor::segundosAhora();
    auto p = publicar ({ "7" });
    ASSERT_EQ (p.codigo, 0) << p.texto;

    const auto json = juce::JSON::parse (borrador);
    const auto c = gestor::leerCatalogo (json, "Linux");
    // The draft lists three plugins, but leerCatalogo keeps those with an entry for the system
    // asked for, and solo-mac has none for Linux.
    ASSERT_EQ (c.plugins.size(), 2);
    EXPECT_EQ (c.plugins[0].sha256, gestor::sumaDe (carpeta.getChildFile ("Raz-linux.zip")));
    EXPECT_EQ (c.plugins[1].sha256, gestor::sumaDe (carpeta.getChildFile ("Eco-linux.zip")));
    EXPECT_EQ (c.plugins[0].bytes, carpeta.getChildFile ("Raz-linux.zip").getSize());
    EXPECT_EQ (c.plugins[0].descripcionEs, juce::String::fromUTF8 ("Reverberación de placa"));
    EXPECT_TRUE (borrador.loadFileAsString().contains (juce::String::fromUTF8 ("Reverberación"))) << "texts stay readable";
    EXPECT_EQ (c.sumaGestor, gestor::sumaDe (carpeta.getChildFile ("Quorvel-linux.zip")));
    EXPECT_EQ (json["gestor"]["sistemas"]["Linux"]["bytes"].toString(), juce::String (carpeta.getChildFile ("Quorvel-linux.zip").getSize()));
    EXPECT_FALSE (json["plugins"][1]["sistemas"]["Windows"].hasProperty ("sha256")) << "other systems are left alone";

    const auto publica = claves.getChildFile ("publica").loadFileAsString().trim();
    EXPECT_TRUE (gestor::firma::valida (bytesDe (carpeta.getChildFile ("Quorvel-linux.zip")), c.firmaGestor, publica));
    // The signature covers the file's exact bytes, not its meaning as JSON. Writing the draft
    // again after signing, even with the same values, could break it, so the dates and sums have
    // to be in place before the signature is made.
    EXPECT_TRUE (gestor::firma::valida (bytesDe (borrador), firma.loadFileAsString(), publica));

    // The signed document holds the very bytes of the catalog, and its signature.
    gestor::DocumentoFirmado leido;
    ASSERT_EQ (gestor::leerFirmado (bytesDe (firmado), leido), gestor::LecturaFirmado::leido);
    EXPECT_EQ (leido.bytes, bytesDe (borrador));
    EXPECT_EQ (leido.firma, firma.loadFileAsString().trim());
    EXPECT_EQ (leido.conjunto, 0) << "no set of keys is published in the folder";
    EXPECT_EQ (juce::JSON::parse (firmado)["formato"], juce::var (1));

    // Lines end in LF, as every tool that reads the file and the web server expect.
    const auto texto = bytesDe (borrador).toString();
    EXPECT_TRUE (texto.startsWith ("{\n")) << texto.substring (0, 10);
    EXPECT_FALSE (texto.containsChar ('\r'));
    EXPECT_TRUE (texto.endsWith ("}\n"));

    const auto publicado = gestor::leerFechaUtc (c.publicado);
    ASSERT_TRUE (publicado.has_value());
    EXPECT_GE (*publicado, antes);
    EXPECT_LE (*publicado, gestor::segundosAhora());
    // Seven days are 7 * 86400 = 604800 seconds, counted from the publication date in the file and
    // not from the clock, so the sum is exact.
    EXPECT_EQ (gestor::leerFechaUtc (c.caduca), *publicado + 7 * 86400);

    // Without DÍAS the catalog lasts 30 days; publishing again keeps the catalog as it was otherwise.
    p = publicar();
    ASSERT_EQ (p.codigo, 0) << p.texto;
    const auto otra = gestor::leerCatalogo (juce::JSON::parse (borrador), "Linux");
    EXPECT_EQ (gestor::leerFechaUtc (otra.caduca), *gestor::leerFechaUtc (otra.publicado) + 30 * 86400);
    EXPECT_GE (*gestor::leerFechaUtc (otra.publicado), *publicado) << "never dated before the catalog it replaces";
    EXPECT_EQ (otra.plugins[0].sha256, c.plugins[0].sha256);
    // Hidden names are searched because a file written beside its target and then renamed into
    // place would show up here if it were left behind.
    EXPECT_EQ (carpeta.findChildFiles (juce::File::findFilesAndDirectories, false, ".*").size(), 0) << "no hidden sibling is left";
}

TEST_F (Publicar, ElGestorLeeLaPublicacionDelDocumentoFirmado)
{
    auto p = publicar();
    ASSERT_EQ (p.codigo, 0) << p.texto;

    ServidorPrueba servidor (carpeta);
    gestor::Catalogo c;
    gestor::Corte corte;
    // A manager whose build knows one key, as set number 1, and no backup keys. The last braces
    // are the other half of Confianza, left empty.
    const gestor::Confianza confianza { gestor::conjuntoDeLaCompilacion (1, { claves.getChildFile ("publica").loadFileAsString().trim() }, {}), {} };
    const auto r = gestor::comprobarCatalogo (gestor::Origen (servidor.direccion ("catalogo.json")), c, corte, confianza);

    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_TRUE (c.firmado);
    EXPECT_EQ (c.plugins.size(), 2);
    // The address given is that of catalogo.json, yet the single request goes to the signed
    // document. A second request would mean that the manager had fallen back to the catalog and
    // its separate signature, which could come from two different publications.
    EXPECT_EQ (servidor.peticiones ("catalogo.firmado.json"), 1);
    EXPECT_EQ (servidor.totalPeticiones(), 1);
}

TEST_F (Publicar, ConOtraClaveFirmaParaLosGestoresDeCadaUna)
{
    CarpetaTemporal otras;
    const auto nueva = otras.carpeta.getChildFile ("nueva");
    // A public key has 32 bytes, and base64 writes those in 44 characters; another length means
    // that no key was made.
    ASSERT_EQ (nuevaClave (nueva).length(), 44);
    auto p = publicar ({ "--otra-clave", nueva.getChildFile ("secreta").getFullPathName(), "7" });
    ASSERT_EQ (p.codigo, 0) << p.texto;

    // The first key signs what managers before the list read: the catalog's signature file, the
    // document's own signature and the manager's archive.
    const auto vieja = claves.getChildFile ("publica").loadFileAsString().trim();
    const auto suya = nueva.getChildFile ("publica").loadFileAsString().trim();
    const auto texto = bytesDe (borrador);
    EXPECT_TRUE (gestor::firma::valida (texto, firma.loadFileAsString(), vieja));
    EXPECT_TRUE (gestor::firma::valida (bytesDe (carpeta.getChildFile ("Quorvel-linux.zip")),
                                        gestor::leerCatalogo (juce::JSON::parse (borrador), "Linux").firmaGestor, vieja));

    gestor::DocumentoFirmado leido;
    ASSERT_EQ (gestor::leerFirmado (bytesDe (firmado), leido), gestor::LecturaFirmado::leido);
    const auto& firmas = leido.firmas;
    EXPECT_EQ (leido.bytes, texto);
    EXPECT_TRUE (gestor::firma::valida (texto, leido.firma, vieja));
    // The order counts: the key given first on the command line signs first, and the one from
    // --otra-clave follows.
    ASSERT_EQ (firmas.size(), 2u);
    EXPECT_EQ (firmas[0].clave, vieja);
    EXPECT_EQ (firmas[1].clave, suya);

    for (const auto& una : firmas)
        EXPECT_TRUE (gestor::firma::valida (texto, una.firma, una.clave)) << una.clave;

    // A manager of either key believes the publication.
    ServidorPrueba servidor (carpeta);

    for (const auto& clave : { vieja, suya })
    {
        SCOPED_TRACE (clave);
        // The home is emptied so that the second manager starts without anything the first may
        // have kept there from its check.
        vaciarHogar();
        gestor::Catalogo c;
        gestor::Corte corte;
        // The build here trusts one key and nothing else, so success for both keys shows that the
        // reader looks through the list for a signature it knows and does not stop at the first.
        const auto r = gestor::comprobarCatalogo (gestor::Origen (servidor.direccion ("catalogo.json")), c, corte,
                                                  { gestor::conjuntoDeLaCompilacion (1, { clave }, {}), {} });
        EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
        EXPECT_TRUE (c.firmado);
    }
}

TEST_F (Publicar, LosConjuntosDeClavesSeAnuncianYCadaErrorDeLaHerramientaSeNombra)
{
    CarpetaTemporal otras;
    const auto reserva = otras.carpeta.getChildFile ("reserva"), nueva = otras.carpeta.getChildFile ("nueva");
    ASSERT_EQ (nuevaClave (reserva).length(), 44);
    ASSERT_EQ (nuevaClave (nueva).length(), 44);
    // The arguments are the set's number, the pair that signs it, the everyday pair and the backup
    // pairs. Set 2 moves the everyday key to nueva; set 3 moves it back to claves, the pair that
    // publicar signs with.
    ASSERT_TRUE (publicarConjunto (carpeta, 2, reserva, nueva, { reserva }));
    ASSERT_TRUE (publicarConjunto (carpeta, 3, reserva, claves, { reserva }));

    // The signed document announces the newest set in the folder, for managers to walk to.
    auto p = publicar();
    ASSERT_EQ (p.codigo, 0) << p.texto;
    gestor::DocumentoFirmado leido;
    ASSERT_EQ (gestor::leerFirmado (bytesDe (firmado), leido), gestor::LecturaFirmado::leido);
    EXPECT_EQ (leido.conjunto, 3);

    // Each set is believed by the one before it.
    gestor::ConjuntoClaves segundo;
    // The trusted keys come first and the backup keys, which are among them, second. Set 2 is
    // signed by reserva, a backup key of this set, which is what lets a manager accept it.
    const auto primero = gestor::conjuntoDeLaCompilacion (1, { publica (claves), publica (reserva) }, { publica (reserva) });
    ASSERT_TRUE (gestor::leerConjuntoSiguiente (bytesDe (carpeta.getChildFile ("claves-2.json")), primero, "claves-2.json", segundo).wasOk());
    EXPECT_EQ (segundo, (gestor::ConjuntoClaves { 2, { publica (nueva), publica (reserva) }, { publica (reserva) } }));

    const auto en = [] (const juce::File& k, const char* mitad) { return k.getChildFile (mitad).getFullPathName(); };
    const auto carpetaTexto = carpeta.getFullPathName();
    // The order after "conjunto" is folder, number, signer's secret key, everyday public key and
    // backup public keys. The first call lacks a backup key and is a call of the wrong form, so it
    // ends in 2; the rest have the right form and a bad value, so they end in 1. Sets 2 and 3 were
    // published above, which makes number 3 a file that must not be overwritten, while 4 is free.
    comprobarLlamadas ({
        { { QUORVEL_FIRMAR, "conjunto", carpetaTexto, "4", en (reserva, "secreta"), en (nueva, "publica") }, 2, {} },
        { { QUORVEL_FIRMAR, "conjunto", carpetaTexto, "1", en (reserva, "secreta"), en (nueva, "publica"), en (reserva, "publica") }, 1,
          juce::String::fromUTF8 ("número de conjunto no válido: 1 (el primero, 1, es el de la compilación)") },
        { { QUORVEL_FIRMAR, "conjunto", carpetaTexto, "cuatro", en (reserva, "secreta"), en (nueva, "publica"), en (reserva, "publica") }, 1,
          juce::String::fromUTF8 ("número de conjunto no válido: cuatro (el primero, 1, es el de la compilación)") },
        { { QUORVEL_FIRMAR, "conjunto", carpetaTexto, "4", en (reserva, "publica"), en (nueva, "publica"), en (reserva, "publica") }, 1,
          juce::String::fromUTF8 ("clave secreta no válida: ") + en (reserva, "publica") },
        { { QUORVEL_FIRMAR, "conjunto", carpetaTexto, "4", en (reserva, "secreta"), en (nueva, "secreta"), en (reserva, "publica") }, 1,
          juce::String::fromUTF8 ("clave pública no válida: ") + en (nueva, "secreta") },
        { { QUORVEL_FIRMAR, "conjunto", carpetaTexto, "4", en (reserva, "secreta"), en (nueva, "publica"), en (nueva, "publica") }, 1,
          "la clave de reserva no puede ser la diaria: " + en (nueva, "publica") },
        { { QUORVEL_FIRMAR, "conjunto", carpetaTexto, "3", en (reserva, "secreta"), en (nueva, "publica"), en (reserva, "publica") }, 1,
          "ya existe " + carpeta.getChildFile ("claves-3.json").getFullPathName() },
    }, carpeta, "quorvel-firmar");
}

// The manager's archive is signed apart by a backup key, which never comes to the publishing
// computer; the tool takes its signature, checks it, keeps it while it is the archive's, and warns
// when a manager that knows backup keys would refuse the archive.
TEST_F (Publicar, LaFirmaDeReservaDelGestorSeCompruebaSeGuardaYSuFaltaSeAvisa)
{
    CarpetaTemporal otras;
    const auto reserva = otras.carpeta.getChildFile ("reserva"), segunda = otras.carpeta.getChildFile ("segunda");
    ASSERT_EQ (nuevaClave (reserva).length(), 44);
    ASSERT_EQ (nuevaClave (segunda).length(), 44);
    const auto archivo = carpeta.getChildFile ("Quorvel-linux.zip");
    // Signs the archive as it is at the moment of the call. Made once and kept, the signature
    // would no longer match after Quorvel-linux.zip is replaced further down.
    const auto dadaPor = [&] (const juce::File& par) { return juce::StringArray { "--firma-gestor", publica (par), firmar (par, archivo) }; };
    // The same advice closes both warnings, so it is written once; the texts must match the tool's
    // output letter by letter.
    const auto como = juce::String::fromUTF8 (" (firma Quorvel-linux.zip sin conexión con quorvel-firmar firmar RESERVA/secreta Quorvel-linux.zip "
                                              "y da la firma con --firma-gestor CLAVE_PUBLICA FIRMA)");
    const auto soloDiaria = "aviso: gestor: Quorvel-linux.zip lleva solo la firma de la clave diaria: los gestores hechos con claves de reserva "
                            "no lo instalan" + como;
    const auto sinReservaDe = [&] (const char* conjunto)
    {
        return "aviso: gestor: Quorvel-linux.zip no lleva la firma de ninguna clave de reserva de " + juce::String (conjunto)
             + ": los gestores que lo conocen no lo instalan" + como;
    };
    // The tool's warnings about the manager, one a line.
    const auto avisos = [] (const Salida& p)
    {
        juce::StringArray suyos;

        for (const auto& linea : juce::StringArray::fromLines (p.texto))
            if (linea.startsWith ("aviso: gestor"))
                suyos.add (linea);

        return suyos.joinIntoString ("\n");
    };
    // Whether the published catalog gives a manager of the build's keys, with reserva as its
    // backup key, the signature it asks for, as the self-update reads it.
    const auto loInstala = [&] (const gestor::ConjuntoClaves& conjunto)
    {
        // Reads the draft again on each call, so it speaks of the last publication made and has to
        // come after it.
        const auto c = gestor::leerCatalogo (juce::JSON::parse (borrador), "Linux");
        return gestor::firmadoPorReserva (bytesDe (archivo), c.firmaGestor, c.firmasGestor, conjunto);
    };
    // The manager that the test follows through the first publications: it trusts both keys but
    // counts only reserva as a backup key.
    const auto primero = gestor::conjuntoDeLaCompilacion (1, { publica (claves), publica (reserva) }, { publica (reserva) });

    // The everyday key's alone: published, with a warning, and refused by a manager with backup keys.
    auto p = publicar();
    ASSERT_EQ (p.codigo, 0) << p.texto;
    EXPECT_EQ (avisos (p), soloDiaria);
    EXPECT_FALSE (loInstala (primero));
    EXPECT_TRUE (loInstala (gestor::conjuntoDeLaCompilacion (1, { publica (claves) }, {}))) << "a build of one key takes it as before";

    // With the backup key's signature it is taken, and the signature stays in the draft for the
    // next publication of the same archive.
    p = publicar (dadaPor (reserva));
    ASSERT_EQ (p.codigo, 0) << p.texto;
    EXPECT_TRUE (avisos (p).isEmpty()) << p.texto;
    EXPECT_TRUE (loInstala (primero));
    const auto publicadas = gestor::leerCatalogo (juce::JSON::parse (borrador), "Linux").firmasGestor;
    ASSERT_EQ (publicadas.size(), 1u);
    EXPECT_EQ (publicadas[0].clave, publica (reserva));

    p = publicar();
    ASSERT_EQ (p.codigo, 0) << p.texto;
    EXPECT_TRUE (avisos (p).isEmpty()) << p.texto;
    EXPECT_TRUE (loInstala (primero));

    // A new archive under the same name: the old signature is not its own and goes.
    guardar ("Quorvel-linux.zip", gestorQue ("echo 'Quorvel 1.3.0' # otro"));
    p = publicar();
    ASSERT_EQ (p.codigo, 0) << p.texto;
    EXPECT_EQ (avisos (p), soloDiaria);
    EXPECT_TRUE (gestor::leerCatalogo (juce::JSON::parse (borrador), "Linux").firmasGestor.empty());
    // The property is removed and not left as an empty list.
    EXPECT_FALSE (juce::JSON::parse (borrador)["gestor"]["sistemas"]["Linux"].hasProperty ("firmas"));

    // With a set in the folder, the backup keys are that set's.
    ASSERT_TRUE (publicarConjunto (carpeta, 2, reserva, claves, { segunda }));
    const auto segundo = gestor::conjuntoDeLaCompilacion (2, { publica (claves), publica (segunda) }, { publica (segunda) });
    // This signature is genuine and is accepted, but its key is not a backup key of set 2. The
    // tool publishes and warns; it does not refuse, because managers that still hold the first set
    // can use it.
    p = publicar (dadaPor (reserva));
    ASSERT_EQ (p.codigo, 0) << p.texto;
    EXPECT_EQ (avisos (p), sinReservaDe ("claves-2.json"));
    EXPECT_FALSE (loInstala (segundo));

    p = publicar (dadaPor (segunda));
    ASSERT_EQ (p.codigo, 0) << p.texto;
    EXPECT_TRUE (avisos (p).isEmpty()) << p.texto;
    EXPECT_TRUE (loInstala (segundo));
    // reserva's signature from the run before is kept beside segunda's because the archive has not
    // changed in between, so managers of either set find one they accept.
    EXPECT_EQ (gestor::leerCatalogo (juce::JSON::parse (borrador), "Linux").firmasGestor.size(), 2u) << "both signatures are the archive's";
}

TEST_F (Publicar, UnaFirmaDelGestorQueNoEsLaDeSuArchivoSeRechaza)
{
    CarpetaTemporal otras;
    const auto reserva = otras.carpeta.getChildFile ("reserva"), otra = otras.carpeta.getChildFile ("otra");
    ASSERT_EQ (nuevaClave (reserva).length(), 44);
    ASSERT_EQ (nuevaClave (otra).length(), 44);
    const auto archivo = carpeta.getChildFile ("Quorvel-linux.zip");
    // A real signature by the right key, but over another file. It shows that the tool checks the
    // signature against the archive's bytes and does not settle for its form.
    const auto deRaz = firmar (reserva, carpeta.getChildFile ("Raz-linux.zip"));
    const auto noEsLaDe = [] (const juce::String& clave) { return "gestor: la firma dada con --firma-gestor para la clave " + clave + " no es la de Quorvel-linux.zip"; };

    struct Caso { const char* nombre; juce::StringArray mas; std::function<void()> preparar; juce::StringArray lineas; };
    // The case "one good, one bad" names the same key twice: a good signature must not cover for a
    // bad one, and one error line is expected for the pair. In the last case the draft loses the
    // manager's archive name, so there is nothing for the signature to belong to.
    const std::vector<Caso> casos {
        { "another key's", { "--firma-gestor", publica (reserva), firmar (otra, archivo) }, {}, { noEsLaDe (publica (reserva)) } },
        { "of another archive", { "--firma-gestor", publica (reserva), deRaz }, {}, { noEsLaDe (publica (reserva)) } },
        { "no key", { "--firma-gestor", "clave", firmar (reserva, archivo) }, {}, { noEsLaDe ("clave") } },
        { "no signature", { "--firma-gestor", publica (reserva), "firma" }, {}, { noEsLaDe (publica (reserva)) } },
        { "one good, one bad", { "--firma-gestor", publica (otra), firmar (otra, archivo), "--firma-gestor", publica (otra), deRaz }, {},
          { noEsLaDe (publica (otra)) } },
        { "no manager to sign", { "--firma-gestor", publica (reserva), firmar (reserva, archivo) },
          [&] { ASSERT_TRUE (borrador.replaceWithText (borrador.loadFileAsString().replace ("\"archivo\": \"Quorvel-linux.zip\"", "\"nota\": \"\""))); },
          { "gestor: --firma-gestor sin gestor para Linux en catalogo.json" } },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        // Writes the archives and the draft again for the case. The signatures in the table were
        // made before this, so the good ones hold only while the new archive comes out with the
        // same bytes.
        SetUp();

        if (caso.preparar)
            caso.preparar();

        // Taken after preparar, so that the case's own change to the draft does not count as
        // something the tool wrote.
        const auto antes = huella (carpeta);
        const auto p = publicar (caso.mas);
        EXPECT_EQ (p.codigo, 1);
        EXPECT_EQ (juce::StringArray::fromLines (p.texto.trim()), caso.lineas);
        EXPECT_EQ (huella (carpeta), antes) << "nothing is written";
    }
}

TEST_F (Publicar, ElGestorDelArchivoDiceSuVersionYSoloLaDelCatalogoSeFirma)
{
    // The real program answers here instead of a script, which ties the text it prints for
    // --version to what the tool expects to read.
    guardar ("Quorvel-linux.zip", gestorDePrueba());
    const auto conVersion = [&] (const juce::String& version)
    {
        auto json = juce::JSON::parse (borrador);
        // A juce::var holds its object by reference, so setting the property through
        // getDynamicObject changes json itself and the text written next includes it.
        json["gestor"].getDynamicObject()->setProperty ("version", version);
        ASSERT_TRUE (borrador.replaceWithText (juce::JSON::toString (json)));
    };

    // The manager of another version would offer itself as new again once installed, for ever.
    conVersion ("1.2.0");
    // Taken after conVersion has rewritten the draft. The refused run has to leave even that draft
    // as it is, without sums or dates filled in.
    const auto antes = huella (carpeta);
    auto p = publicar();
    EXPECT_EQ (p.codigo, 1);
    EXPECT_EQ (p.texto.trim(), juce::String::fromUTF8 ("gestor: Quorvel dice ") + gestor::versionPrograma + juce::String::fromUTF8 (", el catálogo 1.2.0"));
    EXPECT_EQ (huella (carpeta), antes);

    conVersion (gestor::versionPrograma);
    p = publicar();
    ASSERT_EQ (p.codigo, 0) << p.texto;
    EXPECT_EQ (gestor::leerCatalogo (juce::JSON::parse (borrador), "Linux").sumaGestor, gestor::sumaDe (carpeta.getChildFile ("Quorvel-linux.zip")));
    EXPECT_FALSE (juce::File ("~/.local/share/Quorvel").exists()) << "asked its version, the manager places nothing";
}

TEST_F (Publicar, ElGestorSeEjecutaApartadoYSinLasVariablesQueCarganBibliotecas)
{
    const auto informe = sitio.carpeta.getChildFile ("informe.txt");
    // The report has the working folder on its first line, HOME on the second and then one
    // variable name a line. It is written by absolute path into the test's folder because the one
    // the program runs in is removed afterwards. The script still has to answer with its version
    // for the publication to succeed.
    guardar ("Quorvel-linux.zip", gestorQue ("{ pwd; echo \"$HOME\"; env | cut -d= -f1; } > '" + informe.getFullPathName() + "'; echo 'Quorvel 1.3.0'"));

    // env gives these variables to the publishing tool itself. If it simply passed its environment
    // on, they would appear in the report.
    Proceso p ({ "env", "LD_LIBRARY_PATH=/nada", "DISPLAY=:77", "XDG_CONFIG_HOME=/nada", QUORVEL_PUBLICAR, carpeta.getFullPathName(),
                 claves.getChildFile ("secreta").getFullPathName() });
    ASSERT_TRUE (p.esperarFin (60000));
    ASSERT_EQ (p.codigo(), 0) << p.salida();

    const auto lineas = juce::StringArray::fromLines (informe.loadFileAsString().trim());
    ASSERT_GE (lineas.size(), 3);
    EXPECT_EQ (lineas[0], lineas[1]) << "it runs in the folder it is given as its home";
    EXPECT_NE (lineas[1], juce::File ("~").getFullPathName());
    EXPECT_FALSE (juce::File (lineas[0]).exists()) << "that folder is gone afterwards";
    EXPECT_FALSE (lineas.contains ("LD_LIBRARY_PATH"));
    EXPECT_FALSE (lineas.contains ("DISPLAY"));
    EXPECT_FALSE (lineas.contains ("XDG_CONFIG_HOME"));
    // PATH has to remain, as a script needs it to find the commands it calls. This also shows that
    // the list of names was really written, without which the three checks above would pass on an
    // empty report.
    EXPECT_TRUE (lineas.contains ("PATH"));
}

TEST_F (Publicar, LaFirmaLaAceptaOpenssl)
{
    auto p = publicar();
    ASSERT_EQ (p.codigo, 0) << p.texto;

    const auto pem = sitio.carpeta.getChildFile ("publica.pem");
    const auto crudo = sitio.carpeta.getChildFile ("firma.bin");
    ASSERT_TRUE (pem.replaceWithText (pemDe (claves.getChildFile ("publica").loadFileAsString())));
    juce::MemoryBlock bytesFirma;
    // The signature file holds base64, while openssl wants the 64 raw bytes, so it is decoded and
    // written apart.
    ASSERT_TRUE (gestor::firma::deBase64 (firma.loadFileAsString(), 64, bytesFirma));
    ASSERT_TRUE (crudo.replaceWithData (bytesFirma.getData(), bytesFirma.getSize()));

    const auto verificar = [&] (const juce::File& datos)
    {
        // -rawin hands openssl the message itself and not a digest of it, which is how Ed25519
        // signs.
        Proceso openssl ({ "openssl", "pkeyutl", "-verify", "-pubin", "-inkey", pem.getFullPathName(), "-rawin", "-in",
                           datos.getFullPathName(), "-sigfile", crudo.getFullPathName() });
        EXPECT_TRUE (openssl.esperarFin (20000));
        return openssl.codigo() == 0 && openssl.salida().contains ("Signature Verified Successfully");
    };

    EXPECT_TRUE (verificar (borrador));

    const auto cambiado = sitio.carpeta.getChildFile ("cambiado.json");
    // One digit changed under the same signature. Without a case that fails, the check above could
    // not be told from a command that accepts everything.
    ASSERT_TRUE (cambiado.replaceWithText (borrador.loadFileAsString().replace ("2.1.0", "2.1.1")));
    EXPECT_FALSE (verificar (cambiado));
}

TEST_F (Publicar, CadaProblemaSeNombraYNadaSeEscribe)
{
    // preparar spoils the draft or an archive in one way, and lineas is the tool's entire output
    // for it, line by line.
    struct Caso { const char* nombre; std::function<void()> preparar; juce::StringArray lineas; };
    const auto cambiarBorrador = [&] (const char* de, const char* a)
    {
        const auto antes = borrador.loadFileAsString();
        // The text to replace must be there. Otherwise a change in the draft of SetUp would leave
        // the case with nothing spoiled, and the failure would point at the tool.
        ASSERT_TRUE (antes.contains (de));
        ASSERT_TRUE (borrador.replaceWithText (antes.replace (de, a)));
    };
    const auto noValido = [&] (const char* que)
    {
        return juce::String::fromUTF8 ("quorvel-publicar: Catálogo no válido (") + juce::String::fromUTF8 (que) + "): " + borrador.getFullPathName();
    };

    // Worked out once, since the same text has to go into the draft and into the expected message.
    const auto dentroDeUnaHora = gestor::escribirFechaUtc (gestor::segundosAhora() + 3600);
    // Raz's bundle with its library replaced by one of another kind.
    const auto conBiblioteca = [&] (const juce::String& ruta, juce::MemoryBlock bytes)
    {
        // Entry 0 of a bundle is its library, the one that has to be swapped; the remaining
        // entries, with the version, stay as they were.
        auto entradas = zips::bundle ("Raz", "2.1.0");
        entradas[0] = { "Raz.vst3/Contents/" + ruta, std::move (bytes), 0755, zips::Entrada::Tipo::archivo, {} };
        guardar ("Raz-linux.zip", zips::crear (entradas));
    };
    const auto elf = [] (unsigned char clase, unsigned char maquina)
    {
        juce::MemoryBlock bytes (64, true);
        // The first bytes of an ELF header, with clase 2 for 64 bits and 1 for 32. Byte 16 marks a
        // shared library and byte 18 is the low byte of the machine. The other bytes stay zero, so
        // the tool has to judge by the header and not just by the name of the folder inside the
        // bundle.
        const unsigned char identidad[] { 0x7f, 'E', 'L', 'F', clase, 1, 1 };
        bytes.copyFrom (identidad, 0, sizeof (identidad));
        bytes[16] = 3;
        bytes[18] = (char) maquina;
        return bytes;
    };
    const auto sinLinux = juce::String::fromUTF8 ("raz: Raz-linux.zip: Raz.vst3 no trae la versión para Linux x86-64");

    const std::vector<Caso> casos {
        { "only an aarch64 library", [&] { conBiblioteca ("aarch64-linux/Raz.so", elf (2, 183)); }, { sinLinux } },
        { "an aarch64 library for x86-64", [&] { conBiblioteca ("x86_64-linux/Raz.so", elf (2, 183)); }, { sinLinux } },
        { "a 32-bit library for x86-64", [&] { conBiblioteca ("x86_64-linux/Raz.so", elf (1, 3)); }, { sinLinux } },
        { "only the Windows one", [&] { conBiblioteca ("x86_64-win/Raz.vst3", juce::MemoryBlock ("MZ", 2)); }, { sinLinux } },
        { "a bundle named otherwise", [&] { guardar ("Raz-linux.zip", zips::crear (zips::bundle ("Razz", "2.1.0"))); },
          { "raz: Raz-linux.zip trae Razz.vst3, no Raz.vst3" } },
        { "another version", [&] { guardar ("Raz-linux.zip", zips::crear (zips::bundle ("Raz", "2.0.9"))); },
          { juce::String::fromUTF8 ("raz: Raz.vst3 dice 2.0.9, el catálogo 2.1.0") } },
        { "two bundles", [&]
          {
              // Both bundles have valid content, so what is wrong is their number. The message
              // lists them by name, Eco before Raz, although Raz comes first in the archive.
              auto entradas = zips::bundle ("Raz", "2.1.0");
              for (auto& e : zips::bundle ("Eco", "1.0"))
                  entradas.push_back (e);
              guardar ("Raz-linux.zip", zips::crear (entradas));
          },
          { "raz: Raz-linux.zip trae Eco.vst3, Raz.vst3, no Raz.vst3" } },
        { "an archive in Deflate64", [&]
          {
              const juce::File fuente ("~/fuente-deflate64");
              reales::escribir (fuente, zips::bundle ("Eco", "1.0"));
              // 30000 bytes of repeated text, long enough to be worth compressing, so that the
              // archive really uses the method; a very short text might be stored as it is.
              ASSERT_TRUE (fuente.getChildFile ("Eco.vst3/Contents/Resources/texto.txt").replaceWithText (juce::String::repeatedString ("la ", 10000)));
              ASSERT_TRUE (carpeta.getChildFile ("Eco-linux.zip").deleteFile());
              ASSERT_TRUE (reales::enDeflate64 (fuente, { "Eco.vst3" }, carpeta.getChildFile ("Eco-linux.zip")));
              fuente.deleteRecursively();
          },
          { juce::String::fromUTF8 ("eco: Eco-linux.zip: El zip usa un método de compresión que no se puede leer (Deflate64): Eco-linux.zip") } },
        { "a missing archive", [&] { ASSERT_TRUE (carpeta.getChildFile ("Eco-linux.zip").deleteFile()); },
          { "eco: falta Eco-linux.zip en " + carpeta.getFullPathName() } },
        { "an http picture and a damaged archive", [&]
          {
              // Two faults in different plugins at once: the tool has to go on after the first and
              // name both, in the order of the draft.
              cambiarBorrador ("https://www.quorvel.example/img/raz.png", "http://www.quorvel.example/img/raz.png");
              ASSERT_TRUE (carpeta.getChildFile ("Eco-linux.zip").replaceWithText ("<html>no es un zip</html>"));
          },
          { "raz: la imagen http://www.quorvel.example/img/raz.png no es https",
            juce::String::fromUTF8 ("eco: Eco-linux.zip: Zip dañado: Eco-linux.zip") } },
        { "an archive name that leaves the folder", [&] { cambiarBorrador ("\"Eco-linux.zip\"", "\"../Eco-linux.zip\""); },
          { juce::String::fromUTF8 ("eco: nombre de archivo no válido: \"../Eco-linux.zip\"") } },
        { "a manager archive without the program", [&] { guardar ("Quorvel-linux.zip", zips::crear ({ zips::archivo ("LEEME", "x") })); },
          { "gestor: Quorvel-linux.zip no trae el ejecutable Quorvel" } },
        { "a manager that is not executable", [&] { guardar ("Quorvel-linux.zip", zips::crear ({ zips::archivo ("Quorvel", "x", 0644) })); },
          { "gestor: Quorvel-linux.zip no trae el ejecutable Quorvel" } },
        { "a manager of another version", [&] { guardar ("Quorvel-linux.zip", gestorQue ("echo 'Quorvel 1.1.0'")); },
          { juce::String::fromUTF8 ("gestor: Quorvel dice 1.1.0, el catálogo 1.3.0") } },
        { "a manager that answers something else", [&] { guardar ("Quorvel-linux.zip", gestorQue ("echo 'Uso: Quorvel'")); },
          { juce::String::fromUTF8 ("gestor: Quorvel no dice su versión") } },
        { "a manager that fails after answering", [&] { guardar ("Quorvel-linux.zip", gestorQue ("echo 'Quorvel 1.3.0'; exit 3")); },
          { juce::String::fromUTF8 ("gestor: Quorvel no dice su versión") } },
        { "a manager that does not start", [&]
          { guardar ("Quorvel-linux.zip", zips::crear ({ zips::archivo ("Quorvel", "\x7f" "ELF roto", 0755) })); },
          { juce::String::fromUTF8 ("gestor: Quorvel no dice su versión") } },
        { "a bundle without its version", [&]
          { guardar ("Raz-linux.zip", zips::crear ({ { "Raz.vst3/Contents/x86_64-linux/Raz.so", zips::bibliotecaMinima(), 0755, zips::Entrada::Tipo::archivo, {} } })); },
          { juce::String::fromUTF8 ("raz: Raz.vst3 no dice su versión") } },
        { "a draft published by a clock ahead of this one", [&]
          {
              // A later date would make the new catalog older than the one it replaces, so the
              // tool stops instead of dating it backwards.
              auto json = juce::JSON::parse (borrador);
              json.getDynamicObject()->setProperty ("publicado", dentroDeUnaHora);
              ASSERT_TRUE (borrador.replaceWithText (juce::JSON::toString (json)));
          },
          { juce::String::fromUTF8 ("catalogo.json se publicó el ") + dentroDeUnaHora
            + juce::String::fromUTF8 (", después de la hora de este equipo (revisa el reloj; si la que está mal es esa fecha, "
                                      "borra \"publicado\" de catalogo.json)") } },
        { "an entry copied for a new plugin, its id left as it was", [&] { cambiarBorrador ("\"id\": \"eco\"", "\"id\": \"raz\""); },
          { "raz: dos plugins tienen este id; cada uno necesita el suyo" } },
        { "three plugins of one id", [&]
          {
              // solo-mac has no Linux entry, yet it is counted: ids must be unique over the whole
              // catalog and not just among the plugins published here.
              cambiarBorrador ("\"id\": \"eco\"", "\"id\": \"raz\"");
              cambiarBorrador ("\"id\": \"solo-mac\"", "\"id\": \"raz\"");
          },
          { "raz: 3 plugins tienen este id; cada uno necesita el suyo" } },
        { "an archive name with a space", [&]
          {
              // The file is renamed along with the draft. Otherwise the archive would be missing
              // as well and the message might be about that.
              ASSERT_TRUE (carpeta.getChildFile ("Eco-linux.zip").moveFileTo (carpeta.getChildFile ("Eco 1.0 linux.zip")));
              cambiarBorrador ("\"Eco-linux.zip\"", "\"Eco 1.0 linux.zip\"");
          },
          { juce::String::fromUTF8 ("eco: el nombre de archivo \"Eco 1.0 linux.zip\" lleva un espacio; usa solo letras de la A a la Z, "
                                    "cifras, \".\", \"_\" y \"-\"") } },
        { "a manager archive named with an accent", [&]
          {
              const auto nombre = juce::String::fromUTF8 ("Quorvel-versión.zip");
              ASSERT_TRUE (carpeta.getChildFile ("Quorvel-linux.zip").moveFileTo (carpeta.getChildFile (nombre)));
              ASSERT_TRUE (borrador.replaceWithText (borrador.loadFileAsString().replace ("\"Quorvel-linux.zip\"", "\"" + nombre + "\"")));
          },
          { juce::String::fromUTF8 ("gestor: el nombre de archivo \"Quorvel-versión.zip\" lleva \"ó\"; usa solo letras de la A a la Z, "
                                    "cifras, \".\", \"_\" y \"-\"") } },
        { "an archive name a web address reads apart", [&]
          {
              // In a web address "#" starts the fragment, which is not sent to the server, so a
              // download would ask for "Eco" and not for this file.
              ASSERT_TRUE (carpeta.getChildFile ("Eco-linux.zip").moveFileTo (carpeta.getChildFile ("Eco#1.zip")));
              cambiarBorrador ("\"Eco-linux.zip\"", "\"Eco#1.zip\"");
          },
          { juce::String::fromUTF8 ("eco: el nombre de archivo \"Eco#1.zip\" lleva \"#\"; usa solo letras de la A a la Z, "
                                    "cifras, \".\", \"_\" y \"-\"") } },
        { "two copies of the bundle", [&]
          {
              auto entradas = zips::bundle ("Raz", "2.1.0");
              // The second copy lies under "copia/", so the paths differ and the archive itself is
              // valid. The tool must not simply take the first bundle with the right name.
              for (auto& e : zips::bundle ("Raz", "2.1.0", "copia/"))
                  entradas.push_back (e);
              guardar ("Raz-linux.zip", zips::crear (entradas));
          },
          { "raz: Raz-linux.zip trae dos Raz.vst3" } },
        { "a folder named as the signature", [&] { ASSERT_TRUE (firma.createDirectory().wasOk()); },
          { "quorvel-publicar: No se puede escribir " + firma.getFullPathName() } },
        { "a folder named as the signed document", [&] { ASSERT_TRUE (firmado.createDirectory().wasOk()); },
          { "quorvel-publicar: No se puede escribir " + firmado.getFullPathName() } },
        { "a plugin's system in lower case", [&] { cambiarBorrador ("\"Linux\": { \"version\": \"1.0\"", "\"linux\": { \"version\": \"1.0\""); },
          { "eco: el sistema se llama \"Linux\", no \"linux\"" } },
        { "the manager's in capitals", [&] { cambiarBorrador ("\"Linux\": { \"archivo\": \"Quorvel", "\"LINUX\": { \"archivo\": \"Quorvel"); },
          { "gestor: el sistema se llama \"Linux\", no \"LINUX\"" } },
        { "a version as a number", [&] { cambiarBorrador ("\"version\": \"2.1.0\"", "\"version\": 2.10"); },
          { noValido ("versión de raz sin comillas") } },
        { "a missing comma", [&] { cambiarBorrador ("\"bundle\": \"Raz\" } } },", "\"bundle\": \"Raz\" } } }"); },
          { noValido ("línea 7, columna 5") } },
        { "an array", [&] { ASSERT_TRUE (borrador.replaceWithText ("[" + borrador.loadFileAsString() + "]")); },
          { noValido ("una lista, no un objeto") } },
        { "Windows-1252", [&]
          {
              // Built as raw bytes because a juce::String could not carry a lone 0xf3. "@" holds
              // the place until then. In the draft's fifth line the "ó" is the 42nd character: 30
              // up to the opening quote, 11 of "Reverberaci", and then the bad byte.
              auto bytes = borrador.loadFileAsString().replace (juce::String::fromUTF8 ("Reverberación"), "Reverberaci@").toStdString();
              bytes[bytes.find ('@')] = '\xf3';
              ASSERT_TRUE (borrador.replaceWithData (bytes.data(), bytes.size()));
          },
          { noValido ("texto no UTF-8 en la línea 5, columna 42") } },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        // Two cases leave folders under these names. SetUp does not remove them, and left in place
        // they would make the cases that follow fail with the wrong message.
        ASSERT_TRUE (gestor::borrarArbol (firma).wasOk());
        ASSERT_TRUE (gestor::borrarArbol (firmado).wasOk());
        // SetUp restores the draft and the three archives but leaves renamed archives in the
        // folder. They do no harm, because the restored draft does not name them.
        SetUp();
        caso.preparar();
        const auto antes = huella (carpeta);

        auto p = publicar();
        EXPECT_EQ (p.codigo, 1);
        EXPECT_EQ (juce::StringArray::fromLines (p.texto.trim()), caso.lineas);
        EXPECT_EQ (huella (carpeta), antes) << "the draft is as it was and nothing is written";
        // Asks for a file and not for mere existence, since in two cases a folder of that name is
        // there on purpose.
        EXPECT_FALSE (firma.existsAsFile());
        EXPECT_FALSE (firmado.existsAsFile());
    }
}

TEST_F (Publicar, DiceQueGlibcPideCadaPluginYAvisaSiElGestorCorreDondeNoCarga)
{
    // The SDK's example built for the next Debian release, as a maker on a newer system would ship it.
    const auto adelay = bundlesDelPaquete ("vst3sdk-plugins").getChildFile ("adelay.vst3");
    ASSERT_TRUE (adelay.isDirectory()) << "scripts/preparar.sh --pruebas fetches it into " << adelay.getFullPathName();
    // The version is read from the bundle and put in the draft below, because the tool refuses a
    // plugin whose bundle and catalog disagree.
    const auto leida = gestor::versionDeBundle (adelay);
    ASSERT_TRUE (leida.legible());
    const auto version = leida.version();
    // The zip command adds to an archive that already exists, so Raz's own bundle would stay in it
    // beside adelay.
    ASSERT_TRUE (carpeta.getChildFile ("Raz-linux.zip").deleteFile());
    // Run from the parent folder so that the paths in the archive begin at adelay.vst3.
    ASSERT_TRUE (reales::ejecutar ({ "zip", "-q", "-r", "-1", carpeta.getChildFile ("Raz-linux.zip").getFullPathName(), "adelay.vst3" },
                                   adelay.getParentDirectory()));
    const auto antes = borrador.loadFileAsString();
    // Just the version and the bundle name change; the id stays "raz", which is why the lines
    // below begin with it while naming adelay.so.
    ASSERT_TRUE (borrador.replaceWithText (antes.replace ("\"version\": \"2.1.0\"", "\"version\": \"" + version + "\"")
                                                .replace ("\"bundle\": \"Raz\"", "\"bundle\": \"adelay\"")));

    const auto p = publicar();
    ASSERT_EQ (p.codigo, 0) << p.texto;
    const auto lineas = juce::StringArray::fromLines (p.texto.trim());
    EXPECT_TRUE (lineas.contains ("raz: adelay.so necesita GLIBC_2.38")) << p.texto;
    // Ubuntu 22.04 has glibc 2.35 and Debian 12 has 2.36, both below 2.38, so the warning names
    // the two. The plain line above is printed as well: the need is reported first and judged
    // afterwards.
    EXPECT_TRUE (lineas.contains ("aviso: raz: adelay.so necesita GLIBC_2.38; no carga en Ubuntu 22.04 ni en Debian 12")) << p.texto;
    // Its C++ library is one that Ubuntu 22.04 and Debian 12 have: told, not warned about.
    EXPECT_TRUE (lineas.contains ("raz: adelay.so necesita GLIBCXX_3.4.29")) << p.texto;
    EXPECT_FALSE (p.texto.contains ("aviso: raz: adelay.so necesita GLIBCXX")) << p.texto;

    // The tests' own library asks nothing of the C library: no warning.
    EXPECT_TRUE (lineas.contains (juce::String::fromUTF8 ("eco: no pide ninguna versión de GLIBC"))) << p.texto;
    EXPECT_FALSE (p.texto.contains ("aviso: eco")) << p.texto;
    EXPECT_EQ (gestor::leerCatalogo (juce::JSON::parse (borrador), "Linux").plugins[0].sha256,
               gestor::sumaDe (carpeta.getChildFile ("Raz-linux.zip")));
}

TEST_F (Publicar, AvisaDeLaBibliotecaDeCxxQueFaltaYDeUnGestorHechoEnUnSistemaMasNuevo)
{
    CarpetaTemporal obra;
    // Two libraries on either side of the limit: 3.4.32 is newer than what both older systems
    // have, while 3.4.30 is in both. Raz gets the first and Eco the second, so one run shows the
    // warning and its absence.
    const auto cxxNueva = bibliotecaCxx (obra.carpeta.getChildFile ("cxx-nueva"), "GLIBCXX_3.4.32");
    const auto cxxDeLosViejos = bibliotecaCxx (obra.carpeta.getChildFile ("cxx-vieja"), "GLIBCXX_3.4.30");
    const auto conLibreria = [&] (const juce::String& nombre, const juce::String& version, const juce::File& cxx)
    {
        auto entradas = zips::bundle (nombre, version);
        // Replaces the library's content and keeps its path and mode, so the bundle still passes
        // the checks of name, version and system.
        entradas[0].contenido = pluginConCxx (cxx);
        guardar (nombre + "-linux.zip", zips::crear (entradas));
    };
    conLibreria ("Raz", "2.1.0", cxxNueva);
    conLibreria ("Eco", "1.0", cxxDeLosViejos);

    // A manager that runs here, on glibc 2.36, with the newer C++ library beside it: it asks for
    // arc4random, new in glibc 2.36, which Ubuntu 22.04 lacks and Debian 12 has.
    const auto fuente = cxxNueva.getSiblingFile ("gestor.c");
    // main has to use both functions for their versions to be recorded in the program. quorvel_cxx
    // returns 1, so the early return is not taken and the version is printed whatever arc4random
    // gives.
    ASSERT_TRUE (fuente.replaceWithText ("#include <stdio.h>\n#include <stdlib.h>\nint quorvel_cxx (void);\n"
                                         "int main (void) { if (arc4random() == 0 && quorvel_cxx() == 0) return 1; puts (\"Quorvel 1.3.0\"); return 0; }\n"));
    // $ORIGIN makes the loader look in the program's own folder, where the tool unpacks the
    // library from the archive. Without it the system's library would be found, which has no
    // quorvel_cxx, and the program could not answer with its version.
    ASSERT_TRUE (cc (fuente.getParentDirectory(), { "-o", "Quorvel", "gestor.c", "-L.", "-l:libstdc++.so.6", "-Wl,-rpath,$ORIGIN" }));
    zips::Entrada programa { "Quorvel", bytesDe (cxxNueva.getSiblingFile ("Quorvel")), 0755, zips::Entrada::Tipo::archivo, {} };
    zips::Entrada cxx { "libstdc++.so.6", bytesDe (cxxNueva), 0644, zips::Entrada::Tipo::archivo, {} };
    guardar ("Quorvel-linux.zip", zips::crear ({ programa, cxx }));

    const auto p = publicar();
    ASSERT_EQ (p.codigo, 0) << p.texto;
    auto lineas = juce::StringArray::fromLines (p.texto.trim());
    // The order is part of the check: plugins as in the draft and then the manager, GLIBC before
    // GLIBCXX, and a warning right after the line it belongs to. A plugin that does not load and a
    // manager that does not start get different words.
    const juce::StringArray informe {
        juce::String::fromUTF8 ("raz: no pide ninguna versión de GLIBC"),
        "raz: Raz.so necesita GLIBCXX_3.4.32",
        "aviso: raz: Raz.so necesita GLIBCXX_3.4.32; no carga en Ubuntu 22.04 ni en Debian 12",
        juce::String::fromUTF8 ("eco: no pide ninguna versión de GLIBC"),
        "eco: Eco.so necesita GLIBCXX_3.4.30",
        "gestor: Quorvel necesita GLIBC_2.36",
        "aviso: gestor: Quorvel necesita GLIBC_2.36; no arranca en Ubuntu 22.04",
        "gestor: Quorvel necesita GLIBCXX_3.4.32",
        "aviso: gestor: Quorvel necesita GLIBCXX_3.4.32; no arranca en Ubuntu 22.04 ni en Debian 12",
    };
    // Keeps the first nine lines. What follows, such as the warning about the missing backup
    // signature, is the matter of another test.
    lineas.removeRange (informe.size(), lineas.size());
    // Joined into one text so that a failure shows the two reports whole and a changed order
    // counts as a difference.
    EXPECT_EQ (lineas.joinIntoString ("\n"), informe.joinIntoString ("\n"));
    EXPECT_EQ (gestor::leerCatalogo (juce::JSON::parse (borrador), "Linux").sumaGestor, gestor::sumaDe (carpeta.getChildFile ("Quorvel-linux.zip")))
        << "a warning publishes all the same";
}

TEST_F (Publicar, UnaLlamadaMalHechaNoTocaNada)
{
    const auto secreta = claves.getChildFile ("secreta").getFullPathName();
    const auto publica = claves.getChildFile ("publica").getFullPathName();

    // Other folders, each holding what its name says instead of a draft.
    CarpetaTemporal otras;
    const auto sinCatalogo = otras.carpeta.getChildFile ("sin-catalogo");
    const auto catalogoCarpeta = otras.carpeta.getChildFile ("catalogo-carpeta");
    const auto pagina = otras.carpeta.getChildFile ("pagina");
    ASSERT_TRUE (sinCatalogo.createDirectory().wasOk());
    // Here catalogo.json is a folder: it exists, so the message must be that it cannot be read and
    // not that it is missing.
    ASSERT_TRUE (catalogoCarpeta.getChildFile ("catalogo.json").createDirectory().wasOk());
    // create() also makes the missing parent folder, pagina.
    ASSERT_TRUE (pagina.getChildFile ("catalogo.json").create().wasOk());
    ASSERT_TRUE (pagina.getChildFile ("catalogo.json").replaceWithText ("<html>404</html>"));

    // Exit code 2 is for a call of the wrong form: a missing argument or option value, two numbers
    // of days, or days that are not a positive whole number. Code 1 is for a well-formed call
    // whose key, folder or draft cannot be used, and then the message names the path at fault.
    comprobarLlamadas ({
        { { QUORVEL_PUBLICAR, carpeta.getFullPathName() }, 2, {} },
        { { QUORVEL_PUBLICAR, carpeta.getFullPathName(), secreta, "0" }, 2, {} },
        { { QUORVEL_PUBLICAR, carpeta.getFullPathName(), secreta, "-3" }, 2, {} },
        { { QUORVEL_PUBLICAR, carpeta.getFullPathName(), secreta, "treinta" }, 2, {} },
        { { QUORVEL_PUBLICAR, carpeta.getFullPathName(), publica }, 1, juce::String::fromUTF8 ("clave secreta no válida: ") + publica },
        { { QUORVEL_PUBLICAR, carpeta.getFullPathName(), secreta, "--otra-clave" }, 2, {} },
        { { QUORVEL_PUBLICAR, carpeta.getFullPathName(), secreta, "--firma-gestor", publica }, 2, {} },
        { { QUORVEL_PUBLICAR, carpeta.getFullPathName(), secreta, "7", "8", "--otra-clave", secreta }, 2, {} },
        { { QUORVEL_PUBLICAR, carpeta.getFullPathName(), secreta, "--otra-clave", publica }, 1,
          juce::String::fromUTF8 ("clave secreta no válida: ") + publica },
        { { QUORVEL_PUBLICAR, carpeta.getFullPathName(), claves.getChildFile ("no-existe").getFullPathName() }, 1,
          "no se puede leer la clave secreta " + claves.getChildFile ("no-existe").getFullPathName() },
        { { QUORVEL_PUBLICAR, carpeta.getFullPathName(), claves.getFullPathName() }, 1, "no se puede leer la clave secreta " + claves.getFullPathName() },
        { { QUORVEL_PUBLICAR, carpeta.getChildFile ("no-existe").getFullPathName(), secreta }, 1,
          "no existe la carpeta " + carpeta.getChildFile ("no-existe").getFullPathName() },
        { { QUORVEL_PUBLICAR, sinCatalogo.getFullPathName(), secreta }, 1, "falta catalogo.json en " + sinCatalogo.getFullPathName() },
        { { QUORVEL_PUBLICAR, catalogoCarpeta.getFullPathName(), secreta }, 1,
          "no se puede leer " + catalogoCarpeta.getChildFile ("catalogo.json").getFullPathName() },
        { { QUORVEL_PUBLICAR, pagina.getFullPathName(), secreta }, 1, pagina.getChildFile ("catalogo.json").getFullPathName() + " no es un objeto JSON" },
    }, carpeta, "quorvel-publicar");

    // comprobarLlamadas watches carpeta alone, so the file in this other folder needs a check of
    // its own.
    EXPECT_EQ (pagina.getChildFile ("catalogo.json").loadFileAsString(), "<html>404</html>");
}
