/*
 * Drives the real window against a local server whose download folder was signed by the publishing
 * tool, and checks which catalogs it accepts. The fixture writes a catalog and its archives,
 * publishes them, and offers helpers that alter the catalog and sign it again. Tests open a window
 * to have one publication accepted, change what the server gives, then check again or open a
 * second window. The state that links those windows lives on disk: the accepted publication time
 * in the settings and the kept copy of the catalog.
 */
#include "VentanaPrueba.h"
#include <Arbol.h>
#include <Firmas.h>
#include <Proceso.h>
#include <ServidorPrueba.h>
#include <base/Fecha.h>
#include <catalogo/CatalogoGuardado.h>
#include <catalogo/Versiones.h>
#include <disco/Lugares.h>

namespace
{
    const auto claves = clavesDePrueba();

    // Succeeds when the program ends within 60 seconds with code 0. The output is handed over on
    // failure too, so that an assertion can print what the tool said.
    bool ejecutar (const juce::StringArray& orden, juce::String* salida = nullptr)
    {
        Proceso p (orden);
        // The exit code is asked for only once the process has ended; a timeout counts as a
        // failure by itself.
        const auto bien = p.esperarFin (60000) && p.codigo() == 0;

        if (salida != nullptr)
            *salida = p.salida();

        return bien;
    }
}

// A test build, which has a key, against a download folder that quorvel-publicar made.
class VentanaFirmada : public VentanaPrueba
{
protected:
    // Raz starts out not installed and Eco at 1.0, both with 2.0 on offer. Publishing comes last,
    // since the tool works on the catalog and archives already in the folder. One test calls this
    // again for each of its cases.
    void SetUp() override
    {
        VentanaPrueba::SetUp();
        const std::vector<PluginPrueba> lista { { "Raz", "2.0", "" }, { "Eco", "2.0", "1.0" } };
        escribirCatalogo (catalogo, lista);
        escribirArchivos (catalogo.getParentDirectory(), lista);
        publicar();
    }

    // The ASSERT macros return from the function they stand in, so these helpers are void, and a
    // failure here does not by itself stop the caller.
    void publicar()
    {
        juce::String salida;
        ASSERT_TRUE (ejecutar ({ QUORVEL_PUBLICAR, catalogo.getParentDirectory().getFullPathName(), claves.getChildFile ("secreta").getFullPathName() },
                               &salida)) << salida;
    }

    // Changes the published catalog and signs it again with the key in carpetaClaves.
    void cambiarYFirmar (const juce::String& clave, const juce::String& valor, const juce::File& carpetaClaves = claves)
    {
        auto json = juce::JSON::parse (catalogo);
        json.getDynamicObject()->setProperty (clave, valor);
        ASSERT_TRUE (catalogo.replaceWithText (juce::JSON::toString (json)));
        firmarCon (carpetaClaves);
    }

    // The signature is made over the catalog file as it stands, so the catalog must be written
    // before this is called; the signed document is rebuilt last from both files.
    void firmarCon (const juce::File& carpetaClaves)
    {
        const auto firma = firmar (carpetaClaves, catalogo);
        ASSERT_TRUE (firma.isNotEmpty());
        ASSERT_TRUE (catalogo.getSiblingFile ("catalogo.json.firma").replaceWithText (firma));
        juntarEnElDocumento();
    }

    // Puts the catalog and the signature that stand beside it into the signed document, as the
    // tool would, whether the signature is the catalog's or not.
    void juntarEnElDocumento()
    {
        escribirDocumentoFirmado (catalogo, catalogo.getSiblingFile ("catalogo.json.firma").loadFileAsString());
    }

    void pulsarTarjeta (AccesoVentana& v, int i)
    {
        v.boton (i).onClick();
        ASSERT_TRUE (v.esperarReposo());
    }

    ServidorPrueba servidor { sitio.carpeta };
    // Declared after servidor because its initializer asks the server for the address, and members
    // are initialized in order of declaration.
    juce::String direccion = servidor.direccion ("cat/catalogo.json");
};

