#include "Tarjeta.h"
#include "Estilo.h"
#include "Foto.h"
#include "Idioma.h"
#include "Paleta.h"
#include <Imagenes.h>
#include <Versiones.h>

namespace
{
    enum class Estado { noInstalado, actualizable, alDia };

    Estado estadoDe (const gestor::Plugin& p)
    {
        if (p.instalada.isEmpty())
            return Estado::noInstalado;

        return gestor::desactualizado (p) ? Estado::actualizable : Estado::alDia;
    }

    juce::Image cargarFoto (const juce::String& imagen)
    {
        return imagen.isEmpty() ? juce::Image() : foto::paraTarjeta (gestor::imagenGuardada (imagen));
    }

    constexpr int margen = 16;
}

Tarjeta::Tarjeta()
{
    addAndMakeVisible (boton);
    boton.onClick = [this]
    {
        if (alPulsar)
            alPulsar (plugin);
    };
}

void Tarjeta::poner (const gestor::Plugin& nuevo, bool ocupado)
{
    plugin = nuevo;

    if (nombreFoto != plugin.imagen || ! foto.isValid())
    {
        foto = cargarFoto (plugin.imagen);
        nombreFoto = plugin.imagen;
    }

    const auto estado = estadoDe (plugin);

    switch (estado)
    {
        case Estado::noInstalado:  boton.setButtonText (texto ("INSTALL ", "INSTALAR ") + plugin.version); break;
        case Estado::actualizable: boton.setButtonText (texto ("UPDATE TO ", "ACTUALIZAR A ") + plugin.version); break;
        case Estado::alDia:        boton.setButtonText (texto ("INSTALLED", "INSTALADO")); break;
    }

    estiloBoton (boton, estado != Estado::alDia, {});
    boton.setEnabled (estado != Estado::alDia && ! ocupado);
    repaint();
}

void Tarjeta::resized()
{
    boton.setBounds (margen, getHeight() - 50, getWidth() - 2 * margen, 34);
}

void Tarjeta::paint (juce::Graphics& g)
{
    g.fillAll (col::panel);

    auto resto = getLocalBounds();
    const auto fila = resto.removeFromTop (32);
    const auto areaFoto = resto.removeFromTop (150);
    resto.removeFromTop (10);
    const auto nombre = resto.removeFromTop (28);
    const auto descripcion = resto.removeFromTop (22);

    pintarCabecera (g, fila.reduced (margen, 0));
    pintarFoto (g, areaFoto);
    pintarNombre (g, nombre.reduced (margen, 0));

    g.setColour (col::tenue);
    g.setFont (fuente (13.5f, false));
    g.drawFittedText (ingles ? plugin.descripcionEn : plugin.descripcionEs, descripcion.reduced (margen, 0),
                      juce::Justification::centredLeft, 1);

    const auto interior = getLocalBounds().reduced (margen, 0).withTop (descripcion.getBottom());
    pintarInsignia (g, interior.withTrimmedTop (6).withHeight (22));

    if (estadoDe (plugin) == Estado::actualizable)
        pintarNovedades (g, interior.withTrimmedTop (34).withHeight (34));

    g.setColour (col::linea);
    g.drawRect (getLocalBounds(), 1);
}

void Tarjeta::pintarCabecera (juce::Graphics& g, juce::Rectangle<int> fila) const
{
    const auto estado = estadoDe (plugin);
    juce::AttributedString linea;
    linea.setJustification (juce::Justification::centredLeft);

    const auto tenue = [&] (const juce::String& t) { linea.append (t, fuente (12.5f, false), col::tenue); };
    const auto fuerte = [&] (const juce::String& t) { linea.append (t, fuente (12.5f, true), colorDe (plugin)); };

    switch (estado)
    {
        case Estado::noInstalado:  tenue (texto ("not installed", "no instalado") + "  "); fuerte (plugin.version); break;
        case Estado::actualizable: tenue (plugin.instalada + juce::String::fromUTF8 ("  →  ")); fuerte (plugin.version); break;
        case Estado::alDia:        tenue (plugin.instalada); break;
    }

    linea.draw (g, fila.toFloat());

    g.setColour (plugin.gratis ? col::acero : col::oro);
    g.setFont (fuente (11.0f, true).withExtraKerningFactor (0.1f));
    g.drawText (plugin.gratis ? texto ("FREE", "GRATIS") : texto ("PAID", "DE PAGO"), fila, juce::Justification::centredRight, true);
}

