#include "Terminal.h"
#include <base/Idioma.h>
#include <base/Programa.h>
#include <catalogo/ConjuntoClaves.h>
#include <catalogo/Versiones.h>
#include <disco/Ajustes.h>
#include <disco/CarpetasUsuario.h>
#include <disco/Lugares.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using gestor::Controlador;
using gestor::Plugin;

namespace
{
    // A job of the controller's for each plugin, by its id, one after the other.
    juce::Array<TrabajoTerminal> unoPorPlugin (const juce::Array<Plugin>& plugins, void (Controlador::*trabajo) (const juce::String&))
    {
        juce::Array<TrabajoTerminal> trabajos;

        for (const auto& p : plugins)
            trabajos.add ([id = p.id, trabajo] (Controlador& c) { (c.*trabajo) (id); });

        return trabajos;
    }
}

const std::vector<OrdenTerminal>& ordenesTerminal()
{
    static const std::vector<OrdenTerminal> ordenes {
        { "--lista", false, true, "--lista [--json]",
          "each plugin: installed version, catalog version, state",
          "cada plugin: versión instalada, del catálogo y estado",
          nullptr },
        { "--instalar", true, false, "--instalar ID…",
          "install or update these plugins, by their ids",
          "instala o actualiza esos plugins, por sus ids",
          [] (const juce::Array<Plugin>& plugins)
          {
              return juce::Array<TrabajoTerminal> { [plugins] (Controlador& c) { c.instalarCadaUno (plugins); } };
          } },
        { "--desinstalar", true, false, "--desinstalar ID…",
          "uninstall these plugins, into the Trash",
          "desinstala esos plugins, a la Papelera",
          [] (const juce::Array<Plugin>& plugins) { return unoPorPlugin (plugins, &Controlador::desinstalar); } },
        { "--volver", true, false, "--volver ID…",
          "go back to the version their last update replaced",
          "vuelve a la versión que sustituyó su última actualización",
          [] (const juce::Array<Plugin>& plugins) { return unoPorPlugin (plugins, &Controlador::volver); } },
        { "--actualizar-todo", false, false, "--actualizar-todo",
          "update every outdated plugin, as UPDATE ALL",
          "actualiza cada plugin desactualizado, como ACTUALIZAR TODO",
          [] (const juce::Array<Plugin>& plugins)
          {
              if (std::none_of (plugins.begin(), plugins.end(), gestor::desactualizado))
                  return juce::Array<TrabajoTerminal>();

              return juce::Array<TrabajoTerminal> { [] (Controlador& c) { c.actualizarTodo(); } };
          } },
    };

    return ordenes;
}

namespace
{
    const OrdenTerminal* ordenLlamada (const juce::String& palabra)
    {
        for (const auto& orden : ordenesTerminal())
            if (palabra == orden.nombre)
                return &orden;

        return nullptr;
    }

    // The options of the window whose value follows them: that value is never a command.
    bool llevaValor (const juce::String& palabra)
    {
        return palabra == "--catalogo" || palabra == "--captura";
    }

    // A stable key of each state, for scripts, whatever the language.
    const char* claveDeEstado (gestor::EstadoPlugin estado)
    {
        switch (estado)
        {
            case gestor::EstadoPlugin::noInstalado:  return "noInstalado";
            case gestor::EstadoPlugin::actualizable: return "actualizable";
            case gestor::EstadoPlugin::delSistema:   return "delSistema";
            case gestor::EstadoPlugin::alDia:        break;
        }

        return "alDia";
    }

    bool escribir (FILE* salida, const juce::String& texto)
    {
        return std::fputs (texto.toRawUTF8(), salida) >= 0 && std::fflush (salida) == 0;
    }