TEST_F (VentanaFirmada, MuestraInstalaYActualizaYSoloUnArchivoIntactoLlegaALaCarpeta)
{
    auto v = abrir (direccion);
    ASSERT_EQ (v.tarjetas().size(), 2) << v.aviso();
    EXPECT_TRUE (v.aviso().startsWith ("Checked at "));
    EXPECT_TRUE (v.catalogo().firmado);

    // The newest publication accepted is kept, per address, in the settings.
    const auto publicado = juce::JSON::parse (catalogo)["publicado"].toString();
    EXPECT_EQ (juce::PropertiesFile (gestor::archivoAjustes(), {}).getValue ("publicado " + direccion), publicado);

    // One byte changed in an archive after publishing: nothing reaches the VST3 folder.
    const auto raz = catalogo.getSiblingFile ("Raz-linux.zip");
    const auto intacto = bytesDe (raz);
    auto cambiado = intacto;
    // Flipping one bit leaves the size as it was, so the download is complete and the checksum is
    // what gives the change away.
    static_cast<char*> (cambiado.getData())[100] ^= 0x20;
    ASSERT_TRUE (raz.replaceWithData (cambiado.getData(), cambiado.getSize()));
    const auto antes = huella (gestor::carpetaVst3());

    pulsarTarjeta (v, 0);
    EXPECT_EQ (v.aviso(), juce::String::fromUTF8 ("Suma no válida: Raz-linux.zip"));
    EXPECT_TRUE (v.avisoError());
    EXPECT_EQ (huella (gestor::carpetaVst3()), antes);

    ASSERT_TRUE (raz.replaceWithData (intacto.getData(), intacto.getSize()));
    pulsarTarjeta (v, 0);
    EXPECT_EQ (gestor::versionInstalada ("Raz").texto(), "2.0") << v.aviso();

    // Raz is already at 2.0 by now, so the plugin left to update is Eco, from 1.0.
    v.todo().onClick();
    ASSERT_TRUE (v.esperarReposo());
    EXPECT_EQ (gestor::versionInstalada ("Eco").texto(), "2.0") << v.aviso();
    EXPECT_FALSE (v.avisoError());
}

TEST_F (VentanaFirmada, UnCatalogoQueNoSeDebeCreerAvisaYDejaLasTarjetas)
{
    const auto noValida = juce::String::fromUTF8 ("Firma no válida: ") + direccion;
    const auto ahora = gestor::segundosAhora();
    // hace (1) is one day ago, ahora - 86400; a negative count lies ahead, so hace (-365) is ahora
    // + 31536000. The clock is read once, so the date put into a catalog and the one expected in
    // the notice are the same text.
    const auto hace = [ahora] (int dias) { return gestor::escribirFechaUtc (ahora - dias * 86400); };
    const auto otras = juce::File ("~/otras");

    // Each case publishes anew: the time its window accepts first is the floor it must leave alone,
    // and the one an old catalog's refusal names.
    juce::String aceptado;

    // aviso: the refusal, made once the case has been prepared.
    struct Caso { const char* nombre; std::function<void()> preparar; std::function<juce::String()> aviso; bool reabrir; };
    // Wraps a notice already known when the table is built. The case that quotes aceptado uses a
    // lambda of its own, since that value is set later, inside the loop.
    const auto es = [] (const juce::String& texto) { return [texto] { return texto; }; };
    const std::vector<Caso> casos {
        { "one byte changed after signing", [&]
          {
              // The document is rebuilt with the old signature, so it is well formed but its
              // signature belongs to the catalog before the change.
              ASSERT_TRUE (catalogo.replaceWithText (catalogo.loadFileAsString().replaceFirstOccurrenceOf ("\"2.0\"", "\"2.1\"")));
              juntarEnElDocumento();
          },
          es (noValida), false },
        { "signed by another key", [&]
          {
              ASSERT_TRUE (nuevaClave (otras).isNotEmpty());
              firmarCon (otras);
          },
          es (noValida), false },
        { "published by the tool with a key made after this manager", [&]
          {
              // Uses another key like the case above, but the tool makes the whole publication,
              // and the notice expected is the one about an unknown key.
              ASSERT_TRUE (nuevaClave (otras).isNotEmpty());
              juce::String salida;
              ASSERT_TRUE (ejecutar ({ QUORVEL_PUBLICAR, catalogo.getParentDirectory().getFullPathName(), otras.getChildFile ("secreta").getFullPathName() },
                                     &salida)) << salida;
          },
          es ("Catalog signed with a key this manager does not know: download the manager again from the maker's website"), false },
        { "a new catalog beside the signature of the one before, and no signed document", [&]
          {
              // With the signed document gone, the window has the catalog and the separate
              // signature to go by, and these no longer belong together.
              ASSERT_TRUE (catalogo.getSiblingFile ("catalogo.firmado.json").deleteFile());
              ASSERT_TRUE (catalogo.replaceWithText (catalogo.loadFileAsString().replaceFirstOccurrenceOf ("\"2.0\"", "\"2.1\"")));
          },
          es ("The maker is publishing; try again in a few minutes"), false },
        { "no signature file, and no signed document", [&]
          {
              ASSERT_TRUE (catalogo.getSiblingFile ("catalogo.json.firma").deleteFile());
              ASSERT_TRUE (catalogo.getSiblingFile ("catalogo.firmado.json").deleteFile());
              servidor.averiar ("cat/catalogo.json.firma", "estado/404");
          },
          es ("Falta la firma: " + direccion), false },
        { "published before the one accepted, after a restart, with the signature of the kept one lost", [&]
          {
              cambiarYFirmar ("publicado", hace (1));
              // Saves the kept copy again with its bytes alone, so its signature is lost. With the
              // kept copy intact, an older publication gives no error, as the last test shows.
              ASSERT_TRUE (gestor::guardarCopia (gestor::Origen (direccion), { gestor::copiaGuardada (gestor::Origen (direccion)).bytes }).wasOk());
          },
          [&] { return juce::String::fromUTF8 ("Catálogo antiguo: ") + hace (1) + juce::String::fromUTF8 (" (ya se aceptó uno del ") + aceptado + ")"; },
          true },
        { "expired", [&] { cambiarYFirmar ("caduca", hace (1)); },
          es (juce::String::fromUTF8 ("Catálogo caducado el ") + hace (1)
              + juce::String::fromUTF8 (": el fabricante no lo ha renovado, o la fecha de este equipo no es correcta")),
          false },
        { "published by a clock a year ahead", [&] { cambiarYFirmar ("publicado", hace (-365)); },
          es (juce::String::fromUTF8 ("Catálogo con fecha futura: ") + hace (-365)
              + " (revisa la fecha de este equipo o avisa al fabricante: uno de los dos relojes va mal)"),
          false },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        // The window of the previous case is closed before the fixture is built anew under it.
        ventana.reset();
        SetUp();
        // The server outlives each case, so the 404 that one of them sets for the signature has to
        // be cleared here.
        servidor.averiar ("cat/catalogo.json.firma", {});
        auto v = abrir (direccion);
        ASSERT_EQ (v.tarjetas().size(), 2) << v.aviso();
        // Both versions in one string, "2.02.0" at first; a refused catalog offering 2.1 would
        // change it if it reached the cards.
        const auto versiones = v.catalogo().plugins[0].version + v.catalogo().plugins[1].version;
        aceptado = v.catalogo().publicado;

        caso.preparar();

        // A refused catalog never becomes the time later ones are held to.
        const auto suelo = [&] { return juce::PropertiesFile (gestor::archivoAjustes(), {}).getValue ("publicado " + direccion); };
        // Each call reads the settings file again, so it sees what a window has saved since. Here
        // it shows that preparing the case did not move the time itself.
        EXPECT_EQ (suelo(), aceptado);

        // The case marked reabrir skips the check in the window already open, because its refusal
        // is expected only from a window opened afterwards.
        if (! caso.reabrir)
        {
            comprobarDeNuevo (v);
            EXPECT_EQ (suelo(), aceptado);
            EXPECT_EQ (v.aviso(), caso.aviso());
            EXPECT_TRUE (v.avisoError());
            ASSERT_EQ (v.tarjetas().size(), 2);
            EXPECT_EQ (v.catalogo().plugins[0].version + v.catalogo().plugins[1].version, versiones);
        }

        // A new window shows the cards of the catalog accepted before, with the refusal, and lets
        // nothing be installed from them.
        auto nueva = abrir (direccion);
        EXPECT_EQ (nueva.aviso(), caso.aviso());
        EXPECT_TRUE (nueva.avisoError());
        EXPECT_EQ (suelo(), aceptado);
        ASSERT_EQ (nueva.tarjetas().size(), 2);
        EXPECT_EQ (nueva.catalogo().plugins[0].version + nueva.catalogo().plugins[1].version, versiones);
        EXPECT_FALSE (nueva.boton (0).isEnabled());
        EXPECT_FALSE (nueva.boton (1).isEnabled());
        EXPECT_FALSE (nueva.todo().isEnabled());
        // Calling onClick directly gets past the disabled state of the buttons, so this checks
        // that the handlers themselves start no job.
        nueva.boton (0).onClick();
        nueva.todo().onClick();
        EXPECT_FALSE (nueva.ocupada());
        // Both plugins are as SetUp left them: Raz absent and Eco at 1.0.
        EXPECT_EQ (gestor::versionInstalada ("Raz").texto(), "");
        EXPECT_EQ (gestor::versionInstalada ("Eco").texto(), "1.0");
    }
}

