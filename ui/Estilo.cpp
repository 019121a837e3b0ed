#include "Estilo.h"

namespace
{
    const juce::Identifier primario ("primario");
    const juce::Identifier acento ("acento");
}

juce::Font fuente (float alto, bool negrita)
{
    return juce::Font (juce::FontOptions (alto, negrita ? juce::Font::bold : juce::Font::plain));
}

void estiloBoton (juce::TextButton& boton, bool esPrimario, juce::Colour colorAcento)
{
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
    return juce::Colour::fromString ("ff" + plugin.color.removeCharacters ("#"));
}
