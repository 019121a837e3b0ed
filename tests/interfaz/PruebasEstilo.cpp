/*
 * Checks how the window's look paints buttons and scroll bars, and what the style helpers give for
 * cursors, plugin colours and fonts. The painting tests draw into an image in memory over
 * col::fondo and then compare single pixels, or search an area for a colour, with small tolerances
 * for blending. No window is opened, so the mouse and enabled states are handed in by the test.
 */
#include "Pixeles.h"
#include <Estilo.h>
#include <LetraPropia.h>
#include <Paleta.h>

namespace
{
    enum class Raton { fuera, encima, pulsado };

    // One button to paint and the three colours it must show. The style is a function so that a
    // case can apply several styles in a row, or none.
    struct CasoBoton
    {
        const char* nombre;
        std::function<void (juce::TextButton&)> estilo;
        bool habilitado;
        Raton raton;
        juce::Colour relleno;   // what shows inside, away from the text
        juce::Colour borde;     // the outline; the fill colour when there is none
        juce::Colour letra;
    };

    // Paints one button over col::fondo the way JUCE does: background, then text.
    juce::Image pintarBoton (Aspecto& aspecto, const CasoBoton& caso)
    {
        juce::TextButton boton ("CHECK");
        boton.setSize (120, 36);
        caso.estilo (boton);
        boton.setEnabled (caso.habilitado);

        juce::Image imagen (juce::Image::ARGB, 120, 36, true);
        juce::Graphics g (imagen);
        g.fillAll (col::fondo);
        // A pressed button has the mouse over it too, so pressing sets both flags.
        const auto encima = caso.raton != Raton::fuera;
        const auto pulsado = caso.raton == Raton::pulsado;
        // Red appears in no expected colour, so a look that used the colour passed in, instead of
        // the button's own style, would fail the cases.
        aspecto.drawButtonBackground (g, boton, juce::Colours::red, encima, pulsado);
        aspecto.drawButtonText (g, boton, encima, pulsado);
        return imagen;
    }
}

TEST (Aspecto, PintaCadaEstiloDeBoton)
{
    Aspecto aspecto;
    const auto plano = [] (juce::TextButton& b) { estiloBoton (b, false, {}); };
    const auto primario = [] (juce::TextButton& b) { estiloBoton (b, true, {}); };
    const auto dorado = [] (juce::TextButton& b) { estiloBoton (b, false, col::oro); };
    const auto sinEstilo = [] (juce::TextButton&) {};
    // Styled twice: nothing of the primary fill or the gold accent may survive the second call.
    const auto vueltoAPlano = [] (juce::TextButton& b) { estiloBoton (b, true, col::oro); estiloBoton (b, false, {}); };
    const auto bordePlano = col::linea.brighter (0.25f);
    const auto encima = col::linea.brighter (0.1f);
    // Disabled text is translucent, so the colour to look for is the blend: 60% of col::tenue over
    // 40% of col::fondo.
    const auto letraApagada = col::fondo.overlaidWith (col::tenue.withAlpha (0.6f));

    const std::vector<CasoBoton> casos {
        { "plano", plano, true, Raton::fuera, col::panel, bordePlano, col::tinta },
        { "plano encima", plano, true, Raton::encima, encima, bordePlano, col::tinta },
        { "plano pulsado", plano, true, Raton::pulsado, encima, bordePlano, col::tinta },
        { "sin estilo", sinEstilo, true, Raton::fuera, col::panel, bordePlano, col::tinta },
        { "sin estilo encima", sinEstilo, true, Raton::encima, encima, bordePlano, col::tinta },
        { "primario con acento vuelto a plano", vueltoAPlano, true, Raton::fuera, col::panel, bordePlano, col::tinta },
        { "acento", dorado, true, Raton::fuera, col::panel, col::oro, col::oro },
        { "acento encima", dorado, true, Raton::encima, encima, col::oro, col::oro },
        { "primario", primario, true, Raton::fuera, col::tinta, col::tinta, col::fondo },
        { "primario encima", primario, true, Raton::encima, juce::Colours::white, juce::Colours::white, col::fondo },
        { "primario pulsado", primario, true, Raton::pulsado, col::tinta.darker (0.2f), col::tinta.darker (0.2f), col::fondo },
        { "primario apagado", primario, false, Raton::fuera, col::fondo, col::linea, letraApagada },
        { "primario apagado encima", primario, false, Raton::encima, col::fondo, col::linea, letraApagada },
        { "plano apagado", plano, false, Raton::fuera, col::fondo, col::linea, letraApagada },
        { "acento apagado", dorado, false, Raton::fuera, col::fondo, col::linea, letraApagada },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        const auto imagen = pintarBoton (aspecto, caso);

        // The outline is a 1-pixel line on a rectangle shrunk by half a pixel, so it covers half of
        // the first two pixel rows and columns; the second ones lie over the fill.
        EXPECT_TRUE (parecido (imagen.getPixelAt (6, 18), caso.relleno));
        // Pixel 1 is half outline and half fill, hence the 0.5 blend. Pixel 118 is its mirror
        // image on the right, as the last column of the 120 is 119.
        EXPECT_TRUE (parecido (imagen.getPixelAt (1, 18), caso.relleno.interpolatedWith (caso.borde, 0.5f), 4));
        EXPECT_TRUE (parecido (imagen.getPixelAt (60, 1), caso.relleno.interpolatedWith (caso.borde, 0.5f), 4));
        EXPECT_TRUE (parecido (imagen.getPixelAt (118, 18), caso.relleno.interpolatedWith (caso.borde, 0.5f), 4));
        EXPECT_TRUE (contieneColor (imagen, { 6, 0, 108, 36 }, caso.letra));
        // The text must keep out of the first 6 columns. The tolerance is 0 because blended
        // outline pixels may come near the text colour. On an enabled primary button the text
        // colour is also col::fondo, so this fails too if a pixel there keeps the bare background.
        EXPECT_FALSE (contieneColor (imagen, { 0, 0, 6, 36 }, caso.letra, 0));
    }
}

