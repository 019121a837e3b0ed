/*
 * Pins the folders and files the program uses to literal paths, so that a change in Lugares that
 * would lose earlier data fails here. The first test compares a table of places under the home and
 * temporary folders; the second changes the variable that replaces the system's VST3 folders and
 * reads the list with it as given, unset and set anew.
 */
#include <disco/Lugares.h>
#include <gtest/gtest.h>
#include <cstdlib>

// Where earlier managers wrote, which a new one must find again.
TEST (Lugares, CadaLugarEsElDeSiempre)
{
    const juce::File hogar ("~");
    const auto temporal = juce::File::getSpecialLocation (juce::File::tempDirectory);
    struct Caso { juce::File lugar; juce::File esperado; };
    const std::vector<Caso> casos {
        { gestor::carpetaVst3(), hogar.getChildFile (".vst3") },
        { gestor::archivoAjustes(), hogar.getChildFile ("Quorvel/Gestor.settings") },
        { gestor::archivoCerrojo(), hogar.getChildFile ("Quorvel/trabajo.lock") },
        { gestor::carpetaImagenes(), hogar.getChildFile (".config/Quorvel/Gestor/imagenes") },
        { gestor::carpetaFotosDeTarjetas(), hogar.getChildFile (".config/Quorvel/Gestor/imagenes/tarjetas") },
        { gestor::carpetaValidadoresDeImagenes(), hogar.getChildFile (".config/Quorvel/Gestor/imagenes/validadores") },
        { gestor::carpetaCatalogosGuardados(), hogar.getChildFile (".config/Quorvel/Gestor/catalogos") },
        { gestor::carpetaTrabajoInstalacion(), hogar.getChildFile (".quorvel-trabajo") },
        { gestor::carpetaTrabajoTemporal(), temporal.getChildFile ("QuorvelGestor") },
        { gestor::carpetaTrabajoAutoactualizacion(), temporal.getChildFile ("QuorvelGestorNuevo") },
    };

    for (const auto& c : casos)
        EXPECT_EQ (c.lugar, c.esperado);
}

// The system's folders, which hosts read after the user's, in that order; tests read their own.
TEST (Lugares, LasCarpetasDelSistemaSonLasDeLosHosts)
{
    // An unset variable gives an empty juce::String, and the assertion then stops before the
    // environment is changed.
    const juce::String propias (std::getenv ("QUORVEL_PRUEBA_VST3_SISTEMA"));
    ASSERT_TRUE (propias.isNotEmpty());
    EXPECT_EQ (gestor::carpetasVst3DelSistema(), juce::Array<juce::File> ({ juce::File ("~/sistema/usr/lib/vst3"), juce::File ("~/sistema/usr/local/lib/vst3") }));

    ::unsetenv ("QUORVEL_PRUEBA_VST3_SISTEMA");
    // Read before the next setenv, as the variable is looked at again on each call; the checks
    // wait until the original value is back.
    const auto sinCambiar = gestor::carpetasVst3DelSistema();
    ::setenv ("QUORVEL_PRUEBA_VST3_SISTEMA", "relativa:/otra", 1);
    // Split at the colon, "relativa:/otra" leaves only /otra: a relative entry is dropped.
    const auto soloAbsolutas = gestor::carpetasVst3DelSistema();
    ::setenv ("QUORVEL_PRUEBA_VST3_SISTEMA", propias.toRawUTF8(), 1);

    EXPECT_EQ (sinCambiar, juce::Array<juce::File> ({ juce::File ("/usr/lib/vst3"), juce::File ("/usr/local/lib/vst3") }));
    EXPECT_EQ (soloAbsolutas, juce::Array<juce::File> ({ juce::File ("/otra") }));
}
