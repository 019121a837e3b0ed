/*
 * Draws one plugin's card and runs its two buttons. poner stores the plugin and sets what depends
 * on it; painting, the menu and the callbacks then read the stored one. The picture comes
 * separately: cargarFoto takes it from foto::preparada or asks taller for it, and fotoPreparada
 * runs cargarFoto again once it is done. archivoPedido names the request still open, at most one
 * per card, and is empty when there is none.
 */
#include "Tarjeta.h"
#include "Estilo.h"
#include "Medidas.h"
#include "Paleta.h"
#include <base/Idioma.h>
#include <catalogo/Versiones.h>
#include <fotos/Foto.h>
#include <imagenes/Imagenes.h>

namespace
{
    using Estado = gestor::EstadoPlugin;
    using gestor::estadoDe;
    using gestor::textoDeEstado;

    // Catalog texts may hold line breaks; a card shows each text on one line.
    juce::String unaLinea (const juce::String& t)
    {
        // The pair "\r\n" goes first so that it leaves one space, not two. The next call swaps
        // characters one for one, so its two strings must be equally long.
        return t.replace ("\r\n", " ")
            .replaceCharacters ("\r\n\t\v\f", "     ")
            .replace (juce::String::charToString (0x85), " ")
            .replace (juce::String::charToString (0x2028), " ")
            .replace (juce::String::charToString (0x2029), " ");
    }

    // Draws a text into its box on one line, cut with an ellipsis where it does not fit; gives
    // the width it took.
    int escribir (juce::Graphics& g, const juce::String& t, const juce::Font& f, juce::Colour c, juce::Rectangle<int> caja,
                  juce::Justification j = juce::Justification::centredLeft)
    {
        g.setFont (f);
        g.setColour (c);
        g.drawText (t, caja, j, true);
        // Callers place the next text by this width, so it is rounded up and never exceeds the
        // box: in a box of 100, a text of 40.2 gives 41 and one of 130 gives 100.
        return juce::jmin (caja.getWidth(), (int) std::ceil (anchoDe (f, t)));
    }
}

Tarjeta::Tarjeta()
{
    taller->anadirOyente (this);
    addAndMakeVisible (boton);
    // Reads plugin at the time of the press, so a refilled card reports the plugin it shows now.
    boton.onClick = [this]
    {
        if (alPulsar)
            alPulsar (plugin);
    };

    addAndMakeVisible (botonMenu);
    botonMenu.setButtonText (juce::String::fromUTF8 ("⋯"));
    // Styled once, as its look does not depend on the plugin; poner sets the tooltip, which
    // follows the language.
    estiloBoton (botonMenu, false, {});
    botonMenu.onClick = [this] { abrirMenu (false); };
}

Tarjeta::~Tarjeta()
{
    // An open request is withdrawn and the listener removed before the card goes, so that taller
    // is not left calling a destroyed card.
    if (archivoPedido != juce::File())
        taller->retirar (archivoPedido);

    taller->quitarOyente (this);
}

void Tarjeta::poner (const gestor::Plugin& nuevo, bool inactivo, bool cancelable)
{
    plugin = nuevo;
    ocupado = inactivo;

    // A refill that keeps a valid picture of the same name skips the load; a card without a
    // picture tries again on every refill. It needs the new plugin already stored.
    if (nombreFoto != plugin.imagen || ! foto.isValid())
        cargarFoto();

    const auto estado = estadoDe (plugin);
    const auto version = unaLinea (plugin.version);

    switch (estado)
    {
        case Estado::noInstalado:  boton.setButtonText (texto ("INSTALL ", "INSTALAR ") + version); break;
        case Estado::actualizable: boton.setButtonText (texto ("UPDATE TO ", "ACTUALIZAR A ") + version); break;
        case Estado::alDia:        boton.setButtonText (texto ("INSTALLED", "INSTALADO")); break;
        case Estado::delSistema:   boton.setButtonText (texto ("INSTALL FOR ME ", "INSTALAR PARA MÍ ") + version); break;
    }

    // After the switch, since it replaces whichever label the state gave.
    if (cancelable)
        boton.setButtonText (texto ("CANCEL", "CANCELAR"));

    estiloBoton (boton, estado != Estado::alDia && ! cancelable, {});
    boton.setEnabled (accionActiva (plugin, ocupado, cancelable));
    botonMenu.setTooltip (texto ("More", "Más"));
    repaint();
}

