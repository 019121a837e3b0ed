/*
 * Runs real jobs of the helper program under strace and judges the recorded calls. Each test
 * prepares the home folder and the served files, calls grabar to run one job with its calls
 * written to registro, and then comprobar to read that same record, so grabar has to come first. A
 * job's own printed result is checked as well, because a job that failed early would leave little
 * to judge.
 */
#include <Escrituras.h>
#include <Firmas.h>
#include <Hogar.h>
#include <Proceso.h>
#include <ServidorPrueba.h>
#include <Zips.h>
#include <disco/CarpetasUsuario.h>
#include <disco/Lugares.h>
#include <gtest/gtest.h>

// What the program puts in the place of something a user relies on, as a power cut would find it:
// each new file or bundle reaches the disk before it takes its name, and its folder after, as every
// call of the real jobs shows, recorded by strace.
class Escrituras : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vaciarHogar();

        // The text says what is lacking. Skipping in SetUp keeps the test body from running, so a
        // machine that cannot record reports a skip and not a failure.
        if (const auto falta = escrituras::falta(); falta.isNotEmpty())
            GTEST_SKIP() << "recording the calls needs " << falta;
    }

    // Runs the helper with these arguments under strace; what it printed.
    juce::String grabar (const juce::StringArray& argumentos)
    {
        auto orden = juce::StringArray { QUORVEL_AYUDANTE };
        orden.addArray (argumentos);
        Proceso ayudante (escrituras::bajoStrace (orden, registro.getFile()));
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns
        // a string.
        EXPECT_TRUE (ayudante.esperarFin (120000));
        return ayudante.salida();
    }

    // Fails if a replacement in the record was done out of order, or if an expected path was not
    // replaced at all. Without the second check an empty record would pass.
    void comprobar (const juce::StringArray& esperados)
    {
        juce::StringArray vistos;
        const auto faltas = escrituras::reemplazosSinOrden (registro.getFile(), hogar, { juce::File::getSpecialLocation (juce::File::tempDirectory) }, vistos);
        EXPECT_TRUE (faltas.isEmpty()) << faltas.joinIntoString ("\n");

        for (const auto& e : esperados)
            EXPECT_TRUE (vistos.contains (e)) << e << " was not put in place; the record shows " << vistos.joinIntoString (", ");
    }

    juce::File hogar { "~" };
    CarpetaTemporal sitio;
    ServidorPrueba servidor { sitio.carpeta };
    juce::TemporaryFile registro;
};

TEST_F (Escrituras, UnBundleInstaladoYActualizado)
{
    const auto descargas = servidor.direccion ("descargas/");
    const auto bundle = gestor::carpetaVst3().getChildFile ("Raz.vst3").getFullPathName();

    // The first round installs into an emptied home folder and the second finds 1.0 in place, so
    // both the new name and the replacement are recorded.
    for (const auto* version : { "1.0", "2.0" })
    {
        SCOPED_TRACE (version);
        ASSERT_TRUE (zips::guardar (sitio.carpeta.getChildFile ("descargas/raz-linux.zip"), zips::crear (zips::bundle ("Raz", version))));
        // The job prints other lines first, so only the last one has to be "ok".
        ASSERT_TRUE (grabar ({ "--instalar", descargas, "raz:Raz" }).trim().endsWith ("\nok"));
        comprobar ({ bundle });
    }
}

TEST_F (Escrituras, UnGestorNuevo)
{
    const auto programa = hogar.getChildFile ("app/Quorvel");
    ASSERT_TRUE (programa.create().wasOk() && programa.replaceWithText ("el gestor de antes"));
    const auto clave = nuevaClave (hogar.getChildFile ("claves"));
    auto nuevo = zips::archivo ("Quorvel", {}, 0755);
    // Gives the entry the bytes of a real file in place of the empty text it was made with; this
    // must happen before zips::crear packs it.
    juce::File (QUORVEL_MARCADOR).loadFileAsData (nuevo.contenido);
    const auto archivo = sitio.carpeta.getChildFile ("descargas/Gestor-linux.zip");
    ASSERT_TRUE (zips::guardar (archivo, zips::crear ({ nuevo })));

    // firmar is given the archive's path, so the zip has to be saved before this call, and the key
    // pair made before that.
    EXPECT_EQ (grabar ({ "--actualizar", servidor.direccion ("descargas/"), clave, programa.getFullPathName(), "Gestor-linux.zip",
                         firmar (hogar.getChildFile ("claves"), archivo) }).trim(), "ok");
    comprobar ({ programa.getFullPathName() });
}

TEST_F (Escrituras, LaCopiaDelProgramaYSusEntradas)
{
    const auto datos = gestor::carpetaDatos (hogar);
    const auto escritorio = hogar.getChildFile ("Desktop");
    ASSERT_TRUE (escritorio.createDirectory().wasOk());

    // 1 << 30 is 1,073,741,824 bytes, a limit far above what is expected to be written: the run is
    // there for the job behind it. This job answers "true", not "ok".
    EXPECT_EQ (grabar ({ "--con-limite", juce::String (1 << 30), "autoinstalar", QUORVEL_MARCADOR, datos.getFullPathName(),
                         escritorio.getFullPathName() }).trim(), "true");
    comprobar ({ datos.getChildFile ("Quorvel/Quorvel").getFullPathName(), datos.getChildFile ("applications/quorvel.desktop").getFullPathName(),
                 escritorio.getChildFile ("quorvel.desktop").getFullPathName() });
}