TEST_F (VentanaFirmada, UnBordeConLaPublicacionAnteriorDejaLaAceptadaYSeInstala)
{
    auto v = abrir (direccion);
    ASSERT_EQ (v.tarjetas().size(), 2) << v.aviso();
    const auto aceptado = v.catalogo().publicado;

    // The next start meets an edge of the caches that still gives the publication before.
    cambiarYFirmar ("publicado", gestor::escribirFechaUtc (gestor::segundosAhora() - 86400));
    auto nueva = abrir (direccion);
    EXPECT_TRUE (nueva.aviso().startsWith ("Checked at ")) << nueva.aviso();
    EXPECT_FALSE (nueva.avisoError());
    // The older catalog is properly signed and differs only in its date, so the window goes on
    // with the kept copy and its later time.
    EXPECT_EQ (nueva.catalogo().publicado, aceptado);
    EXPECT_EQ (juce::PropertiesFile (gestor::archivoAjustes(), {}).getValue ("publicado " + direccion), aceptado);
    ASSERT_TRUE (nueva.boton (0).isEnabled());

    // The archives were not touched, so their checksums still match the kept catalog and the
    // installation goes through.
    pulsarTarjeta (nueva, 0);
    EXPECT_FALSE (nueva.avisoError()) << nueva.aviso();
    EXPECT_EQ (gestor::versionInstalada ("Raz").texto(), "2.0");
}