    // The catalog's plugins, one line each in columns, or one JSON document that says too whether
    // this run's check accepted the catalog or it is the one kept from an earlier check.
    juce::String textoDeLista (const gestor::Catalogo& catalogo, bool comprobado, bool json)
    {
        if (json)
        {
            juce::Array<juce::var> plugins;

            for (const auto& p : catalogo.plugins)
            {
                auto* uno = new juce::DynamicObject();
                uno->setProperty ("id", p.id);
                uno->setProperty ("nombre", p.nombre);
                uno->setProperty ("instalada", p.instalada.hay() ? juce::var (p.instalada.texto()) : juce::var());
                uno->setProperty ("catalogo", p.version);
                uno->setProperty ("sistema", p.delSistema.hay() ? juce::var (p.delSistema.texto()) : juce::var());
                uno->setProperty ("estado", claveDeEstado (gestor::estadoDe (p)));
                plugins.add (juce::var (uno));
            }

            auto* documento = new juce::DynamicObject();
            documento->setProperty ("comprobado", comprobado);
            documento->setProperty ("plugins", plugins);
            return juce::JSON::toString (juce::var (documento)) + "\n";
        }

        std::vector<juce::StringArray> filas;

        for (const auto& p : catalogo.plugins)
            filas.push_back ({ p.id, p.nombre, p.instalada.hay() ? p.instalada.texto() : "-", p.version,
                               gestor::textoDeEstado (gestor::estadoDe (p)) });

        std::vector<int> anchos (5, 0);

        for (const auto& fila : filas)
            for (int i = 0; i < fila.size(); ++i)
                anchos[(size_t) i] = std::max (anchos[(size_t) i], fila[i].length());

        juce::String texto;

        for (const auto& fila : filas)
        {
            juce::String linea;

            for (int i = 0; i < fila.size(); ++i)
                linea << (i + 1 < fila.size() ? fila[i].paddedRight (' ', anchos[(size_t) i] + 2) : fila[i]);

            texto << linea << "\n";
        }

        return texto;
    }

    // The notices of the run on standard error: progress, when that is a terminal, on a line per step
    // that each new figure of the same step rewrites; failures always, each on a line of its own.
    class Avisos
    {
    public:
        Avisos() : aTerminal (::isatty (STDERR_FILENO) == 1) {}
        ~Avisos() { cerrar(); }

        void progreso (const juce::String& texto)
        {
            if (! aTerminal)
                return;

            // A download's notice is its step's text and then how far it is, after "  ·  ".
            const auto paso = texto.upToFirstOccurrenceOf (juce::String::fromUTF8 ("  ·  "), false, false);

            if (abierta && paso == pasoAbierto)
                escribir (stderr, "\r\033[K" + texto);
            else
                escribir (stderr, (abierta ? "\n" : "") + texto);

            abierta = true;
            pasoAbierto = paso;
        }

        void fallo (const juce::String& texto)
        {
            cerrar();
            escribir (stderr, texto + "\n");
        }

        // A notice that is said even where progress is not; a terminal already shows it.
        void siempre (const juce::String& texto)
        {
            if (aTerminal)
                cerrar();
            else
                fallo (texto);
        }

        void cerrar()
        {
            if (abierta)
                escribir (stderr, "\n");

            abierta = false;
        }

    private:
        const bool aTerminal;
        bool abierta = false;
        juce::String pasoAbierto;
    };

    // A stop asked for by a signal (Ctrl+C, or a script's timeout) reaches the message loop through
    // this pipe: all a signal's handler may do is write. A second signal ends the program at once.
    int tuberiaParada[2] = { -1, -1 };

    void alPedirParada (int senal)
    {
        const auto cual = (char) senal;
        [[maybe_unused]] const auto escrito = ::write (tuberiaParada[1], &cual, 1);
    }

    // One run of a command: the catalog check, then the command's jobs one after another, each as
    // the window would start it, its notices said as they come. Lives on the message thread.
    class Corrida : private Controlador::Oyente
    {
    public:
        Corrida (const PedidoTerminal& p, juce::PropertySet& ajustes)
            : pedido (p),
              controlador (gestor::Origen::pedido (p.rutaCatalogo),
                           gestor::conjuntoDeLaCompilacion (gestor::numeroClaves, gestor::clavesPublicas, gestor::clavesReserva), ajustes,
                           *this, [] (std::function<void()> f) { juce::MessageManager::callAsync (std::move (f)); })
        {
            // Nobody sees a card here.
            controlador.traerImagenes = false;
        }

        // Runs the message loop until the command is done; gives the exit code.
        int ejecutar()
        {
            if (controlador.sinHogar())
            {
                avisos.fallo (controlador.aviso().texto);
                return 1;
            }

            escucharParadas();
            empezar ([] (Controlador& c) { c.comprobar(); });
            juce::MessageManager::getInstance()->runDispatchLoop();
            dejarDeEscuchar();
            return codigo;
        }

    private:
        void cambiado() override
        {
            if (const auto& aviso = controlador.aviso(); aviso.texto != visto.texto || aviso.error != visto.error)
            {
                visto = aviso;

                if (aviso.error)
                    avisos.fallo (aviso.texto);
                else
                    avisos.progreso (aviso.texto);
            }

            verSiAcabo();
        }