bool Tarjeta::accionActiva (const gestor::Plugin& plugin, bool ocupado, bool cancelable)
{
    // cancelable wins over both other conditions: while a job runs, the button of the plugin being
    // installed stays enabled to stop it and the rest are disabled.
    return cancelable || (estadoDe (plugin) != Estado::alDia && ! ocupado);
}

void Tarjeta::Boton::mouseDown (const juce::MouseEvent& e)
{
    // A menu click on the button is passed to the card, so the menu opens there as on the rest of
    // the card. The event is converted to the card's coordinates, and the button must have a
    // parent.
    if (e.mods.isPopupMenu())
        getParentComponent()->mouseDown (e.getEventRelativeTo (getParentComponent()));
    else
        juce::TextButton::mouseDown (e);
}

void Tarjeta::Boton::mouseUp (const juce::MouseEvent& e)
{
    // TextButton did not get the press of a menu click, so it does not get the release either.
    if (! e.mods.isPopupMenu())
        juce::TextButton::mouseUp (e);
}

void Tarjeta::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        abrirMenu (true);
}

void Tarjeta::abrirMenu (bool enElPuntero)
{
    juce::PopupMenu menu;
    const auto opciones = opcionesDe (plugin, ocupado);

    // Ids start at 1 because JUCE reports 0 for a menu closed without a choice: the third entry
    // returns 3 and is read back from opciones[2].
    for (size_t i = 0; i < opciones.size(); ++i)
        menu.addItem ((int) i + 1, opciones[i].texto, opciones[i].activa);

    const auto donde = enElPuntero ? juce::PopupMenu::Options().withMousePosition()
                                   : juce::PopupMenu::Options().withTargetComponent (botonMenu);

    // The card may be refilled for another plugin, or gone, by the time an entry is chosen: the
    // choice is of the plugin the menu was opened for.
    menu.showMenuAsync (donde, [carta = juce::Component::SafePointer<Tarjeta> (this), elegido = plugin, opciones] (int n)
    {
        if (carta != nullptr && n > 0 && carta->alElegir)
            carta->alElegir (elegido, opciones[(size_t) n - 1].eleccion);
    });

}

// Takes what the picture thread has prepared of the picture; when nothing yet, asks for it and shows
// the placeholder meanwhile. A picture known not to decode is not asked for again.
void Tarjeta::cargarFoto()
{
    const auto archivo = plugin.imagen.isEmpty() ? juce::File() : gestor::imagenGuardada (plugin.imagen);
    const auto hecha = foto::preparada (archivo);

    foto = hecha.imagen;
    nombreFoto = plugin.imagen;

    // Empty means there is nothing to ask for: the plugin names no picture, or its picture is no
    // longer pending.
    const auto pedir = hecha.estado == foto::Estado::pendiente ? archivo : juce::File();

    // The same request is already open, or none is open or needed, so repeated refills do not ask
    // twice.
    if (pedir == archivoPedido)
        return;

    // The card has moved on to another picture or needs none, so the old request is withdrawn
    // before archivoPedido forgets it.
    if (archivoPedido != juce::File())
        taller->retirar (archivoPedido);

    archivoPedido = pedir;

    if (archivoPedido != juce::File())
        taller->pedir (archivoPedido);
}

void Tarjeta::fotoPreparada (const juce::File& archivo)
{
    // Ignores a notice for another card's picture, or for one this card no longer waits for.
    if (archivo != archivoPedido)
        return;

    // Cleared before the load, because this request has been answered: cargarFoto would otherwise
    // take it as still open and withdraw it.
    archivoPedido = juce::File();
    cargarFoto();
    repaint();
}

