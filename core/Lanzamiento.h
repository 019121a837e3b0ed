#pragma once

#include <juce_core/juce_core.h>

namespace gestor
{

// Starts the program at `ejecutable` as a process on its own: without a shell and without
// arguments, in a session of its own, its standard streams on /dev/null and none of this process's
// other files open in it. Fails with "No se puede iniciar " + the path when it does not start.
juce::Result lanzarSuelto (const juce::File& ejecutable);

} // namespace gestor
