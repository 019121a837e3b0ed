#include "DiscoPequeno.h"
#include "Escritorio.h"
#include "Hogar.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

// The main of the test programs that show windows: they use the display that the test run started
// (its number is in a file of the build), inside a home folder of their own.
int main (int argc, char** argv)
{
    DiscoPequeno::prepararMontajes();
    ::testing::InitGoogleTest (&argc, argv);

    if (GTEST_FLAG_GET (list_tests))
        return RUN_ALL_TESTS();

    const juce::File archivoPantalla (QUORVEL_ARCHIVO_PANTALLA);

    if (! archivoPantalla.existsAsFile())
    {
        std::fprintf (stderr, "no test display: run the tests through ctest, which starts it\n");
        return 1;
    }

    ::setenv ("DISPLAY", (":" + archivoPantalla.loadFileAsString().trim()).toRawUTF8(), 1);
    const auto hogar = prepararHogarTemporal();

    if (! escritorio::prepararEscritorio())
    {
        hogar.deleteRecursively();
        return 1;
    }

    int resultado = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        resultado = RUN_ALL_TESTS();
    }

    hogar.deleteRecursively();
    return resultado;
}
