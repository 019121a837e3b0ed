#include "Escritorio.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace escritorio
{

namespace
{
    struct Pantalla
    {
        Pantalla() : d (XOpenDisplay (nullptr)) {}
        ~Pantalla() { if (d != nullptr) XCloseDisplay (d); }
        Display* d;
    };

    Window buscarEn (Display* d, Window raiz, const juce::String& titulo)
    {
        Window padre, raizDevuelta, *hijos = nullptr;
        unsigned int n = 0;

        if (XQueryTree (d, raiz, &raizDevuelta, &padre, &hijos, &n) == 0)
            return 0;

        Window encontrada = 0;

        for (unsigned int i = 0; i < n && encontrada == 0; ++i)
        {
            XTextProperty nombre {};
            XWindowAttributes atributos;

            // The title is UTF-8 text, which XFetchName does not give.
            if (XGetWMName (d, hijos[i], &nombre) != 0 && nombre.value != nullptr)
            {
                if (titulo == juce::String::fromUTF8 ((const char*) nombre.value, (int) nombre.nitems)
                    && XGetWindowAttributes (d, hijos[i], &atributos) != 0 && atributos.map_state == IsViewable)
                    encontrada = hijos[i];

                XFree (nombre.value);
            }

            if (encontrada == 0)
                encontrada = buscarEn (d, hijos[i], titulo);
        }

        if (hijos != nullptr)
            XFree (hijos);

        return encontrada;
    }
}

void prepararEscritorio()
{
    static Pantalla gestorDeVentanas;
    XInternAtom (gestorDeVentanas.d, "WM_PROTOCOLS", False);
    XInternAtom (gestorDeVentanas.d, "WM_DELETE_WINDOW", False);
    XSync (gestorDeVentanas.d, False);
}

unsigned long buscarVentana (const juce::String& titulo, int ms)
{
    Pantalla p;
    const auto fin = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

    while (p.d != nullptr && juce::Time::getMillisecondCounter() < fin)
    {
        if (auto v = buscarEn (p.d, DefaultRootWindow (p.d), titulo))
            return v;

        juce::Thread::sleep (50);
    }

    return 0;
}

juce::Rectangle<int> geometria (unsigned long ventana)
{
    Pantalla p;
    XWindowAttributes a;

    if (p.d == nullptr || XGetWindowAttributes (p.d, ventana, &a) == 0)
        return {};

    int x = 0, y = 0;
    Window hijo;
    XTranslateCoordinates (p.d, ventana, DefaultRootWindow (p.d), 0, 0, &x, &y, &hijo);
    return { x, y, a.width, a.height };
}

void pulsar (unsigned long ventana, juce::Point<int> punto)
{
    juce::ChildProcess xdotool;
    xdotool.start (juce::StringArray { "xdotool", "mousemove", "--sync", "--window", juce::String ((juce::int64) ventana),
                                       juce::String (punto.x), juce::String (punto.y), "sleep", "0.2", "click", "1" });
    xdotool.waitForProcessToFinish (10000);
}

void pedirCierre (unsigned long ventana)
{
    Pantalla p;
    XEvent e {};
    e.xclient.type = ClientMessage;
    e.xclient.window = ventana;
    e.xclient.message_type = XInternAtom (p.d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long) XInternAtom (p.d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent (p.d, ventana, False, NoEventMask, &e);
    XSync (p.d, False);
}

} // namespace escritorio
