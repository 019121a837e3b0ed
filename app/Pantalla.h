#pragma once

#include <juce_core/juce_core.h>

// Why no window can be shown here, in a line for standard error that names the display asked for
// ($DISPLAY); empty when its X server answers. Asked before anything starts, since a window that
// cannot open leaves nothing to tell the user with.
juce::String pantallaQueFalta();
