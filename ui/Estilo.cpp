/*
 * Styles buttons by leaving marks on them and reading those back at paint time. estiloBoton writes
 * the style into the button's own properties; the background and text drawing both ask esPrimario
 * and acentoDe for it, so the two agree without a button subclass. One override swaps in the
 * carried typeface when the system has no letters.
 */
#include "Estilo.h"
#include "LetraPropia.h"
#include "Paleta.h"

namespace
{
    // Writer and readers share these keys: a mark stored under another name would read back as
    // unset.
    const juce::Identifier primario ("primario");
    const juce::Identifier acento ("acento");
}

juce::Font fuente (float alto, bool negrita)
{
    return juce::Font (juce::FontOptions (alto, negrita ? juce::Font::bold : juce::Font::plain));
}

float anchoDe (const juce::Font& letra, const juce::String& texto)
{
    juce::GlyphArrangement glifos;
    glifos.addLineOfText (letra, texto, 0.0f, 0.0f);
    // Starting at glyph 0, -1 takes in the whole line; true counts white space too, so trailing
    // spaces widen the result.
    return glifos.getBoundingBox (0, -1, true).getWidth();
}

void estiloBoton (juce::TextButton& boton, bool esPrimario, juce::Colour colorAcento)
{
    // Storing marks does not repaint: a button already on screen shows its new style at its next
    // paint.
    boton.getProperties().set (primario, esPrimario);
    boton.getProperties().set (acento, colorAcento.toString());
    boton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

bool esPrimario (const juce::Button& boton)
{
    return boton.getProperties()[primario];
}

juce::Colour acentoDe (const juce::Button& boton)
{
    return juce::Colour::fromString (boton.getProperties()[acento].toString());
}

juce::Colour colorDe (const gestor::Plugin& plugin)
{
    // "#3366cc" becomes "ff3366cc"; with eight digits the parser keeps the last 32 bits, so the
    // added ff drops out.
    return juce::Colour::fromString ("ff" + plugin.color.removeCharacters ("#"));
}

Aspecto::Aspecto()
{
    setColour (juce::ResizableWindow::backgroundColourId, col::fondo);
    setColour (juce::ScrollBar::thumbColourId, col::linea.brighter (0.3f));
}

void Aspecto::drawButtonBackground (juce::Graphics& g, juce::Button& boton, const juce::Colour&,
                                    bool resaltado, bool pulsado)
{
    const auto r = boton.getLocalBounds().toFloat().reduced (0.5f);
    pintarFondoDeBoton (g, boton, r, resaltado, pulsado);

    // The keyboard's focus: a steel ring inside the button's edge, over its fill and outline.
    if (boton.hasKeyboardFocus (false))
    {
        g.setColour (col::acero);
        g.drawRect (boton.getLocalBounds().toFloat(), 2.0f);
    }
}

void Aspecto::pintarFondoDeBoton (juce::Graphics& g, const juce::Button& boton, juce::Rectangle<float> r, bool resaltado, bool pulsado)
{
    // Disabled is tested before the style: an outline and no fill, whatever the marks say.
    if (! boton.isEnabled())
    {
        g.setColour (col::linea);
        g.drawRect (r, 1.0f);
        return;
    }

    if (esPrimario (boton))
    {
        // Pressed goes first, since a pressed button is highlighted too.
        g.setColour (pulsado ? col::tinta.darker (0.2f) : resaltado ? juce::Colours::white : col::tinta);
        g.fillRect (r);
        return;
    }

    const auto colorAcento = acentoDe (boton);
    g.setColour (resaltado ? col::linea.brighter (0.1f) : col::panel);
    g.fillRect (r);
    g.setColour (colorAcento.isTransparent() ? col::linea.brighter (0.25f) : colorAcento);
    g.drawRect (r, 1.0f);
}

void Aspecto::drawButtonText (juce::Graphics& g, juce::TextButton& boton, bool, bool)
{
    const auto colorAcento = acentoDe (boton);

    if (! boton.isEnabled())
        g.setColour (col::tenue.withAlpha (0.6f));
    else if (esPrimario (boton))
        g.setColour (col::fondo);
    else
        g.setColour (colorAcento.isTransparent() ? col::tinta : colorAcento);

    g.setFont (fuente (12.5f, true).withExtraKerningFactor (0.08f));
    g.drawFittedText (boton.getButtonText(), boton.getLocalBounds().withTrimmedLeft (6).withTrimmedRight (6),
                      juce::Justification::centred, 1);
}

juce::Typeface::Ptr Aspecto::getTypefaceForFont (const juce::Font& letra)
{
    // Fonts asked for by another name go straight to JUCE. Of the style, just the boldness is
    // passed on.
    if (letra.getTypefaceName() == juce::Font::getDefaultSansSerifFontName() && sistemaSinLetras())
        return letraPropia (letra.isBold());

    return juce::LookAndFeel_V4::getTypefaceForFont (letra);
}
