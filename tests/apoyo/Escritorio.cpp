/*
 * Finds, inspects and drives real windows for the tests, through Xlib for queries and requests and
 * through xdotool for mouse and keyboard. The calls share no connection: those that use Xlib open
 * one and close it on return, and pass windows around as plain ids. prepararEscritorio comes
 * first, because its error handler keeps a request about a vanished window from ending the
 * process. What depends on a window manager, such as the work area or maximising, needs a
 * GestorDeVentanas or another one running.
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
    struct Pantalla
    {
        // A null name takes the display from DISPLAY; d stays null when that fails, and the
        // destructor then has nothing to close.
        Pantalla() : d (XOpenDisplay (nullptr)) {}
        ~Pantalla() { if (d != nullptr) XCloseDisplay (d); }
        Display* d;
    };

    // Gives -1 for a window without the property, which matches no real process.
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
            // Xlib hands over 32-bit properties as an array of C long, 8 bytes each on 64-bit
            // Linux, so the value has to be read as a long and not as an int.
            if (n == 1)
                pid = *reinterpret_cast<long*> (datos);

            XFree (datos);
        }

        return pid;
    }

    // Searches depth first, testing a window before its own children; raiz itself is not tested.
    // It goes below the first level because a window manager may put a program's window inside a
    // frame of its own. A negative pid accepts any process.
    Window buscarEn (Display* d, Window raiz, const juce::String& titulo, int pid)
    {
        Window padre, raizDevuelta, *hijos = nullptr;
        unsigned int n = 0;

        // A window can vanish between being listed and being queried; it then counts as having no
        // children and the search goes on with its siblings.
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
                    && XGetWindowAttributes (d, hijos[i], &atributos) != 0 && atributos.map_state == IsViewable
                    && (pid < 0 || pidDe (d, hijos[i]) == pid))
                    encontrada = hijos[i];

                XFree (nombre.value);
            }

            if (encontrada == 0)
                encontrada = buscarEn (d, hijos[i], titulo, pid);
        }

        // The loop ends by its condition and not by a return, so a match also reaches this release
        // of the list.
        if (hijos != nullptr)
            XFree (hijos);

        return encontrada;
    }
}

bool prepararEscritorio()
{
    // Xlib's default handler ends the process on an error. This one serves the whole process, so
    // it covers the connections opened later too.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    // Static, so that the connection lasts until the process ends: an X server may reset when its
    // last client leaves, and would forget the atoms.
    static Pantalla gestorDeVentanas;

    if (gestorDeVentanas.d == nullptr)
    {
        std::fprintf (stderr, "cannot open the display %s\n", std::getenv ("DISPLAY"));
        return false;
    }

    // False means "not only if it exists": the atom is created when missing.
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

        // A window first seen in one round is returned in the next, some 300 ms later, if the id
        // is the same. Another id, or 0, starts the count again, and a window seen only once
        // before the time ends gives 0.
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
    // The window may have closed since it was found: pid is then -1 although its id is still
    // returned.
    pid = v != 0 && p.d != nullptr ? (int) pidDe (p.d, v) : -1;
    return v;
}

juce::Rectangle<int> geometria (unsigned long ventana)
{
    Pantalla p;
    XWindowAttributes a;

    if (p.d == nullptr || XGetWindowAttributes (p.d, ventana, &a) == 0)
        return {};

    // The attributes give a position relative to the parent, which may be a window manager's
    // frame, so the window's own origin is translated to root coordinates.
    int x = 0, y = 0;
    Window hijo;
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
    // On return the click has normally been sent, but the program may not have handled it yet: a
    // test still has to wait for its effect.
    xdotool.waitForProcessToFinish (10000);
}

void redimensionar (unsigned long ventana, int ancho, int alto)
{
    Pantalla p;
    XResizeWindow (p.d, ventana, (unsigned int) ancho, (unsigned int) alto);
    XSync (p.d, False);
}

juce::Image captura (unsigned long ventana)
{
    Pantalla p;
    XWindowAttributes a;

    if (p.d == nullptr || XGetWindowAttributes (p.d, ventana, &a) == 0)
        return {};

    // The result is null when the server refuses, for instance because the window is no longer
    // viewable.
    auto* x = XGetImage (p.d, ventana, 0, 0, (unsigned int) a.width, (unsigned int) a.height, AllPlanes, ZPixmap);

    if (x == nullptr)
        return {};

    juce::Image imagen (juce::Image::RGB, a.width, a.height, false);

    // The pixel is taken as 0xRRGGBB and made opaque: 0x336699 becomes 0xFF336699.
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
    // The server announces a property change even when the same value is written again, so
    // repeated calls keep producing events.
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
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events it selected.
    XSendEvent (p.d, ventana, False, NoEventMask, &e);
    XSync (p.d, False);
}

namespace
{
    // Reads up to n values of a 32-bit property, in the long layout Xlib uses for them. A missing
    // property, another type or another format gives an empty vector, so callers check the size
    // before indexing.
    std::vector<long> numeros (Display* d, Window ventana, const char* nombre, Atom tipoPedido, long n)
    {
        Atom tipo = 0;
        int formato = 0;
        unsigned long cuantos = 0, resto = 0;
        unsigned char* datos = nullptr;
        std::vector<long> leidos;

        if (XGetWindowProperty (d, ventana, XInternAtom (d, nombre, False), 0, n, False, tipoPedido, &tipo, &formato, &cuantos, &resto, &datos) == Success
            && datos != nullptr && formato == 32)
            leidos.assign (reinterpret_cast<long*> (datos), reinterpret_cast<long*> (datos) + cuantos);

        if (datos != nullptr)
            XFree (datos);

        return leidos;
    }

    // A window manager of screen 0 announces itself by owning the WM_S0 selection.
    bool hayGestor()
    {
        Pantalla p;
        return p.d != nullptr && XGetSelectionOwner (p.d, XInternAtom (p.d, "WM_S0", False)) != None;
    }
}

Tamanos tamanosPermitidos (unsigned long ventana)
{
    Pantalla p;
    XSizeHints pistas {};
    long dados = 0;
    Tamanos tamanos;

    if (p.d != nullptr && XGetWMNormalHints (p.d, ventana, &pistas, &dados) != 0)
    {
        if ((pistas.flags & PMinSize) != 0)
            tamanos.minimo = { pistas.min_width, pistas.min_height };

        if ((pistas.flags & PMaxSize) != 0)
            tamanos.maximo = { pistas.max_width, pistas.max_height };
    }

    return tamanos;
}

long funcionesMotif (unsigned long ventana)
{
    Pantalla p;
    const auto motif = p.d != nullptr ? numeros (p.d, ventana, "_MOTIF_WM_HINTS", AnyPropertyType, 5) : std::vector<long>();
    // Bit 0 of the first value tells whether the second one is meant: { 3, 44 } gives 44, while {
    // 2, 44 } gives -1.
    return motif.size() >= 2 && (motif[0] & 1) != 0 ? motif[1] : -1;
}

juce::BorderSize<int> marco (unsigned long ventana)
{
    Pantalla p;
    const auto b = p.d != nullptr ? numeros (p.d, ventana, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4) : std::vector<long>();
    // The property lists left, right, top, bottom, but BorderSize takes top, left, bottom, right:
    // { 1, 2, 30, 4 } becomes (30, 1, 4, 2).
    return b.size() == 4 ? juce::BorderSize<int> ((int) b[2], (int) b[0], (int) b[3], (int) b[1]) : juce::BorderSize<int>();
}

juce::Rectangle<int> areaDeTrabajo()
{
    Pantalla p;
    const auto a = p.d != nullptr ? numeros (p.d, DefaultRootWindow (p.d), "_NET_WORKAREA", XA_CARDINAL, 4) : std::vector<long>();
    // The property holds four numbers for each desktop; only those of the first are read.
    return a.size() == 4 ? juce::Rectangle<int> ((int) a[0], (int) a[1], (int) a[2], (int) a[3]) : juce::Rectangle<int>();
}

void maximizar (unsigned long ventana)
{
    Pantalla p;
    XEvent e {};
    e.xclient.type = ClientMessage;
    e.xclient.window = ventana;
    e.xclient.message_type = XInternAtom (p.d, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1;   // add
    e.xclient.data.l[1] = (long) XInternAtom (p.d, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    e.xclient.data.l[2] = (long) XInternAtom (p.d, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    e.xclient.data.l[3] = 1;   // from an application
    // Sent to the root window with these masks, the event reaches the window manager and not the
    // program.
    XSendEvent (p.d, DefaultRootWindow (p.d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync (p.d, False);
}

void arrastrar (unsigned long ventana, juce::Point<int> desde, juce::Point<int> desplazamiento)
{
    const auto hasta = desde + desplazamiento;
    juce::ChildProcess xdotool;
    // The pointer stops halfway so that the program sees a movement and not just one jump: from
    // (10, 10) by (40, 20) it passes (30, 20) and ends at (50, 30).
    xdotool.start (juce::StringArray { "xdotool", "mousemove", "--sync", "--window", juce::String ((juce::int64) ventana),
                                       juce::String (desde.x), juce::String (desde.y), "sleep", "0.2", "mousedown", "1", "sleep", "0.2",
                                       "mousemove", "--window", juce::String ((juce::int64) ventana),
                                       juce::String ((desde.x + hasta.x) / 2), juce::String ((desde.y + hasta.y) / 2), "sleep", "0.2",
                                       "mousemove", "--window", juce::String ((juce::int64) ventana),
                                       juce::String (hasta.x), juce::String (hasta.y), "sleep", "0.3", "mouseup", "1" });
    xdotool.waitForProcessToFinish (10000);
}

void teclas (const juce::String& nombres)
{
    juce::StringArray linea { "xdotool", "key", "--delay", "100" };
    linea.addTokens (nombres, " ", "");
    juce::ChildProcess xdotool;
    xdotool.start (linea);
    xdotool.waitForProcessToFinish (10000);
}

GestorDeVentanas::GestorDeVentanas (const char* programa, int ms)
{
    // Flags 0 ask for none of the program's output, which nobody here reads.
    if (! proceso.start (juce::StringArray { programa }, 0))
        return;

    // Both waits below share this deadline. A work area that never appears does not clear
    // preparado.
    const auto fin = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

    while (! (preparado = hayGestor()) && juce::Time::getMillisecondCounter() < fin)
        juce::Thread::sleep (20);

    // The work area follows the selection by a moment.
    while (preparado && areaDeTrabajo().isEmpty() && juce::Time::getMillisecondCounter() < fin)
        juce::Thread::sleep (20);
}

GestorDeVentanas::~GestorDeVentanas()
{
    proceso.kill();

    // The next window manager can take the display only once this one has let it go.
    const auto fin = juce::Time::getMillisecondCounter() + 5000;

    while (hayGestor() && juce::Time::getMillisecondCounter() < fin)
        juce::Thread::sleep (20);
}

AjustesX::AjustesX (const std::vector<std::pair<juce::String, int>>& enteros) : pantalla (XOpenDisplay (nullptr))
{
    auto* d = static_cast<Display*> (pantalla);

    if (d == nullptr)
        return;

    // The settings' format: byte order, a serial and the count; then each integer's type, name and
    // serial of its last change, and its value.
    juce::MemoryOutputStream s;
    // Byte 0 declares little-endian, the order in which writeInt and writeShort write; three bytes
    // of padding follow.
    s.writeByte (0);
    s.writeRepeatedByte (0, 3);
    s.writeInt (1);
    s.writeInt ((int) enteros.size());

    for (const auto& [nombre, valor] : enteros)
    {
        const auto largo = (size_t) nombre.getNumBytesAsUTF8();
        s.writeByte (0);
        s.writeByte (0);
        s.writeShort ((short) largo);
        s.write (nombre.toRawUTF8(), largo);
        // Pads the name to a multiple of 4: 10 bytes take 2 more, 8 take none.
        s.writeRepeatedByte (0, (4 - largo % 4) % 4);
        s.writeInt (1);
        s.writeInt (valor);
    }

    // Never mapped: it exists only to hold the property and own the selection.
    ventana = XCreateSimpleWindow (d, DefaultRootWindow (d), -10, -10, 1, 1, 0, 0, 0);
    const auto ajustes = XInternAtom (d, "_XSETTINGS_SETTINGS", False);
    XChangeProperty (d, ventana, ajustes, ajustes, 8, PropModeReplace, static_cast<const unsigned char*> (s.getData()), (int) s.getDataSize());
    // Taken after the property is written, so that a program that finds the owner also finds the
    // settings. The connection stays open because closing it would give up the selection.
    XSetSelectionOwner (d, XInternAtom (d, "_XSETTINGS_S0", False), ventana, CurrentTime);
    XSync (d, False);
}

AjustesX::~AjustesX()
{
    if (auto* d = static_cast<Display*> (pantalla))
    {
        if (ventana != 0)
            XDestroyWindow (d, ventana);

        XCloseDisplay (d);
    }
}

} // namespace escritorio