        void escucharParadas()
        {
            if (::pipe2 (tuberiaParada, O_CLOEXEC | O_NONBLOCK) != 0)
                return;

            struct sigaction accion {};
            accion.sa_handler = alPedirParada;
            accion.sa_flags = (int) SA_RESETHAND;
            sigemptyset (&accion.sa_mask);
            ::sigaction (SIGINT, &accion, nullptr);
            ::sigaction (SIGTERM, &accion, nullptr);

            juce::LinuxEventLoop::registerFdCallback (tuberiaParada[0], [this] (int fd)
            {
                char senal;

                while (::read (fd, &senal, 1) > 0)
                    parar (senal);
            });
        }

        void dejarDeEscuchar()
        {
            if (tuberiaParada[0] < 0)
                return;

            std::signal (SIGINT, SIG_DFL);
            std::signal (SIGTERM, SIG_DFL);
            juce::LinuxEventLoop::unregisterFdCallback (tuberiaParada[0]);
            ::close (tuberiaParada[0]);
            ::close (tuberiaParada[1]);
        }

        // The check writes only what it replaces whole, so a stop during it ends the program as
        // the signal would. An install is cancelled as its CANCEL button does: its plugins stay
        // as they were, and what it downloaded is kept for the next one. Nothing else starts.
        void parar (int senal)
        {
            // The handler is back to the default since the signal came.
            if (! comprobado)
            {
                std::raise (senal);
                return;
            }

            detenida = true;
            pendientes.clear();
            controlador.cancelar();
        }

        void imagenLlegada() override {}
        void imagenesTraidas() override {}
        void gestorNuevoIniciado() override {}

        void empezar (const TrabajoTerminal& trabajo)
        {
            enCurso = true;
            trabajo (controlador);
            verSiAcabo();
        }

        // What a job posts reaches this thread before its thread ends; what is posted after that
        // runs once all of it has arrived.
        void verSiAcabo()
        {
            if (enCurso && ! controlador.ocupado())
            {
                enCurso = false;
                juce::MessageManager::callAsync ([this] { acabado(); });
            }
        }

        // A job ends on its notice, which tells whether it failed.
        void acabado()
        {
            const auto& aviso = controlador.aviso();
            fallo = fallo || aviso.error || detenida;

            // An uninstall that waits for the window's question (the Trash is on another disk) did nothing.
            if (controlador.papeleraPorConfirmar().isNotEmpty())
            {
                fallo = true;
                avisos.fallo (controlador.preguntaPapelera() + texto (" Answer it in the window.", " Respóndelo en la ventana."));
            }

            if (detenida && ! aviso.error)
                avisos.siempre (aviso.texto);

            if (! comprobado)
            {
                comprobado = true;
                seguirTrasComprobar();
                return;
            }

            siguiente();
        }

        void seguirTrasComprobar()
        {
            // Until a check accepts a catalog the controller installs nothing: the one kept from an
            // earlier check may since have expired or been withdrawn. Its failure was said.
            const auto aceptado = ! controlador.botonesInactivos();
            const auto& catalogo = controlador.catalogo();

            if (pedido.orden->trabajos == nullptr)
            {
                const auto escrito = escribir (stdout, textoDeLista (catalogo, aceptado, pedido.json));
                acabar (aceptado && escrito && ! fallo ? 0 : 1);
                return;
            }

            if (! aceptado)
            {
                acabar (1);
                return;
            }

            juce::Array<Plugin> elegidos;
            auto desconocido = false;

            for (const auto& id : pedido.ids)
            {
                const auto* p = std::find_if (catalogo.plugins.begin(), catalogo.plugins.end(), [&] (const Plugin& x) { return x.id == id; });

                if (p != catalogo.plugins.end())
                {
                    elegidos.add (*p);
                    continue;
                }

                avisos.fallo (texto ("Not in the catalog: ", "No está en el catálogo: ") + id);
                desconocido = true;
            }

            if (desconocido)
            {
                acabar (2);
                return;
            }

            pendientes = pedido.orden->trabajos (pedido.orden->conIds ? elegidos : catalogo.plugins);

            if (pendientes.isEmpty())
                avisos.progreso (texto ("Nothing to do.", "Nada que hacer."));

            siguiente();
        }

        void siguiente()
        {
            if (pendientes.isEmpty())
            {
                acabar (fallo ? 1 : 0);
                return;
            }

            const auto trabajo = pendientes.removeAndReturn (0);
            empezar (trabajo);
        }

        void acabar (int c)
        {
            codigo = c;
            avisos.cerrar();
            juce::MessageManager::getInstance()->stopDispatchLoop();
        }

