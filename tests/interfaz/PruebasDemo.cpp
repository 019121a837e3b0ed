/*
 * Runs the catalog reader, the installed-version lookup and the installer over the demo folder
 * that QUORVEL_DEMO names at build time. One test lays the demo's seed bundles in the VST3 folder
 * and checks the state each plugin ends up in; the other starts without them and installs the
 * whole catalog. Both read the catalog afresh as Linux sees it.
 */
#include <Hogar.h>
#include <base/Version.h>
#include <catalogo/Versiones.h>
#include <disco/Lugares.h>
#include <fotos/Foto.h>
#include <instalacion/Instalacion.h>
#include <gtest/gtest.h>

namespace
{
    const juce::File demo (QUORVEL_DEMO);

    gestor::Catalogo catalogoDeLaDemo()
    {
        return gestor::leerCatalogo (juce::JSON::parse (demo.getChildFile ("catalogo.json")), "Linux");
    }
}

TEST (Demo, SeisPluginsEnCadaEstadoDeTarjeta)
{
    vaciarHogar();
    // The seed has to be in place before the loop below, which asks the VST3 folder for the
    // version of each bundle.
    ASSERT_TRUE (demo.getChildFile ("semilla/.vst3").copyDirectoryTo (gestor::carpetaVst3()));
    auto catalogo = catalogoDeLaDemo();
    ASSERT_EQ (catalogo.plugins.size(), 6);

    juce::StringArray instaladas, imagenes;

    for (auto& p : catalogo.plugins)
    {
        // The test fills this in itself, and the comparisons after the loop work on these values.
        p.instalada = gestor::versionInstalada (p.bundle);
        instaladas.add (p.instalada.texto());
        imagenes.add (p.imagen.isEmpty() ? "-" : "+");
    }

    // Not installed, outdated, up to date, newer than the catalog, unreadable, and without a picture.
    EXPECT_EQ (instaladas, juce::StringArray ({ "", "2.0.0", "3.1.0", "1.3.0", "?", "" }));
    EXPECT_EQ (imagenes, juce::StringArray ({ "+", "+", "+", "+", "+", "-" }));
    // Index 3 has 1.3.0 installed; a result of 1 means that the first argument is the newer
    // version.
    EXPECT_EQ (gestor::compararVersiones (catalogo.plugins[3].instalada.version(), catalogo.plugins[3].version), 1);
    EXPECT_EQ (gestor::desactualizados (catalogo).size(), 2);
    EXPECT_GT (catalogo.plugins[1].novedades.size(), 1);
}

TEST (Demo, CadaArchivoSeInstalaYCadaImagenSeDecodifica)
{
    vaciarHogar();
    auto catalogo = catalogoDeLaDemo();
    gestor::Instalacion como;
    como.origen = gestor::Origen (demo.getChildFile ("catalogo.json").getFullPathName());
    como.carpetaTrabajo = gestor::carpetaTrabajoInstalacion();
    como.progreso = [] (const juce::String&) {};
    gestor::Corte corte;

    // The catalog goes in twice: its plugins as the list to install, and itself as the object
    // where the installed versions are left, which the loop below reads back.
    ASSERT_TRUE (gestor::instalarPlugins (catalogo.plugins, como, catalogo, corte).wasOk());

    for (const auto& p : catalogo.plugins)
    {
        SCOPED_TRACE (p.nombre);
        EXPECT_EQ (p.instalada.texto(), p.version);
        EXPECT_TRUE (gestor::carpetaVst3().getChildFile (p.bundle + ".vst3/Contents/x86_64-linux/" + p.bundle + ".so").existsAsFile());

        if (p.imagen.isNotEmpty())
        {
            // Checked first because getLocalFile means something only for a file address; the
            // pictures of a catalog on disk must resolve to files on disk.
            EXPECT_TRUE (juce::URL (p.imagen).isLocalFile());
            EXPECT_TRUE (foto::paraTarjeta (juce::URL (p.imagen).getLocalFile()).isValid());
        }
    }
}
