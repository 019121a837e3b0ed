#pragma once

#include <Ventana.h>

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
    const juce::OwnedArray<Tarjeta>& tarjetas() const { return ventana.tarjetas; }
    const gestor::Catalogo& catalogo() const { return ventana.catalogo; }
    const juce::String& origen() const { return ventana.origenCatalogo; }
    const juce::String& base() const { return ventana.baseDescargas; }
    const juce::String& aviso() const { return ventana.textoAviso; }
    bool avisoError() const { return ventana.avisoError; }
    bool ocupada() const { return ventana.isThreadRunning(); }
    void empezar (std::function<void()> trabajo) const { ventana.empezar (std::move (trabajo)); }

    // Waits until the last job started has ended and everything it posted to the window has arrived.
    bool esperarReposo (int ms = 20000) const;

    Ventana& ventana;
};
