#pragma once

#include "Captura.h"
#include "ListaTarjetas.h"
#include <catalogo/Catalogo.h>
#include <catalogo/Origen.h>
#include <imagenes/RecogidaImagenes.h>
#include <red/Red.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <functional>

// The content of the main window and the controller of the program: the catalog shown as cards, the
// four buttons, the language setting and the notice line. It is also the background thread,
// "gestor", which runs one job at a time; a job never touches a component and reports back only
// through closures posted to the message thread. The cards' pictures are prepared apart, by the
// picture thread of TallerFotos.h.
class Ventana : public juce::Component, private juce::Thread
{
public:
    // rutaCatalogo: a catalog file given on the command line, or empty for the maker's catalog.
    explicit Ventana (const juce::String& rutaCatalogo);
    ~Ventana() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Job starts; each is dropped silently while another job runs and always without a home folder,
    // and an install or a self-update also until this start's check has accepted a catalog.
    void cargar();
    void instalar (const juce::Array<gestor::Plugin>& plugins);
    void autoactualizar();

    // Posts a notice for the foot of the window; callable from any thread.
    void aviso (const juce::String& mensaje, bool error);

    // Refills the cards in view and the buttons from the catalog, the language and the busy state.
    void refrescar();

    // After the first successful check, the window's content is written to this PNG file and the
    // program quits.
    void capturarEn (const juce::File& archivo);

private:
    friend struct AccesoVentana;

    void run() override;
    void empezar (std::function<void()> trabajo);
    // The check job; mostrarGuardado: show the kept catalog of the origin first.
    void comprobar (const juce::String& ultimoPublicado, bool mostrarGuardado);
    juce::String claveDelPublicado() const;
    void aplicar (gestor::Catalogo nuevo, juce::StringArray imagenesQueFaltan);
    void ponerCatalogo (gestor::Catalogo nuevo);
    void instalarEnSegundoPlano (const juce::Array<gestor::Plugin>& plugins, gestor::Catalogo copia);
    void acabarInstalacion (const gestor::Catalogo& nuevo, const gestor::Resultado& resultado, int pedidos);
    void autoactualizarEnSegundoPlano (const gestor::Catalogo& copia);
    void cambiarIdioma();
    void mostrarTarjetas (bool rellenar);

    // Whether the install and update buttons are off: while a job runs, and until this start's check
    // has accepted a catalog, since one kept from an earlier start may since have expired or been
    // withdrawn.
    bool botonesInactivos() const;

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
    gestor::Catalogo catalogo;
    int pendientes = 0;   // outdated plugins of the catalog, counted when it arrives
    bool aceptado = false;   // this start's check has accepted a catalog
    const gestor::Origen origenCatalogo;
    const bool sinHogar;   // no usable home folder: no job starts and nothing is saved
    ListaTarjetas lista;   // the cards of catalogo, which it reads where it is
    juce::String textoAviso;
    bool avisoError = false;
    std::function<void()> tarea;
    juce::PropertiesFile ajustes;
    Captura captura;
    std::unique_ptr<gestor::RecogidaImagenes> recogida;   // the pictures of the last catalog accepted
    juce::Component::SafePointer<Ventana> punteroSeguro { this };
    std::atomic<bool> tareaAcabada { false };
    gestor::Corte corte;  // ends the job's network waits when the thread is asked to stop

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Ventana)
};
