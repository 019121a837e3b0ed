#pragma once

#include "MenuTarjeta.h"
#include "Novedades.h"
#include <catalogo/Catalogo.h>
#include <fotos/TallerFotos.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// The card of one catalog plugin: version line and price tag, picture, name, description, state
// badge, release notes, the button that installs or updates it, and a menu of what else can be done
// with the plugin, opened by a right click anywhere on the card or by the small "⋯" button beside
// the card's button.
// Every text keeps to a box of its own, on one line, with an ellipsis where it does not fit.
class Tarjeta : public juce::Component, private TallerFotos::Oyente
{
public:
    Tarjeta();
    ~Tarjeta() override;

    // Fills the card with a plugin; inactivo disables what would write while a job runs, and cancelable
    // makes it stop the install of the plugin that runs. The card shows its picture once the picture
    // thread has prepared it, and the placeholder until then.
    void poner (const gestor::Plugin& nuevo, bool inactivo, bool cancelable = false);

    // Whether a card's button does something: it installs or updates the plugin while no job runs,
    // or stops the install that runs.
    static bool accionActiva (const gestor::Plugin& plugin, bool ocupado, bool cancelable);

    void paint (juce::Graphics&) override;
    void resized() override;

    // The plugin the card shows.
    const gestor::Plugin& mostrado() const noexcept { return plugin; }

    // The button that installs, updates or cancels, and the "⋯" button of its menu: the card's
    // stops for the keyboard.
    juce::Button& botonDeAccion() noexcept { return boton; }
    juce::Button& botonDelMenu() noexcept { return botonMenu; }

    std::function<void (const gestor::Plugin&)> alPulsar;

    // An entry of the card's menu was chosen.
    std::function<void (const gestor::Plugin&, Eleccion)> alElegir;

    // Opens the card's menu under the "⋯" button, or at the pointer when it is a right click's.
    void abrirMenu (bool enElPuntero);

    void mouseDown (const juce::MouseEvent&) override;

private:
    void pintarCabecera (juce::Graphics&, juce::Rectangle<int> fila) const;
    void pintarFoto (juce::Graphics&, juce::Rectangle<int> area) const;
    void pintarNombre (juce::Graphics&, juce::Rectangle<int> fila) const;
    void pintarInsignia (juce::Graphics&, juce::Rectangle<int> zona) const;
    void pintarNovedades (juce::Graphics&, juce::Rectangle<int> zona) const;
    void cargarFoto();
    void fotoPreparada (const juce::File& archivo) override;

    // A button that leaves right clicks to the card, whose menu they open.
    struct Boton : juce::TextButton
    {
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
    };

    gestor::Plugin plugin;
    bool ocupado = false;
    Boton boton;
    Boton botonMenu;
    juce::Image foto;
    juce::String nombreFoto;
    juce::File archivoPedido;   // the picture asked of the thread and not yet prepared
    juce::SharedResourcePointer<TallerFotos> taller;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tarjeta)
};

// What the version line says of a plugin that only a system folder holds: that the system installed
// it, and the version read there, when one can be.
juce::String textoDelSistema (const gestor::Plugin& plugin);
