#include "Icono.h"
#include "Estilo.h"
#include "Paleta.h"

juce::Image iconoDelPrograma (int lado)
{
    juce::Image icono (juce::Image::ARGB, lado, lado, true);
    juce::Graphics g (icono);
    const auto caja = icono.getBounds().toFloat();
    const auto medida = (float) lado;

    // A dark tile, the title's initial in the main text colour and a gold rule under it, as the
    // header shows the title over its rule.
    g.setColour (col::fondo);
    g.fillRoundedRectangle (caja, medida * 0.18f);
    g.setColour (col::linea);
    g.drawRoundedRectangle (caja.reduced (medida * 0.02f), medida * 0.16f, medida * 0.02f);

    g.setColour (col::tinta);
    g.setFont (fuente (medida * 0.62f, true));
    g.drawText ("Q", caja.withTrimmedBottom (medida * 0.08f), juce::Justification::centred, false);

    g.setColour (col::oro);
    g.fillRect (caja.withSizeKeepingCentre (medida * 0.46f, medida * 0.05f).withY (medida * 0.8f));
    return icono;
}

juce::MemoryBlock iconoEnPng (int lado)
{
    juce::MemoryOutputStream salida;
    juce::PNGImageFormat().writeImageToStream (iconoDelPrograma (lado), salida);
    return salida.getMemoryBlock();
}
