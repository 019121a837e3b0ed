#pragma once

#include <Catalogo.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// The card of one catalog plugin: version line and price tag, picture, name, description, state
// badge, release notes and the button that installs or updates it.
class Tarjeta : public juce::Component
{
public:
    Tarjeta();

    // Fills the card with a plugin; ocupado disables the action while a job runs. The picture is
    // decoded here, and only when its name changed or its last load failed.
    void poner (const gestor::Plugin& nuevo, bool ocupado);

    void paint (juce::Graphics&) override;
    void resized() override;

    std::function<void (const gestor::Plugin&)> alPulsar;

private:
    void pintarCabecera (juce::Graphics&, juce::Rectangle<int> fila) const;
    void pintarFoto (juce::Graphics&, juce::Rectangle<int> area) const;
    void pintarNombre (juce::Graphics&, juce::Rectangle<int> fila) const;
    void pintarInsignia (juce::Graphics&, juce::Rectangle<int> zona) const;
    void pintarNovedades (juce::Graphics&, juce::Rectangle<int> zona) const;

    gestor::Plugin plugin;
    juce::TextButton boton;
    juce::Image foto;
    juce::String nombreFoto;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tarjeta)
};

// The release notes an update brings: notes newer than the installed version and not newer than
// the catalog's, each text once, in the current language; a general sentence when there are none.
juce::String textoNovedades (const gestor::Plugin& plugin);
