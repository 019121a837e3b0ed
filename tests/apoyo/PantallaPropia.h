#pragma once

#include <juce_core/juce_core.h>

// Starts an X server of the calling test program's own, which ends when the program ends (also when
// it is killed): no other test, and no other process on the machine, can put a window on it, click on
// it, reset it or stop it, so window tests can run side by side. Where the run has a socket folder of
// its own (scripts/x-propio.sh), the display has only its socket there. Gives the display's name
// (":N") once it takes clients, or nothing when it did not within the given seconds. A program may
// start more than one, each on a number of its own; the size is Xvfb's WIDTHxHEIGHTxDEPTH.
juce::String empezarPantallaPropia (int segundos, const char* tamano = "1920x1080x24");
