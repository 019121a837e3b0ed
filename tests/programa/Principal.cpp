/*
 * Runs the GoogleTest suite in a temporary home folder, prepared before anything else, and deletes
 * it before returning the tests' result.
 */
#include "Escritorio.h"
#include <Hogar.h>
#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    const auto hogar = prepararHogarTemporal();
    ::testing::InitGoogleTest (&argc, argv);
    escritorio::prepararEscritorio();
    int resultado = 0;

    {
        // The block ends JUCE before the home folder is deleted.
        juce::ScopedJuceInitialiser_GUI juce;
        resultado = RUN_ALL_TESTS();
    }

    hogar.deleteRecursively();
    return resultado;
}
