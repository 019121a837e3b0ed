#pragma once

#include "Tarjeta.h"
#include <catalogo/Catalogo.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <vector>

// The grid of the catalog's cards that the window's viewport shows. It is as tall as every card, but
// holds only the cards in view, so that a catalog costs the window what the screen shows, whatever
// its length. Of what happens on it, it tells only that a card's button was pressed or an entry of
// a card's menu chosen.
class ListaTarjetas : public juce::Component
{
public:
    // plugins: the catalog's plugins in the order of the grid, read where they are on every call.
    explicit ListaTarjetas (const juce::Array<gestor::Plugin>& plugins);

    // Lays the grid out over ancho pixels: as many columns as fit at their narrowest, sharing the
    // width, and rows of one card's height; the list is one pixel taller than its rows.
    void colocar (int ancho);

    // Makes the cards of the plugins that vista, in the list's own coordinates, reaches. Cards that
    // stay in view keep their plugin; those that leave it are refilled for the plugins that come in.
    // rellenar: refill every card, as after a change of catalog, language or state. inactivos disables
    // the cards' buttons (while a job runs, or before a catalog is accepted), but for that of the
    // plugin whose id is enCurso, whose install runs: it stops it.
    void mostrar (juce::Rectangle<int> vista, bool inactivos, const juce::String& enCurso, bool rellenar);

    // Where the card of plugin i lies in the list, in view or not.
    juce::Rectangle<int> celda (int i) const;

    // The button of plugin i's card, or its menu's, when the card is in view; none otherwise.
    juce::Button* botonDe (int i, bool delMenu = false) const;

    // The plugin whose card holds this component, when the card is in view; -1 otherwise.
    int indiceDe (const juce::Component* c) const;

    std::function<void (const gestor::Plugin&)> alPulsar;
    std::function<void (const gestor::Plugin&, Eleccion)> alElegir;

private:
    friend struct AccesoVentana;

    std::unique_ptr<Tarjeta> nuevaTarjeta();

    const juce::Array<gestor::Plugin>& plugins;
    std::vector<std::unique_ptr<Tarjeta>> tarjetas;   // the cards in view, in catalog order from primera
    int primera = 0;
    int columnas = 1;
    int anchoColumna = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListaTarjetas)
};