// The label is far wider than the 120-pixel button, so a look that wrapped it would put glyphs in
// the rows checked above and below the middle.
TEST (Aspecto, UnTextoLargoQuedaEnUnaLinea)
{
    Aspecto aspecto;
    juce::TextButton boton ("ACTUALIZACION DISPONIBLE PARA TODOS LOS PLUGINS");
    boton.setSize (120, 36);
    juce::Image imagen (juce::Image::ARGB, 120, 36, true);
    juce::Graphics g (imagen);
    g.fillAll (col::fondo);
    aspecto.drawButtonBackground (g, boton, {}, false, false);
    aspecto.drawButtonText (g, boton, false, false);

    // One line sits around the middle: the rows near the top and bottom stay the fill colour.
    for (int x = 8; x < 112; ++x)
    {
        EXPECT_TRUE (parecido (imagen.getPixelAt (x, 6), col::panel, 1));
        EXPECT_TRUE (parecido (imagen.getPixelAt (x, 30), col::panel, 1));
    }

    // Rows 12 to 23 hold the middle of the button; without this check, a button that painted no
    // text at all would pass.
    EXPECT_TRUE (contieneColor (imagen, { 6, 12, 108, 12 }, col::tinta));
}

TEST (Aspecto, LaBarraDeUnaListaLargaSeVeSobreElFondo)
{
    // Locals are destroyed in reverse order: the viewport goes first, then the content it shows,
    // then the look it paints with.
    Aspecto aspecto;
    juce::Component contenido;
    contenido.setSize (200, 1000);
    juce::Viewport visor;
    visor.setLookAndFeel (&aspecto);
    // False leaves ownership here: the content is a local, which the viewport must not delete.
    visor.setViewedComponent (&contenido, false);
    visor.setScrollBarsShown (true, false);
    visor.setSize (200, 300);

    juce::Image imagen (juce::Image::ARGB, 200, 300, true);
    {
        juce::Graphics g (imagen);
        g.fillAll (col::fondo);
        // The view shows 300 of 1000 pixels, so the thumb takes about 300 * 300 / 1000 = 90 pixels
        // at the top of the bar. Row 20 falls inside it and row 280 well below.
        visor.paintEntireComponent (g, false);
    }

    // The thumb, at the top of the bar on the right, shows clearly against the window's colour.
    const auto barra = imagen.getPixelAt (200 - visor.getScrollBarThickness() / 2, 20);
    EXPECT_TRUE (parecido (barra, col::linea.brighter (0.3f)));
    // The match above would still pass if the palette made both colours alike; this one demands a
    // visible difference.
    EXPECT_FALSE (parecido (barra, col::fondo, 24));
    EXPECT_TRUE (parecido (imagen.getPixelAt (200 - visor.getScrollBarThickness() / 2, 280), col::fondo)) << "below the thumb";
    visor.setLookAndFeel (nullptr);
}

