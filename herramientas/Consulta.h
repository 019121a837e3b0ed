#pragma once

#include <juce_core/juce_core.h>
#include <optional>

namespace publicacion
{

// Runs the program `ejecutable` with `argumentos`, as a stranger's program is run: without a shell,
// in the folder `carpeta`, whose HOME it is too, with none of the variables that would load other
// libraries into it (LD_*) or send it to the maker's desktop (DISPLAY, WAYLAND_DISPLAY, XDG_*), its
// input empty, its errors dropped and none of this process's other files open in it. Gives the first
// line it writes, without the line end, when it exits with code 0 within msMaximo milliseconds; nothing
// when it does not start, fails, is ended by a signal or takes longer, in which case it is killed
// with every process it started.
std::optional<juce::String> primeraLinea (const juce::File& ejecutable, const juce::StringArray& argumentos, const juce::File& carpeta,
                                          int msMaximo);

} // namespace publicacion
