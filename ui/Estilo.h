#pragma once

#include <catalogo/Catalogo.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Every text the program draws itself uses a font from here, in the default sans-serif typeface.
juce::Font fuente (float alto, bool negrita);

// The width a text takes on one line in this font, from its first glyph's left to its last's right.
float anchoDe (const juce::Font& letra, const juce::String& texto);

// Marks a button with its style, read by the look and feel when it paints: primary buttons are
// filled; a plain button with an accent (not transparent) takes the accent for outline and text.
void estiloBoton (juce::TextButton& boton, bool primario, juce::Colour acento);
bool esPrimario (const juce::Button& boton);
juce::Colour acentoDe (const juce::Button& boton);

// The plugin's colour from its catalog text: six hex digits give an opaque colour, eight keep their
// own alpha, fewer leave it transparent.
juce::Colour colorDe (const gestor::Plugin& plugin);

// The program's look: dark window colours and flat, square text buttons drawn from their style marks.
// Texts keep JUCE's default sans-serif typeface; on a system without any, the one the program carries.
class Aspecto : public juce::LookAndFeel_V4
{
public:
    Aspecto();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& fondoPedido,
                               bool resaltado, bool pulsado) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool resaltado, bool pulsado) override;
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

private:
    static void pintarFondoDeBoton (juce::Graphics&, const juce::Button&, juce::Rectangle<float> r, bool resaltado, bool pulsado);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Aspecto)
};
