#pragma once

#include <catalogo/Catalogo.h>
#include <fotos/TallerFotos.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// The card of one catalog plugin: version line and price tag, picture, name, description, state
// badge, release notes and the button that installs or updates it.
// Every text keeps to a box of its own, on one line, with an ellipsis where it does not fit.
class Tarjeta : public juce::Component, private TallerFotos::Oyente
{
public:
    Tarjeta();
    ~Tarjeta() override;

    // Fills the card with a plugin; ocupado disables the action while a job runs, and cancelable
    // makes it stop the install of the plugin that runs. The card shows its picture once the picture
    // thread has prepared it, and the placeholder until then.
    void poner (const gestor::Plugin& nuevo, bool ocupado, bool cancelable = false);

    // Whether a card's button does something: it installs or updates the plugin while no job runs,
    // or stops the install that runs.
    static bool accionActiva (const gestor::Plugin& plugin, bool ocupado, bool cancelable);

    void paint (juce::Graphics&) override;
    void resized() override;

    // The plugin the card shows.
    const gestor::Plugin& mostrado() const noexcept { return plugin; }

    // The button that installs, updates or cancels: the card's stop for the keyboard.
    juce::Button& botonDeAccion() noexcept { return boton; }

    std::function<void (const gestor::Plugin&)> alPulsar;

private:
    void pintarCabecera (juce::Graphics&, juce::Rectangle<int> fila) const;
    void pintarFoto (juce::Graphics&, juce::Rectangle<int> area) const;
    void pintarNombre (juce::Graphics&, juce::Rectangle<int> fila) const;
    void pintarInsignia (juce::Graphics&, juce::Rectangle<int> zona) const;
    void pintarNovedades (juce::Graphics&, juce::Rectangle<int> zona) const;
    void cargarFoto();
    void fotoPreparada (const juce::File& archivo) override;

    gestor::Plugin plugin;
    juce::TextButton boton;
    juce::Image foto;
    juce::String nombreFoto;
    juce::File archivoPedido;   // the picture asked of the thread and not yet prepared
    juce::SharedResourcePointer<TallerFotos> taller;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tarjeta)
};

// The release notes an update brings: notes newer than the installed version and not newer than
// the catalog's, each text once, in the current language; a general sentence when there are none.
juce::String textoNovedades (const gestor::Plugin& plugin);
