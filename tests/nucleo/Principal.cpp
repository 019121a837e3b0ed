#include <Hogar.h>
#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    const auto hogar = prepararHogarTemporal();
    ::testing::InitGoogleTest (&argc, argv);
    const auto resultado = RUN_ALL_TESTS();
    hogar.deleteRecursively();
    return resultado;
}