void Tarjeta::resized()
{
    // On a card of 330 by 364 the row starts at (16, 314) and is 298 wide; the menu button takes
    // 34 at the right and the gap 6, leaving 258 for the main button.
    auto fila = juce::Rectangle<int> (medida::margenTarjeta, getHeight() - medida::margenTarjeta - medida::altoBoton,
                                      getWidth() - 2 * medida::margenTarjeta, medida::altoBoton);
    botonMenu.setBounds (fila.removeFromRight (medida::altoBoton));
    fila.removeFromRight (medida::separacionMenu);
    boton.setBounds (fila);
}

void Tarjeta::paint (juce::Graphics& g)
{
    g.fillAll (col::panel);

    // The bands are cut from the top down, so their order here is their order on the card: version
    // row 0 to 32, picture to 182, gap to 192, name to 220, description to 242.
    auto resto = getLocalBounds();
    const auto fila = resto.removeFromTop (medida::altoFilaVersion);
    const auto areaFoto = resto.removeFromTop (medida::altoFoto);
    resto.removeFromTop (medida::separacionNombre);
    const auto nombre = resto.removeFromTop (medida::altoNombre);
    const auto descripcion = resto.removeFromTop (medida::altoDescripcion);

    pintarCabecera (g, fila.reduced (medida::margenTarjeta, 0));
    pintarFoto (g, areaFoto);
    pintarNombre (g, nombre.reduced (medida::margenTarjeta, 0));

    escribir (g, unaLinea (ingles ? plugin.descripcionEn : plugin.descripcionEs), fuente (13.5f, false), col::tenue,
              descripcion.reduced (medida::margenTarjeta, 0));

    // Badge and notes are both measured from the foot of the description, at 242: the badge spans
    // 248 to 270 and the notes 276 to 310, just above the buttons at 314. A change to one of these
    // heights has to keep that room.
    const auto interior = getLocalBounds().reduced (medida::margenTarjeta, 0).withTop (descripcion.getBottom());
    pintarInsignia (g, interior.withTrimmedTop (medida::bajadaInsignia).withHeight (medida::altoInsignia));

    if (estadoDe (plugin) == Estado::actualizable)
        pintarNovedades (g, interior.withTrimmedTop (medida::bajadaNovedades).withHeight (medida::altoNovedades));

    // Drawn last, since the picture reaches the card's sides and would cover the outline.
    g.setColour (col::linea);
    g.drawRect (getLocalBounds(), 1);
}

// The price tag keeps the right of the row; the version line takes what is left of it, its catalog
// version cut first.
void Tarjeta::pintarCabecera (juce::Graphics& g, juce::Rectangle<int> fila) const
{
    const auto etiqueta = plugin.gratis ? texto ("FREE", "GRATIS") : texto ("PAID", "DE PAGO");
    const auto letraEtiqueta = fuente (11.0f, true).withExtraKerningFactor (0.1f);
    const auto anchoEtiqueta = escribir (g, etiqueta, letraEtiqueta, plugin.gratis ? col::acero : col::oro, fila,
                                         juce::Justification::centredRight);

    auto resto = fila.withTrimmedRight (anchoEtiqueta + 12);
    const auto instalada = unaLinea (plugin.instalada.texto());
    // Each call takes the width it drew off resto, so tenue has to run before fuerte, which gets
    // only what is left.
    const auto tenue = [&] (const juce::String& t) { resto.removeFromLeft (escribir (g, t, fuente (12.5f, false), col::tenue, resto)); };
    const auto fuerte = [&] { escribir (g, unaLinea (plugin.version), fuente (12.5f, true), colorDe (plugin), resto); };

    switch (estadoDe (plugin))
    {
        case Estado::noInstalado:  tenue (texto ("not installed", "no instalado") + "  "); fuerte(); break;
        case Estado::actualizable: tenue (instalada + juce::String::fromUTF8 ("  →  ")); fuerte(); break;
        case Estado::alDia:        tenue (instalada); break;
        case Estado::delSistema:   tenue (unaLinea (textoDelSistema (plugin)) + juce::String::fromUTF8 ("  →  ")); fuerte(); break;
    }
}

