#pragma once

#include <juce_events/juce_events.h>
#include <functional>

// Runs the message loop until the condition holds or the time is up; tells whether it held.
bool esperarHasta (const std::function<bool()>& condicion, int ms = 20000);

// Runs the message loop for a while, so that posted closures arrive.
void dejarCorrer (int ms);