TEST (Estilo, ElBotonMuestraLaManoAlPasarPorEncima)
{
    for (const auto primario : { true, false })
    {
        juce::TextButton boton;
        estiloBoton (boton, primario, col::oro);
        EXPECT_EQ (boton.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    }
}

// The expected values follow one rule: keep only the hex digits, put FF in front and take the low
// 32 bits. Six digits thus become opaque, and eight keep their own alpha, as FF80FF0000 is cut to
// 80FF0000. Shorter texts do not fail but give odd colours: "#abc" is FFABC, with alpha 0, and an
// empty text is just FF, a fully transparent blue.
TEST (Estilo, ColorDelPlugin)
{
    struct Caso { const char* texto; juce::uint32 argb; };
    const std::vector<Caso> casos {
        { "#D7B579", 0xFFD7B579 },
        { "D7B579", 0xFFD7B579 },
        { "#d7 b5 79", 0xFFD7B579 },
        { "#80FF0000", 0x80FF0000 },
        { "#abc", 0x000FFABC },
        { "", 0x000000FF },
        { "#zz12", 0x0000FF12 },
    };

    for (const auto& c : casos)
    {
        gestor::Plugin p;
        p.color = c.texto;
        EXPECT_EQ (colorDe (p).getARGB(), c.argb) << c.texto;
    }
}

TEST (Estilo, FuenteDeAlturaYPeso)
{
    EXPECT_FLOAT_EQ (fuente (21.0f, true).getHeight(), 21.0f);
    EXPECT_TRUE (fuente (21.0f, true).isBold());
    EXPECT_FALSE (fuente (12.5f, false).isBold());
}

TEST (Estilo, LaLetraQueLlevaElProgramaEscribeSusTextos)
{
    // The sorts of character the window shows: accents, ñ, ¿, the middle dot, the arrow, the ellipsis.
    const auto muestra = juce::String::fromUTF8 ("¿Actualización? Año · v1.1.0 → …");
    std::vector<int> tinta;

    for (const auto negrita : { false, true })
    {
        const auto letra = letraPropia (negrita);
        ASSERT_NE (letra, nullptr);
        // The name tells the program's own typeface from a substitute.
        EXPECT_EQ (letra->getName(), "DejaVu Sans");

        // White text on a black image, so a pixel's brightness tells how much of it a glyph
        // covers. The inner scope ends the drawing before the pixels are read.
        juce::Image imagen (juce::Image::RGB, 500, 40, true);
        {
            juce::Graphics g (imagen);
            g.setColour (juce::Colours::white);
            g.setFont (juce::Font (juce::FontOptions (letra).withHeight (22.0f)));
            g.drawText (muestra, imagen.getBounds(), juce::Justification::centredLeft, false);
        }

        int cuantos = 0;

        for (int y = 0; y < imagen.getHeight(); ++y)
            for (int x = 0; x < imagen.getWidth(); ++x)
                cuantos += imagen.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;

        // The loop runs regular first, then bold, so index 0 is regular and index 1 bold.
        tinta.push_back (cuantos);
    }

    EXPECT_GT (tinta[0], 500);
    // Bold must light over a quarter more pixels than regular: with 2000 for regular, at least
    // 2501. The same face returned for both weights would fail.
    EXPECT_GT (tinta[1], tinta[0] * 5 / 4);
}