void Tarjeta::pintarFoto (juce::Graphics& g, juce::Rectangle<int> area) const
{
    const auto color = colorDe (plugin);

    if (foto.isValid())
    {
        juce::Graphics::ScopedSaveState guardado (g);
        // The picture is scaled to cover the area and keeps its top, so the excess has to be
        // clipped: 600 by 600 in an area of 330 by 150 becomes 330 by 330, and its lower 180 rows
        // are cut.
        g.reduceClipRegion (area);
        g.setOpacity (1.0f);   // a picture is drawn at the opacity of the last colour set, which may be clear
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
        // Without a picture, a faint tint of the state's colour and the name's first letter stand
        // in.
        g.setColour (color.withAlpha (0.08f));
        g.fillRect (area);
        g.setColour (color.withAlpha (0.7f));
        g.setFont (fuente (56.0f, true));
        g.drawText (plugin.nombre.substring (0, 1), area, juce::Justification::centred, true);
    }

    // After both branches, so the strip lies over picture and placeholder alike.
    g.setColour (color);
    g.fillRect (area.withHeight (2));
}

void Tarjeta::pintarNombre (juce::Graphics& g, juce::Rectangle<int> fila) const
{
    auto resto = fila;
    g.setColour (colorDe (plugin));
    // The bar is 4 wide and, in a row of 28, 20 tall; the name starts 14 pixels in.
    g.fillRect (resto.removeFromLeft (4).reduced (0, 4));
    resto.removeFromLeft (10);

    escribir (g, unaLinea (plugin.nombre), fuente (22.0f, true), col::tinta, resto);
}

void Tarjeta::pintarInsignia (juce::Graphics& g, juce::Rectangle<int> zona) const
{
    struct Insignia { juce::String texto; juce::Colour color; };
    const auto insignia = [this]() -> Insignia
    {
        const auto estado = estadoDe (plugin);

        switch (estado)
        {
            case Estado::noInstalado:  return { textoDeEstado (estado), col::tenue };
            case Estado::actualizable: return { textoDeEstado (estado), col::oro };
            case Estado::delSistema:   return { textoDeEstado (estado), col::tenue };
            case Estado::alDia:        break;
        }

        return { textoDeEstado (estado), col::acero };
    }();

    // Set before measuring, as the width below is taken with the current font.
    g.setFont (fuente (11.0f, true).withExtraKerningFactor (0.1f));
    // Adds 8 pixels of room on each side of the text; the frame is then capped at the card's inner
    // width, where the text is cut with an ellipsis.
    const auto ancho = (int) std::ceil (anchoDe (g.getCurrentFont(), insignia.texto)) + 16;
    const auto marco = zona.withWidth (juce::jmin (ancho, zona.getWidth()));

    g.setColour (insignia.color);
    g.drawRect (marco, 1);
    g.drawText (insignia.texto, marco, juce::Justification::centred, true);
}

void Tarjeta::pintarNovedades (juce::Graphics& g, juce::Rectangle<int> zona) const
{
    g.setColour (col::tinta);
    g.setFont (fuente (12.5f, false));
    // Wraps onto at most two lines and may squeeze the letters to 0.9 of their width before
    // cutting the text.
    g.drawFittedText (unaLinea (textoNovedades (plugin)), zona, juce::Justification::topLeft, 2, 0.9f);
}

juce::String textoDelSistema (const gestor::Plugin& plugin)
{
    const auto dice = texto ("installed by the system", "instalado por el sistema");
    // The phrase stands alone when the system's copy has no legible version.
    return plugin.delSistema.legible() ? dice + " " + plugin.delSistema.version() : dice;
}
