#pragma once

#include "Captura.h"
#include "ListaTarjetas.h"
#include <catalogo/Catalogo.h>
#include <control/Controlador.h>
#include <disco/Ajustes.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <functional>

// The content of the main window: the catalog shown as cards, the four buttons, the language setting
// and the notice line. What it shows is the state of its controller, which runs the program's jobs;
// the window draws that state and forwards the user's clicks. The cards' pictures are prepared
// apart, by the picture thread of TallerFotos.h.
class Ventana : public juce::Component, private gestor::Controlador::Oyente
{
public:
    // rutaCatalogo: a catalog file given on the command line, or empty for the maker's catalog.
    explicit Ventana (const juce::String& rutaCatalogo);
    ~Ventana() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    // Job starts, as the controller takes them.
    void cargar();
    void instalar (const juce::Array<gestor::Plugin>& plugins);
    void autoactualizar();

    // Posts a notice for the foot of the window; callable from any thread.
    void aviso (const juce::String& mensaje, bool error);

    // The window came to the front: what another manager installed meanwhile shows.
    void activada();

    // Refills the cards in view and the buttons from the catalog, the language and the busy state.
    void refrescar();

    // After the first successful check, the window's content is written to this PNG file and the
    // program quits.
    void capturarEn (const juce::File& archivo);

private:
    friend struct AccesoVentana;

    void cambiado() override { refrescar(); }
    void imagenLlegada() override { mostrarTarjetas (true); }
    void imagenesTraidas() override { captura.empezar(); }
    void gestorNuevoIniciado() override;

    struct Recorrido;

    // The buttons of the header and of the button row, in the keyboard's order.
    std::array<juce::Button*, 4> botonesFijos() noexcept { return { &botonGestor, &botonIdioma, &botonComprobar, &botonTodo }; }

    // The stop the keyboard's focus goes to from actual (none: from the start), forwards or back:
    // the buttons of the header and of the button row that act, then every card's button that acts
    // and its menu's button, in catalog order, and round again.
    juce::Component* paradaTras (const juce::Component* actual, bool adelante);

    // Scrolls the card list as little as keeps plugin i's card (at least its buttons) in view; gives
    // the card's button, or its menu's.
    juce::Button* mostrarPlugin (int i, bool delMenu);

    void cambiarIdioma();
    void elegir (const gestor::Plugin& plugin, Eleccion eleccion);
    void mostrarNotas (const gestor::Plugin& plugin);
    void preguntarPorLaPapelera();
    void mostrarTarjetas (bool rellenar);

    // Tells when what it shows of the card list moves or changes size.
    struct Visor : juce::Viewport
    {
        void visibleAreaChanged (const juce::Rectangle<int>&) override
        {
            if (alMoverse)
                alMoverse();
        }

        std::function<void()> alMoverse;
    };

    juce::TextButton botonComprobar;
    juce::TextButton botonTodo;
    juce::TextButton botonIdioma;
    juce::TextButton botonGestor;
    Visor visor;
    int finCabecera = 0;   // where the header's buttons begin: the title and subtitle keep left of it
    // Without a home folder the settings are read as usual and never written: their path would lead
    // into a folder that is not the user's.
    gestor::Ajustes ajustes;
    gestor::Controlador controlador;
    ListaTarjetas lista;   // the cards of the controller's catalog, which it reads where it is
    bool preguntando = false;   // the question about a Trash on another disk is on screen
    Captura captura;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Ventana)
};
