#pragma once

#include <juce_graphics/juce_graphics.h>
#include <vector>

// What a user does to a real window on the X display of the tests.
namespace escritorio
{
// Stands in for the window manager of a desktop: makes the atoms of the close request exist before
// any program starts (a program only takes part in the close protocol when they do) and keeps them
// for the whole run. A request about a window that has gone meanwhile is ignored, not fatal.
// False, with a message, when the display cannot be opened.
bool prepararEscritorio();

// The top-level window with exactly this title of the process pid, or 0 when none shows within the
// time. A window of a process that has just ended can still be there for a moment.
unsigned long buscarVentana (const juce::String& titulo, int pid, int ms = 10000);

// The same for a window of any process; pid receives the process it belongs to.
unsigned long buscarVentanaDeCualquiera (const juce::String& titulo, int& pid, int ms = 10000);

// The window's place and size on the screen.
juce::Rectangle<int> geometria (unsigned long ventana);

// A click of the left button at a point of the window.
void pulsar (unsigned long ventana, juce::Point<int> punto);

// Asks the X server for a new size of the window, as a window manager or a tool would.
void redimensionar (unsigned long ventana, int ancho, int alto);

// What the window shows on the screen.
juce::Image captura (unsigned long ventana);

// Sends the window a harmless event. JUCE reads X events when its connection has news, so an event
// that Xlib queued during another call waits for the next one to arrive; a desktop sends many, the
// bare test display none. Tests that wait for a window to react keep sending these meanwhile.
void avivar (unsigned long ventana);

// Asks the window to close, as its close button does.
void pedirCierre (unsigned long ventana);

// What a window manager is told of the window and tells of it: the smallest and largest sizes in its
// WM_NORMAL_HINTS (0 where it gives none), the functions of its _MOTIF_WM_HINTS (-1 without them),
// and the frame around it (_NET_FRAME_EXTENTS).
struct Tamanos { juce::Point<int> minimo, maximo; };
Tamanos tamanosPermitidos (unsigned long ventana);
long funcionesMotif (unsigned long ventana);
juce::BorderSize<int> marco (unsigned long ventana);

// The screen without the panels, as the window manager publishes it (_NET_WORKAREA); empty without.
juce::Rectangle<int> areaDeTrabajo();

// Asks the window manager to maximise the window, as its title bar's button does (_NET_WM_STATE).
void maximizar (unsigned long ventana);

// A press of the left button at a point of the window, a drag by desplazamiento and the release.
void arrastrar (unsigned long ventana, juce::Point<int> desde, juce::Point<int> desplazamiento);

// Keys pressed and released on the keyboard, as xdotool names them ("Tab", "space", "Return"): they
// go to the window that has the focus.
void teclas (const juce::String& nombres);

// A window manager of the display, running until the object goes; not listo() when it did not take
// the display within the time.
class GestorDeVentanas
{
public:
    explicit GestorDeVentanas (const char* programa, int ms = 10000);
    ~GestorDeVentanas();
    bool listo() const { return preparado; }

private:
    juce::ChildProcess proceso;
    bool preparado = false;
};

// An XSETTINGS manager of the display, as a desktop's settings daemon is, publishing these integer
// settings until the object goes.
class AjustesX
{
public:
    explicit AjustesX (const std::vector<std::pair<juce::String, int>>& enteros);
    ~AjustesX();

private:
    void* pantalla;
    unsigned long ventana = 0;
};
} // namespace escritorio
