#include "DiscoPequeno.h"
#include "Escritorio.h"
#include "Hogar.h"
#include "PantallaPropia.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>

namespace
{
    constexpr int segundosParaLaPantalla = 20;
}

// The main of the test programs that show windows: each runs on an X display of its own, inside a
// home folder of its own.
int main (int argc, char** argv)
{
    DiscoPequeno::prepararMontajes();
    ::testing::InitGoogleTest (&argc, argv);

    if (GTEST_FLAG_GET (list_tests))
        return RUN_ALL_TESTS();

    const auto pantalla = empezarPantallaPropia (segundosParaLaPantalla);

    if (pantalla.isEmpty())
    {
        std::fprintf (stderr, "the test display (Xvfb) did not start within %d seconds\n", segundosParaLaPantalla);
        return 1;
    }

    ::setenv ("DISPLAY", pantalla.toRawUTF8(), 1);

    const auto hogar = prepararHogarTemporal();

    if (! escritorio::prepararEscritorio())
    {
        quitarHogarTemporal (hogar);
        return 1;
    }

    int resultado = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        resultado = RUN_ALL_TESTS();
    }

    quitarHogarTemporal (hogar);
    return resultado;
}
