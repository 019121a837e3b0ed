/*
 * Runs the tests inside a temporary home folder, which is deleted only after JUCE has shut down.
 */
#include <Hogar.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    const auto hogar = prepararHogarTemporal();
    ::testing::InitGoogleTest (&argc, argv);
    int resultado = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        resultado = RUN_ALL_TESTS();
    }

    hogar.deleteRecursively();
    return resultado;
}
