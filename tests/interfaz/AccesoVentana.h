#pragma once

#include <Plazos.h>
#include <Ventana.h>

// The button of a card, its first child, and the "⋯" button that opens its menu, the second.
inline juce::TextButton& botonDe (const Tarjeta& tarjeta)
{
    return *dynamic_cast<juce::TextButton*> (tarjeta.getChildComponent (0));
}

inline juce::TextButton& botonMenuDe (const Tarjeta& tarjeta)
{
    return *dynamic_cast<juce::TextButton*> (tarjeta.getChildComponent (1));
}

// The tests' view into the window's members.
struct AccesoVentana
{
    explicit AccesoVentana (Ventana& v) : ventana (v) {}

    juce::TextButton& comprobar() const { return ventana.botonComprobar; }
    juce::TextButton& todo() const { return ventana.botonTodo; }
    juce::TextButton& idioma() const { return ventana.botonIdioma; }
    juce::TextButton& gestor() const { return ventana.botonGestor; }
    juce::Viewport& visor() const { return ventana.visor; }
    juce::Component& lista() const { return ventana.lista; }
    const gestor::Catalogo& catalogo() const { return ventana.controlador.catalogo(); }
    const juce::String& origen() const { return ventana.controlador.origen().texto(); }
    juce::String base() const { return ventana.controlador.origen().carpeta(); }
    const juce::String& aviso() const { return ventana.controlador.aviso().texto; }
    bool avisoError() const { return ventana.controlador.aviso().error; }
    bool ocupada() const { return ventana.controlador.ocupado(); }
    gestor::Reintentos& reintentos() const { return ventana.controlador.reintentos; }

    // The cards in view, in catalog order.
    juce::Array<Tarjeta*> tarjetas() const
    {
        juce::Array<Tarjeta*> enVista;

        for (const auto& t : ventana.lista.tarjetas)
            enVista.add (t.get());

        return enVista;
    }

    // Chooses an entry of the menu of the card in view at index i.
    void elegir (int i, Eleccion eleccion) const { ventana.elegir (tarjetas()[i]->mostrado(), eleccion); }

    // The button of the card in view at index i.
    juce::TextButton& boton (int i) const { return botonDe (*tarjetas()[i]); }

    // Waits until the last job started has ended and everything it posted to the window has arrived.
    bool esperarReposo (int ms = msHastaQueLlegue) const;

    Ventana& ventana;
};
