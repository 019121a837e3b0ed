/*
 * Runs limpiarRestosDeTrabajos on a home folder filled with the leftovers of interrupted jobs and
 * checks what goes, what returns to its name and what stays. SetUp lays the scene: hidden siblings
 * in the VST3 folder, work folders, a half-written manager and kept downloads, some handed to
 * another account, which needs root. The first test compares the outcome through comprobarLimpio;
 * the second holds the job lock and expects no change at all; the third swaps two leftovers for
 * symbolic links. The executable is written by the tests themselves, after SetUp.
 */
#include <Arbol.h>
#include <Hogar.h>
#include <SinCortar.h>
#include <control/Limpieza.h>
#include <disco/CarpetaTrabajo.h>
#include <disco/Cerrojo.h>
#include <disco/Disco.h>
#include <disco/Lugares.h>
#include <red/DescargaGuardada.h>
#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
    // create() also makes the missing parent folders, so a deep path needs no setup. A failed
    // ASSERT in a helper returns from the helper alone, and the caller goes on.
    void escribir (const juce::File& f, const juce::String& texto)
    {
        ASSERT_TRUE (f.create().wasOk() && f.replaceWithText (texto));
    }

    void deOtraCuenta (const juce::File& f)
    {
        // chown changes this one entry and not what it holds: the files inside a folder given away
        // still belong to the account of the test, so the folder's own owner has to be enough to
        // keep them.
        ASSERT_EQ (::chown (f.getFullPathName().toRawUTF8(), 65534, 65534), 0) << "changing an owner needs root";
    }

    // The work folder of a job made beside modelo.
    juce::File deUnTrabajo (const juce::File& modelo, const juce::String& marca)
    {
        return modelo.getSiblingFile (modelo.getFileName() + "-" + marca);
    }

    class Limpieza : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            vaciarHogar();

            // A swap cut between its two steps: the old Raz set aside, the new one not yet in place.
            escribir (vst3.getChildFile (".Raz.vst3.quorvel-viejo/Contents/Resources/moduleinfo.json"), R"({ "Version": "1.0" })");
            // Both versions lie beside a free name, and comprobarLimpio wants 1.0 in Raz.vst3: the
            // old one is put back and this one goes.
            escribir (vst3.getChildFile (".Raz.vst3.quorvel-nuevo/Contents/Resources/moduleinfo.json"), R"({ "Version": "2.0" })");

            // A copy cut half-way, and another account's leftover.
            escribir (vst3.getChildFile (".Eco.vst3.quorvel-nuevo/Contents/a.bin"), "medio");
            // Same shape of name as Eco, so that the owner tells the one that stays from the one
            // that goes.
            escribir (vst3.getChildFile (".Zum.vst3.quorvel-nuevo/Contents/a.bin"), "de root");
            deOtraCuenta (vst3.getChildFile (".Zum.vst3.quorvel-nuevo"));

            // The same under the names of a placement's own, which carry its mark.
            escribir (vst3.getChildFile (".Bruma.vst3.quorvel-nuevo-a1b2c3/Contents/a.bin"), "medio");
            // The mark differs from the one on the half copy above, so the two are no pair; still,
            // with no Bruma.vst3 standing, this is the last whole version and must come back to
            // that name.
            escribir (vst3.getChildFile (".Bruma.vst3.quorvel-viejo-d4e5f6/Contents/Resources/moduleinfo.json"), R"({ "Version": "1.0" })");
            escribir (vst3.getChildFile (".Zum.vst3.quorvel-viejo-g7h8i9/Contents/a.bin"), "de root");
            deOtraCuenta (vst3.getChildFile (".Zum.vst3.quorvel-viejo-g7h8i9"));

            // A dead job's work folder, another account's, and the new manager a self-update left.
            escribir (muerto.getChildFile ("raz/grande.bin"), "x");
            escribir (muertoTemporal.getChildFile ("raz/grande.bin"), "x");
            escribir (ajeno.getChildFile ("y"), "y");
            deOtraCuenta (ajeno);
            escribir (gestor::hermanoNuevo (ejecutable), "gestor a medias");

            // A download kept to be resumed, bytes that lost their record, and a record's half-written copy.
            gestor::DescargaGuardada guardada (descargas, juce::URL ("https://fabricante.example/raz.zip"), "ab", 10);
            // comprobarLimpio reads these bytes through archivoGuardado, so both ways to the path
            // have to agree.
            escribir (guardada.archivo(), "12345");
            gestor::Respuesta respuesta;
            respuesta.porPartes = true;
            respuesta.validadores.etiqueta = "\"1-2\"";
            ASSERT_TRUE (guardada.anotar (respuesta).wasOk());
            // No json file of the same stem goes with these bytes, unlike the kept download beside
            // them.
            escribir (sinRegistro, "huerfano");
            escribir (gestor::hermanoNuevo (registro), "{");
        }

        void comprobarLimpio()
        {
            EXPECT_EQ (vst3.getChildFile ("Raz.vst3/Contents/Resources/moduleinfo.json").loadFileAsString(), R"({ "Version": "1.0" })");
            EXPECT_FALSE (vst3.getChildFile (".Raz.vst3.quorvel-viejo").exists());
            EXPECT_FALSE (vst3.getChildFile (".Raz.vst3.quorvel-nuevo").exists());
            EXPECT_FALSE (vst3.getChildFile (".Eco.vst3.quorvel-nuevo").exists());
            EXPECT_TRUE (vst3.getChildFile (".Zum.vst3.quorvel-nuevo/Contents/a.bin").existsAsFile());
            EXPECT_FALSE (vst3.getChildFile (".Bruma.vst3.quorvel-nuevo-a1b2c3").exists());
            EXPECT_FALSE (vst3.getChildFile (".Bruma.vst3.quorvel-viejo-d4e5f6").exists());
            EXPECT_EQ (vst3.getChildFile ("Bruma.vst3/Contents/Resources/moduleinfo.json").loadFileAsString(), R"({ "Version": "1.0" })");
            EXPECT_TRUE (vst3.getChildFile (".Zum.vst3.quorvel-viejo-g7h8i9/Contents/a.bin").existsAsFile());
            EXPECT_FALSE (muerto.exists());
            EXPECT_FALSE (muertoTemporal.exists());
            EXPECT_TRUE (ajeno.getChildFile ("y").existsAsFile());
            EXPECT_FALSE (gestor::hermanoNuevo (ejecutable).exists());
            EXPECT_TRUE (ejecutable.existsAsFile());
            EXPECT_EQ (gestor::archivoGuardado (descargas, juce::URL ("https://fabricante.example/raz.zip")).loadFileAsString(), "12345");
            EXPECT_TRUE (registro.existsAsFile());
            EXPECT_FALSE (sinRegistro.exists());
            // Four files lay here before: the bytes, their record, the orphan and the record's
            // half-written copy. The count also catches one left under an unforeseen name.
            EXPECT_EQ (descargas.findChildFiles (juce::File::findFiles, false, "*").size(), 2) << "the bytes and their record";
        }

        // Initialisers below use hogar and descargas, so these two must stay declared ahead of the
        // members built from them.
        juce::File hogar { "~" };
        juce::File vst3 = gestor::carpetaVst3();
        juce::File muerto = deUnTrabajo (gestor::carpetaTrabajoInstalacion(), "muerto");
        juce::File muertoTemporal = deUnTrabajo (gestor::carpetaTrabajoTemporal(), "muerto");
        juce::File ajeno = deUnTrabajo (gestor::carpetaTrabajoInstalacion(), "ajeno");
        juce::File ejecutable = hogar.getChildFile ("app/Quorvel");
        juce::File descargas = gestor::carpetaDescargasGuardadas();
        // The record takes the name of the bytes with the ending changed to json; if that naming
        // changes, this path has to follow.
        juce::File registro = gestor::archivoGuardado (descargas, juce::URL ("https://fabricante.example/raz.zip")).withFileExtension ("json");
        juce::File sinRegistro = descargas.getChildFile (juce::String::repeatedString ("a", 64) + ".parte");
    };
}

