#pragma once

#include <juce_graphics/juce_graphics.h>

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
} // namespace escritorio
