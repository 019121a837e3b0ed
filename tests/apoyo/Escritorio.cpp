/*
 * Finds windows on the X display by title and process, then measures, captures, resizes, clicks or
 * closes them. prepararEscritorio must run first and keeps one connection for the whole run. The
 * functions that use Xlib open a connection of their own and close it on return, so callers hold
 * just the window's id; the click goes through xdotool instead.
 */
#include "Escritorio.h"

#include <cstdio>
#include <cstdlib>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace escritorio
{

namespace
{
    // A connection to the default display, closed with the object; d is null when it could not be
    // opened.
    struct Pantalla
    {
        Pantalla() : d (XOpenDisplay (nullptr)) {}
        ~Pantalla() { if (d != nullptr) XCloseDisplay (d); }
        Display* d;
    };

    // The process id a window announces in its property, or -1 when it has none. The id is what
    // the program wrote there, not something the X server checks.
    long pidDe (Display* d, Window ventana)
    {
        Atom tipo = 0;
        int formato = 0;
        unsigned long n = 0, resto = 0;
        unsigned char* datos = nullptr;
        long pid = -1;

        if (XGetWindowProperty (d, ventana, XInternAtom (d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                                &tipo, &formato, &n, &resto, &datos) == Success && datos != nullptr)
        {
            // Xlib hands over 32-bit items as longs, so the buffer is read as a long even where
            // that has 64 bits.
            if (n == 1)
                pid = *reinterpret_cast<long*> (datos);

            XFree (datos);
        }

        return pid;
    }

    // Searches depth first: a child is tested before its own children, and the first match ends
    // the loops at every level. A negative pid accepts any process. Going below the root's direct
    // children also finds windows that a window manager has put inside a frame.
    Window buscarEn (Display* d, Window raiz, const juce::String& titulo, int pid)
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
                // IsViewable requires the window and all its ancestors to be mapped, so one that
                // exists but is hidden does not match.
                if (titulo == juce::String::fromUTF8 ((const char*) nombre.value, (int) nombre.nitems)
                    && XGetWindowAttributes (d, hijos[i], &atributos) != 0 && atributos.map_state == IsViewable
                    && (pid < 0 || pidDe (d, hijos[i]) == pid))
                    encontrada = hijos[i];

                XFree (nombre.value);
            }

            if (encontrada == 0)
                encontrada = buscarEn (d, hijos[i], titulo, pid);
        }

        if (hijos != nullptr)
            XFree (hijos);

        return encontrada;
    }
}

bool prepararEscritorio()
{
    // Xlib's default handler ends the process on an error. This one holds for the whole process,
    // so it covers the connections opened later too.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    // Static, so that it stays open until exit: an X server may reset when its last client leaves,
    // and would then forget the atoms.
    static Pantalla gestorDeVentanas;

    if (gestorDeVentanas.d == nullptr)
    {
        std::fprintf (stderr, "cannot open the display %s\n", std::getenv ("DISPLAY"));
        return false;
    }

    XInternAtom (gestorDeVentanas.d, "WM_PROTOCOLS", False);
    XInternAtom (gestorDeVentanas.d, "WM_DELETE_WINDOW", False);
    XSync (gestorDeVentanas.d, False);
    return true;
}

unsigned long buscarVentana (const juce::String& titulo, int pid, int ms)
{
    // While it starts, a program may show a window for a moment and then make it anew (JUCE does so
    // when a window's style changes): a window counts once it is still the one found a little later.
    Pantalla p;
    const auto fin = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    Window anterior = 0;

    while (p.d != nullptr && juce::Time::getMillisecondCounter() < fin)
    {
        const auto v = buscarEn (p.d, DefaultRootWindow (p.d), titulo, pid);

        // A first sighting only sets anterior; the search about 300 ms later must give the same
        // id. So with ms at 300 or less the result is 0 even for a window that is there from the
        // start.
        if (v != 0 && v == anterior)
            return v;

        anterior = v;
        juce::Thread::sleep (v != 0 ? 300 : 50);
    }

    return 0;
}

unsigned long buscarVentanaDeCualquiera (const juce::String& titulo, int& pid, int ms)
{
    const auto v = buscarVentana (titulo, -1, ms);
    Pantalla p;
    // The window can vanish between the search and this reading, and may lack the property: pid
    // can be -1 although v is not 0.
    pid = v != 0 && p.d != nullptr ? (int) pidDe (p.d, v) : -1;
    return v;
}

juce::Rectangle<int> geometria (unsigned long ventana)
{
    Pantalla p;
    XWindowAttributes a;

    if (p.d == nullptr || XGetWindowAttributes (p.d, ventana, &a) == 0)
        return {};

    int x = 0, y = 0;
    Window hijo;
    // The attributes give a position relative to the parent, which may be a frame; translating the
    // window's own corner to the root gives the place on the screen.
    XTranslateCoordinates (p.d, ventana, DefaultRootWindow (p.d), 0, 0, &x, &y, &hijo);
    return { x, y, a.width, a.height };
}

void pulsar (unsigned long ventana, juce::Point<int> punto)
{
    // A synchronised move waits for the pointer to move, which it never does when it is already
    // there (a second press at the same place): it leaves for the screen's corner first.
    juce::ChildProcess xdotool;
    xdotool.start (juce::StringArray { "xdotool", "mousemove", "0", "0", "mousemove", "--sync", "--window", juce::String ((juce::int64) ventana),
                                       juce::String (punto.x), juce::String (punto.y), "sleep", "0.2", "click", "1" });
    // start returns at once; waiting here, for at most 10 seconds, keeps the caller from going on
    // before the click is made.
    xdotool.waitForProcessToFinish (10000);
}

void redimensionar (unsigned long ventana, int ancho, int alto)
{
    Pantalla p;
    XResizeWindow (p.d, ventana, (unsigned int) ancho, (unsigned int) alto);
    // Returns once the server has handled the request; the program may not have laid itself out
    // anew yet.
    XSync (p.d, False);
}

juce::Image captura (unsigned long ventana)
{
    Pantalla p;
    XWindowAttributes a;

    if (p.d == nullptr || XGetWindowAttributes (p.d, ventana, &a) == 0)
        return {};

    // The server refuses this for a window that is unmapped or partly off the screen. With the
    // error ignored, the result is null and the caller gets an empty image.
    auto* x = XGetImage (p.d, ventana, 0, 0, (unsigned int) a.width, (unsigned int) a.height, AllPlanes, ZPixmap);

    if (x == nullptr)
        return {};

    juce::Image imagen (juce::Image::RGB, a.width, a.height, false);

    // Pixels are read as 0xRRGGBB, as a 24-bit display commonly holds them, and made opaque:
    // 0xD7B579 becomes 0xFFD7B579.
    for (int y = 0; y < a.height; ++y)
        for (int i = 0; i < a.width; ++i)
            imagen.setPixelAt (i, y, juce::Colour ((juce::uint32) (0xFF000000 | XGetPixel (x, i, y))));

    XDestroyImage (x);
    return imagen;
}

void avivar (unsigned long ventana)
{
    Pantalla p;
    const unsigned char dato = 1;
    // Replacing a property raises a PropertyNotify even when the value stays the same, so repeated
    // calls keep giving events.
    XChangeProperty (p.d, ventana, XInternAtom (p.d, "QUORVEL_PRUEBA", False), XA_CARDINAL, 8, PropModeReplace, &dato, 1);
    XSync (p.d, False);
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
    // With an empty event mask the event goes to the client that created the window, whatever
    // events it selected.
    XSendEvent (p.d, ventana, False, NoEventMask, &e);
    XSync (p.d, False);
}

} // namespace escritorio