void Tarjeta::pintarFoto (juce::Graphics& g, juce::Rectangle<int> area) const
{
    const auto color = colorDe (plugin);

    if (foto.isValid())
    {
        juce::Graphics::ScopedSaveState guardado (g);
        g.reduceClipRegion (area);
        g.drawImage (foto, area.toFloat(), juce::RectanglePlacement (juce::RectanglePlacement::fillDestination
                                                                     | juce::RectanglePlacement::xMid
                                                                     | juce::RectanglePlacement::yTop));
        // The picture fades into the panel over its last 50 rows; above them the fade is clear.
        const auto fundido = area.withTop (area.getBottom() - 50);
        g.setGradientFill (juce::ColourGradient (col::panel.withAlpha (0.0f), 0.0f, (float) fundido.getY(),
                                                 col::panel, 0.0f, (float) fundido.getBottom(), false));
        g.fillRect (fundido);
    }
    else
    {
        g.setColour (color.withAlpha (0.08f));
        g.fillRect (area);
        g.setColour (color.withAlpha (0.7f));
        g.setFont (fuente (56.0f, true));
        g.drawText (plugin.nombre.substring (0, 1), area, juce::Justification::centred, true);
    }

    g.setColour (color);
    g.fillRect (area.withHeight (2));
}

void Tarjeta::pintarNombre (juce::Graphics& g, juce::Rectangle<int> fila) const
{
    auto resto = fila;
    g.setColour (colorDe (plugin));
    g.fillRect (resto.removeFromLeft (4).reduced (0, 4));
    resto.removeFromLeft (10);

    g.setColour (col::tinta);
    g.setFont (fuente (22.0f, true));
    g.drawText (plugin.nombre, resto, juce::Justification::centredLeft, true);
}

void Tarjeta::pintarInsignia (juce::Graphics& g, juce::Rectangle<int> zona) const
{
    struct Insignia { juce::String texto; juce::Colour color; };
    const auto insignia = [this]() -> Insignia
    {
        switch (estadoDe (plugin))
        {
            case Estado::noInstalado:  return { texto ("NOT INSTALLED", "NO INSTALADO"), col::tenue };
            case Estado::actualizable: return { texto ("UPDATE AVAILABLE", "ACTUALIZACIÓN DISPONIBLE"), col::oro };
            case Estado::alDia:        break;
        }

        return { texto ("UP TO DATE", "AL DÍA"), col::acero };
    }();

    g.setFont (fuente (11.0f, true).withExtraKerningFactor (0.1f));
    juce::GlyphArrangement glifos;
    glifos.addLineOfText (g.getCurrentFont(), insignia.texto, 0.0f, 0.0f);
    const auto ancho = (int) std::ceil (glifos.getBoundingBox (0, -1, true).getWidth()) + 16;
    const auto marco = zona.withWidth (juce::jmin (ancho, zona.getWidth()));

    g.setColour (insignia.color);
    g.drawRect (marco, 1);
    g.drawText (insignia.texto, marco, juce::Justification::centred, true);
}

void Tarjeta::pintarNovedades (juce::Graphics& g, juce::Rectangle<int> zona) const
{
    g.setColour (col::tinta);
    g.setFont (fuente (12.5f, false));
    g.drawFittedText (textoNovedades (plugin), zona, juce::Justification::topLeft, 2, 0.9f);
}

juce::String textoNovedades (const gestor::Plugin& plugin)
{
    juce::StringArray textos;

    for (const auto& n : plugin.novedades)
        if (gestor::compararVersiones (plugin.instalada, n.version) < 0 && gestor::compararVersiones (n.version, plugin.version) <= 0)
            textos.addIfNotAlreadyThere (ingles ? n.en : n.es);

    if (textos.isEmpty())
        return texto ("Bug fixes and quality-of-life improvements", "Corrección de errores y mejoras de uso");

    return textos.joinIntoString (juce::String::fromUTF8 (" · "));
}
