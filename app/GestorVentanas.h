#pragma once

#include <juce_graphics/juce_graphics.h>
#include <optional>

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

    // Where the top left corner of the frame of this top-level window lies once the window manager
    // has mapped it and said its frame; none before.
    std::optional<juce::Point<int>> esquinaDelMarco (unsigned long ventana) const;

    // Asks the window manager to move the window's frame, its top left corner to esquina, as a
    // program may ask for its own mapped window (_NET_MOVERESIZE_WINDOW, north-west gravity).
    void moverMarco (unsigned long ventana, juce::Point<int> esquina) const;

private:
    struct Conexion;
    std::unique_ptr<Conexion> conexion;

    JUCE_DECLARE_NON_COPYABLE (GestorVentanas)
};
