#include "DiscoPequeno.h"
#include "Hogar.h"
#include <gtest/gtest.h>

// The main of the test programs that show no window: each runs inside a home folder of its own.
int main (int argc, char** argv)
{
    DiscoPequeno::prepararMontajes();
    const auto hogar = prepararHogarTemporal();
    ::testing::InitGoogleTest (&argc, argv);
    const auto resultado = RUN_ALL_TESTS();
    quitarHogarTemporal (hogar);
    return resultado;
}
