/*
 * Tests the display by really connecting to the one that DISPLAY names and closing the connection
 * at once, with a message for each way this can fail.
 */
#include "Pantalla.h"
#include "LibX11.h"

#include <X11/Xlib.h>
#include <cstdlib>

juce::String pantallaQueFalta()
{
    const auto* nombre = std::getenv ("DISPLAY");

    if (nombre == nullptr || *nombre == 0)
        return "No se puede abrir la pantalla: DISPLAY no dice ninguna";

    // Must outlive the calls below: its destructor closes the library they point into.
    const LibX11 x11;
    const auto abrir = x11.buscar (&::XOpenDisplay, "XOpenDisplay");
    const auto cerrar = x11.buscar (&::XCloseDisplay, "XCloseDisplay");
    const auto pantalla = juce::String::fromUTF8 (nombre);

    if (abrir == nullptr || cerrar == nullptr)
        return "No se puede abrir la pantalla " + pantalla + ": falta libX11 (libx11-6)";

    auto* abierta = abrir (nombre);

    if (abierta == nullptr)
        return "No se puede abrir la pantalla " + pantalla;

    cerrar (abierta);
    return {};
}
