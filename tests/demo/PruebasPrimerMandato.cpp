// The README's first command, run as a new user would: it builds what it needs, opens the demo with
// its six cards, and a click on INSTALL installs into the demo's own home folder. Run by
// scripts/probar.sh under its own X display, outside ctest: its first run builds the program.

#include <Colores.h>
#include <Escritorio.h>
#include <Hogar.h>
#include <Plazos.h>
#include <Proceso.h>
#include <Rejilla.h>
#include <catalogo/Versiones.h>
#include <gtest/gtest.h>

namespace
{
    const juce::File fuentes (QUORVEL_FUENTES);
}

TEST (PrimerMandato, AbreLaDemoConSeisTarjetasEInstalaDesdeUnaTarjeta)
{
    const auto hogarDemo = fuentes.getChildFile ("build/demo/hogar");
    Proceso mandato ({ "bash", fuentes.getChildFile ("scripts/ejecutar.sh").getFullPathName(), "--demo-de-nuevo" }, fuentes);

    // The script ends in the program itself, which keeps its process.
    const auto ventana = escritorio::buscarVentana ("Quorvel", mandato.id(), 20 * 60 * 1000);
    ASSERT_NE (ventana, 0u) << mandato.problema();

    // The colour band of each card, at the top of its picture, in the colour of its plugin.
    const juce::uint32 colores[] { 0xFF7FA8C9, 0xFFD7B579, 0xFFC96F5B, 0xFF8FBF8A, 0xFFB48CC8, 0xFFE0A060 };
    const auto seisTarjetas = [&]
    {
        escritorio::avivar (ventana);
        const auto imagen = escritorio::captura (ventana);

        for (int i = 0; i < 6; ++i)
            if (! parecido (imagen.getPixelAt (rejilla::tarjeta (i).getCentreX(), rejilla::tarjeta (i).getY() + medida::altoFilaVersion), juce::Colour (colores[i]), 5))
                return false;

        return true;
    };

    ASSERT_TRUE (esperarSinMensajes (seisTarjetas, 20000, 100));
    EXPECT_FALSE (hogarDemo.getChildFile (".vst3/Bruma.vst3").exists());

    escritorio::pulsar (ventana, rejilla::boton (0).getCentre());
    EXPECT_TRUE (esperarSinMensajes ([&] { escritorio::avivar (ventana);
                                   return hogarDemo.getChildFile (".vst3/Bruma.vst3/Contents/Info.plist").existsAsFile(); }, 20000, 100));

    escritorio::pedirCierre (ventana);
    EXPECT_TRUE (esperarSinMensajes ([&] { escritorio::avivar (ventana); return ! mandato.sigue(); }, 15000, 100));
    EXPECT_EQ (mandato.problema(), "");
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const auto hogar = prepararHogarTemporal();

    if (! escritorio::prepararEscritorio())
    {
        quitarHogarTemporal (hogar);
        return 1;
    }

    const auto resultado = RUN_ALL_TESTS();
    quitarHogarTemporal (hogar);
    return resultado;
}
