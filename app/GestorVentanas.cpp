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
    Display* pantalla = nullptr;

    Conexion()
    {
        const auto abrir = x11.buscar (&::XOpenDisplay, "XOpenDisplay");

        if (abrir != nullptr && cerrar != nullptr && internar != nullptr && dueno != nullptr && propiedad != nullptr
            && raiz != nullptr && enviar != nullptr && vaciar != nullptr && liberar != nullptr)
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
