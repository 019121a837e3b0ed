#include "GestorVentanas.h"
#include "LibX11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

struct GestorVentanas::Conexion
{
    LibX11 x11;
    decltype (&::XCloseDisplay) cerrar = x11.buscar (&::XCloseDisplay, "XCloseDisplay");
    decltype (&::XInternAtom) internar = x11.buscar (&::XInternAtom, "XInternAtom");
    decltype (&::XGetSelectionOwner) dueno = x11.buscar (&::XGetSelectionOwner, "XGetSelectionOwner");
    decltype (&::XGetWindowProperty) propiedad = x11.buscar (&::XGetWindowProperty, "XGetWindowProperty");
    decltype (&::XDefaultRootWindow) raiz = x11.buscar (&::XDefaultRootWindow, "XDefaultRootWindow");
    decltype (&::XSendEvent) enviar = x11.buscar (&::XSendEvent, "XSendEvent");
    decltype (&::XFlush) vaciar = x11.buscar (&::XFlush, "XFlush");
    decltype (&::XFree) liberar = x11.buscar (&::XFree, "XFree");
    decltype (&::XGetWindowAttributes) atributos = x11.buscar (&::XGetWindowAttributes, "XGetWindowAttributes");
    decltype (&::XTranslateCoordinates) trasladar = x11.buscar (&::XTranslateCoordinates, "XTranslateCoordinates");
    Display* pantalla = nullptr;

    Conexion()
    {
        const auto abrir = x11.buscar (&::XOpenDisplay, "XOpenDisplay");

        if (abrir != nullptr && cerrar != nullptr && internar != nullptr && dueno != nullptr && propiedad != nullptr
            && raiz != nullptr && enviar != nullptr && vaciar != nullptr && liberar != nullptr && atributos != nullptr
            && trasladar != nullptr)
            pantalla = abrir (nullptr);
    }

    ~Conexion()
    {
        if (pantalla != nullptr)
            cerrar (pantalla);
    }

    // The first n numbers of a CARDINAL property of the window; fewer when it holds fewer.
    std::vector<long> numeros (Window ventana, const char* nombre, long n) const
    {
        Atom tipo = None;
        int formato = 0;
        unsigned long cuantos = 0, resto = 0;
        unsigned char* datos = nullptr;
        std::vector<long> resultado;

        if (propiedad (pantalla, ventana, internar (pantalla, nombre, False), 0, n, False, XA_CARDINAL,
                       &tipo, &formato, &cuantos, &resto, &datos) == Success
            && datos != nullptr && formato == 32)
        {
            // Xlib gives 32-bit numbers of a property as longs.
            const auto* leidos = reinterpret_cast<const long*> (datos);
            resultado.assign (leidos, leidos + cuantos);
        }

        if (datos != nullptr)
            liberar (datos);

        return resultado;
    }
};

GestorVentanas::GestorVentanas() : conexion (std::make_unique<Conexion>()) {}

GestorVentanas::~GestorVentanas() = default;

bool GestorVentanas::hay() const
{
    const auto& c = *conexion;
    return c.pantalla != nullptr && c.dueno (c.pantalla, c.internar (c.pantalla, "WM_S0", False)) != None;
}

juce::Rectangle<int> GestorVentanas::areaDeTrabajo() const
{
    const auto& c = *conexion;

    if (c.pantalla == nullptr)
        return {};

    const auto area = c.numeros (c.raiz (c.pantalla), "_NET_WORKAREA", 4);
    return area.size() == 4 ? juce::Rectangle<int> ((int) area[0], (int) area[1], (int) area[2], (int) area[3]) : juce::Rectangle<int>();
}

juce::BorderSize<int> GestorVentanas::marcoDe (unsigned long ventana, int ms) const
{
    const auto& c = *conexion;

    if (c.pantalla == nullptr || ! hay())
        return {};

    XEvent pedido {};
    pedido.xclient.type = ClientMessage;
    pedido.xclient.window = ventana;
    pedido.xclient.message_type = c.internar (c.pantalla, "_NET_REQUEST_FRAME_EXTENTS", False);
    pedido.xclient.format = 32;
    c.enviar (c.pantalla, c.raiz (c.pantalla), False, SubstructureRedirectMask | SubstructureNotifyMask, &pedido);
    c.vaciar (c.pantalla);

    // The answer is a property of the window's, which a few round trips bring.
    const auto fin = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

    do
    {
        if (const auto bordes = c.numeros ((Window) ventana, "_NET_FRAME_EXTENTS", 4); bordes.size() == 4)
            return { (int) bordes[2], (int) bordes[0], (int) bordes[3], (int) bordes[1] };

        juce::Thread::sleep (5);
    }
    while (juce::Time::getMillisecondCounter() < fin);

    return {};
}

std::optional<juce::Point<int>> GestorVentanas::esquinaDelMarco (unsigned long ventana) const
{
    const auto& c = *conexion;
    XWindowAttributes estado {};

    if (c.pantalla == nullptr || c.atributos (c.pantalla, (Window) ventana, &estado) == 0 || estado.map_state != IsViewable)
        return {};

    const auto bordes = c.numeros ((Window) ventana, "_NET_FRAME_EXTENTS", 4);
    int x = 0, y = 0;
    Window hija = None;

    if (bordes.size() != 4 || ! c.trasladar (c.pantalla, (Window) ventana, c.raiz (c.pantalla), 0, 0, &x, &y, &hija))
        return {};

    return juce::Point<int> (x - (int) bordes[0], y - (int) bordes[2]);
}

void GestorVentanas::moverMarco (unsigned long ventana, juce::Point<int> esquina) const
{
    const auto& c = *conexion;

    if (c.pantalla == nullptr)
        return;

    // Flags: x and y given (bits 8 and 9), the request from a program (bit 12), north-west gravity.
    XEvent pedido {};
    pedido.xclient.type = ClientMessage;
    pedido.xclient.window = ventana;
    pedido.xclient.message_type = c.internar (c.pantalla, "_NET_MOVERESIZE_WINDOW", False);
    pedido.xclient.format = 32;
    pedido.xclient.data.l[0] = NorthWestGravity | (1L << 8) | (1L << 9) | (1L << 12);
    pedido.xclient.data.l[1] = esquina.x;
    pedido.xclient.data.l[2] = esquina.y;
    c.enviar (c.pantalla, c.raiz (c.pantalla), False, SubstructureRedirectMask | SubstructureNotifyMask, &pedido);
    c.vaciar (c.pantalla);
}
