#pragma once

#include <juce_graphics/juce_graphics.h>

// The display's window manager, as the window asks it before it opens, over a connection of its own:
// whether one runs, the part of the screen it leaves to windows, and the frame it will put around a
// window. All in the screen's own pixels.
class GestorVentanas
{
public:
    GestorVentanas();
    ~GestorVentanas();

    // A window manager holds the selection ICCCM gives it (WM_S0).
    bool hay() const;

    // _NET_WORKAREA of the default screen: the screen without the panels; empty when none is published.
    juce::Rectangle<int> areaDeTrabajo() const;

    // The frame the window manager will draw around this top-level window (not yet mapped), asked with
    // _NET_REQUEST_FRAME_EXTENTS and awaited at most ms; none when nobody answers.
    juce::BorderSize<int> marcoDe (unsigned long ventana, int ms) const;

private:
    struct Conexion;
    std::unique_ptr<Conexion> conexion;

    JUCE_DECLARE_NON_COPYABLE (GestorVentanas)
};