        const PedidoTerminal& pedido;
        Avisos avisos;
        Controlador controlador;
        juce::Array<TrabajoTerminal> pendientes;
        gestor::Aviso visto;
        bool enCurso = false;
        bool comprobado = false;
        bool detenida = false;
        bool fallo = false;
        int codigo = 1;

        JUCE_DECLARE_NON_COPYABLE (Corrida)
    };
}

PedidoTerminal leerPedido (const juce::StringArray& argumentos)
{
    PedidoTerminal pedido;
    juce::StringArray nombradas;

    for (int i = 0; i < argumentos.size(); ++i)
    {
        if (llevaValor (argumentos[i]))
            ++i;
        else if (ordenLlamada (argumentos[i]) != nullptr)
            nombradas.addIfNotAlreadyThere (argumentos[i]);
    }

    if (nombradas.isEmpty())
        return pedido;

    pedido.orden = ordenLlamada (nombradas[0]);

    const auto error = [&pedido] (const juce::String& texto)
    {
        if (pedido.errorDeUso.isEmpty())
            pedido.errorDeUso = texto;
    };

    if (nombradas.size() > 1)
        error (texto ("One command at a time: ", "Una sola orden a la vez: ") + nombradas.joinIntoString (", "));

    for (int i = 0; i < argumentos.size(); ++i)
    {
        const auto& palabra = argumentos[i];

        if (palabra == "--catalogo")
        {
            if (i + 1 >= argumentos.size() || argumentos[i + 1].isEmpty())
                error (texto ("--catalogo needs a file or an address", "--catalogo necesita un archivo o una dirección"));
            else if (pedido.rutaCatalogo.isEmpty())
                pedido.rutaCatalogo = argumentos[i + 1];

            ++i;
        }
        else if (palabra == pedido.orden->nombre)
        {
            while (pedido.orden->conIds && i + 1 < argumentos.size() && ! argumentos[i + 1].startsWith ("-"))
                pedido.ids.addIfNotAlreadyThere (argumentos[++i]);
        }
        else if (palabra == "--json")
        {
            if (pedido.orden->conJson)
                pedido.json = true;
            else
                error (palabra + texto (" does not go with ", " no va con ") + pedido.orden->nombre);
        }
        else if (llevaValor (palabra))
        {
            error (palabra + texto (" does not go with ", " no va con ") + pedido.orden->nombre);
            ++i;
        }
        else if (ordenLlamada (palabra) == nullptr)
        {
            error ((palabra.startsWith ("-") ? texto ("Unknown option: ", "Opción desconocida: ") : texto ("Unexpected: ", "No se esperaba: "))
                   + palabra);
        }
    }

    if (pedido.orden->conIds && pedido.ids.isEmpty())
        error (pedido.orden->nombre + texto (" needs at least one plugin id", " necesita al menos el id de un plugin"));

    return pedido;
}

juce::String ayudaTerminal()
{
    auto ayuda = texto ("From a terminal, without a window or a display, and also with --catalogo;\n"
                        "the program is not copied:\n",
                        "Desde una terminal, sin ventana ni pantalla, y también con --catalogo;\n"
                        "el programa no se copia:\n");

    for (const auto& orden : ordenesTerminal())
        ayuda << "  " << juce::String::fromUTF8 (orden.uso).paddedRight (' ', 20) << texto (orden.ayudaEn, orden.ayudaEs) << "\n";

    return ayuda
           + texto ("The progress goes to standard error when it is a terminal; failures always do.\n"
                    "Exit code: 0 when everything asked was done, 1 when something failed (the rest\n"
                    "is done), 2 for a usage error.\n",
                    "El avance va a la salida de errores si es una terminal; los fallos, siempre.\n"
                    "Código de salida: 0 si se hizo todo lo pedido, 1 si algo falló (lo demás queda\n"
                    "hecho), 2 ante un error de uso.\n");
}

int ejecutarEnTerminal (const PedidoTerminal& pedido)
{
    if (pedido.errorDeUso.isNotEmpty())
    {
        escribir (stderr, pedido.errorDeUso + "\n" + texto ("Try: Quorvel --help\n", "Prueba: Quorvel --help\n"));
        return 2;
    }

    // This thread becomes the message thread: JUCE's message loop runs without a window, and
    // nothing here opens the display.
    juce::MessageManager::getInstance();
    int codigo = 1;

    {
        // Without a home folder nothing is written, as in the window.
        gestor::Ajustes ajustes (gestor::archivoAjustes(), gestor::carpetaPersonal() != juce::File());
        Corrida corrida (pedido, ajustes);
        codigo = corrida.ejecutar();
    }

    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return codigo;
}
