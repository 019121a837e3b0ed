#pragma once

#include <juce_graphics/juce_graphics.h>

// What a user does to a real window on the X display of the tests.
namespace escritorio
{
// Stands in for the window manager of a desktop: makes the atoms of the close request exist before
// any program starts (a program only takes part in the close protocol when they do) and keeps them
// for the whole run.
void prepararEscritorio();

// The top-level window with exactly this title, or 0 when none shows within the time.
unsigned long buscarVentana (const juce::String& titulo, int ms = 10000);

// The window's place and size on the screen.
juce::Rectangle<int> geometria (unsigned long ventana);

// A click of the left button at a point of the window.
void pulsar (unsigned long ventana, juce::Point<int> punto);

// Asks the window to close, as its close button does.
void pedirCierre (unsigned long ventana);
} // namespace escritorio