TEST_F (Limpieza, LoQueDejanLosTrabajosMuertosDeEstaCuentaSeVaYLoDemasQueda)
{
    escribir (ejecutable, "el gestor");
    gestor::limpiarRestosDeTrabajos (ejecutable);
    comprobarLimpio();
}

TEST_F (Limpieza, MientrasOtroGestorTrabajaNadaSeToca)
{
    escribir (ejecutable, "el gestor");
    // This lock lives in the same process as the clearing, so it has to exclude by holder and not
    // by process to stand for another manager.
    gestor::Cerrojo otro;
    ASSERT_TRUE (otro.tomar (gestor::archivoCerrojo(), sinCortar(), {}).wasOk());
    // Taken once the lock is held, so that a file made by locking is not counted as a change.
    const auto antes = huella (hogar);

    gestor::limpiarRestosDeTrabajos (ejecutable);
    EXPECT_EQ (huella (hogar), antes);
}

TEST_F (Limpieza, UnEnlaceNuncaSeSigue)
{
    // The hidden names hold links to the user's files elsewhere: the one in the VST3 folder goes
    // itself, the one beside the program, which no job of the program makes, stays; the files stay.
    const auto fuera = hogar.getChildFile ("documentos/gestor");
    escribir (fuera, "de otro sitio");
    escribir (ejecutable, "el gestor");
    // createSymbolicLink replaces an old link but refuses a real file or folder, even when told to
    // overwrite, so the leftovers of SetUp go first.
    ASSERT_TRUE (gestor::hermanoNuevo (ejecutable).deleteFile());
    ASSERT_TRUE (fuera.createSymbolicLink (gestor::hermanoNuevo (ejecutable), true));
    ASSERT_TRUE (gestor::borrarArbol (vst3.getChildFile (".Eco.vst3.quorvel-nuevo")).wasOk());
    ASSERT_TRUE (fuera.getParentDirectory().createSymbolicLink (vst3.getChildFile (".Eco.vst3.quorvel-nuevo"), true));

    gestor::limpiarRestosDeTrabajos (ejecutable);

    EXPECT_EQ (fuera.loadFileAsString(), "de otro sitio");
    EXPECT_FALSE (vst3.getChildFile (".Eco.vst3.quorvel-nuevo").isSymbolicLink());
    EXPECT_TRUE (gestor::hermanoNuevo (ejecutable).isSymbolicLink());
}
