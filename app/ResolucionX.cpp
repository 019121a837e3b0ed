/*
 * Asks the X server for the desktop's scale and text resolution over a short connection of its
 * own. Each public function opens libX11 and the display, reads, and closes the display before it
 * returns. Both take the XSETTINGS block from ajustesXSettings and leave its parsing to helpers
 * declared elsewhere; the resolution tries the resource database first.
 */
#include "ResolucionX.h"
#include "Escala.h"
#include "LibX11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
    // The settings of the XSETTINGS manager of the display's default screen, as published.
    juce::MemoryBlock ajustesXSettings (const LibX11& x11, Display* pantalla)
    {
        const auto internar = x11.buscar (&::XInternAtom, "XInternAtom");
        const auto dueno = x11.buscar (&::XGetSelectionOwner, "XGetSelectionOwner");
        const auto propiedad = x11.buscar (&::XGetWindowProperty, "XGetWindowProperty");
        const auto pantallaPorDefecto = x11.buscar (&::XDefaultScreen, "XDefaultScreen");
        const auto liberar = x11.buscar (&::XFree, "XFree");

        if (internar == nullptr || dueno == nullptr || propiedad == nullptr || pantallaPorDefecto == nullptr || liberar == nullptr)
            return {};

        // The manager owns a selection numbered by screen, so screen 0 gives "_XSETTINGS_S0"; no
        // owner means no manager is running.
        const auto seleccion = "_XSETTINGS_S" + juce::String (pantallaPorDefecto (pantalla));
        const auto ventana = dueno (pantalla, internar (pantalla, seleccion.toRawUTF8(), False));

        if (ventana == None)
            return {};

        const auto ajustes = internar (pantalla, "_XSETTINGS_SETTINGS", False);
        Atom tipo = None;
        int formato = 0;
        unsigned long cuantos = 0, resto = 0;
        unsigned char* datos = nullptr;
        juce::MemoryBlock resultado;

        // The length counts 32-bit units, so 1 << 16 reads up to 262144 bytes. Format 8 makes
        // cuantos a count of bytes, as append needs.
        if (propiedad (pantalla, ventana, ajustes, 0, 1 << 16, False, ajustes, &tipo, &formato, &cuantos, &resto, &datos) == Success
            && datos != nullptr && formato == 8)
            resultado.append (datos, cuantos);

        // Xlib allocates this buffer, so it is freed even when its format was refused.
        if (datos != nullptr)
            liberar (datos);

        return resultado;
    }
}

int factorDeGnome()
{
    const LibX11 x11;
    const auto abrir = x11.buscar (&::XOpenDisplay, "XOpenDisplay");
    const auto cerrar = x11.buscar (&::XCloseDisplay, "XCloseDisplay");
    // A null name makes Xlib use DISPLAY.
    auto* pantalla = abrir != nullptr && cerrar != nullptr ? abrir (nullptr) : nullptr;

    if (pantalla == nullptr)
        return 0;

    const auto factor = enteroDeXSettings (ajustesXSettings (x11, pantalla), "Gdk/WindowScalingFactor").value_or (0);
    cerrar (pantalla);
    // A missing setting is already 0 here, and a negative one becomes 0 too.
    return juce::jmax (0, (int) factor);
}

double resolucionDelEscritorio()
{
    const LibX11 x11;
    const auto abrir = x11.buscar (&::XOpenDisplay, "XOpenDisplay");
    const auto cerrar = x11.buscar (&::XCloseDisplay, "XCloseDisplay");
    const auto recursos = x11.buscar (&::XResourceManagerString, "XResourceManagerString");

    if (abrir == nullptr || cerrar == nullptr || recursos == nullptr)
        return 0.0;

    auto* pantalla = abrir (nullptr);

    if (pantalla == nullptr)
        return 0.0;

    // The string belongs to the display, so it is not freed and must be read before cerrar.
    const auto* texto = recursos (pantalla);
    auto dpi = texto != nullptr ? dpiDeRecursos (juce::String::fromUTF8 (texto)) : 0.0;

    // Zero stands for no usable resolution in the resources, and only then are the XSETTINGS read.
    if (dpi <= 0.0)
        dpi = dpiDeXSettings (ajustesXSettings (x11, pantalla));

    cerrar (pantalla);
    return dpi;
}
