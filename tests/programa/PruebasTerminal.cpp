#include <AlAzar.h>
#include <Catalogos.h>
#include <Entorno.h>
#include <Escritorio.h>
#include <Hogar.h>
#include <Paleta.h>
#include <Plazos.h>
#include <Proceso.h>
#include <Rejilla.h>
#include <ServidorPrueba.h>
#include <Colores.h>
#include <Zips.h>
#include <catalogo/Versiones.h>
#include <disco/CarpetasUsuario.h>
#include <disco/Lugares.h>
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

// The program run from a terminal as a studio runs it on its machines: the real executable, in the
// test's home folder, against the test server, its output and its errors read apart.
namespace
{
    juce::StringArray linea (const juce::StringArray& argumentos, const juce::File& ejecutable = juce::File (QUORVEL_EJECUTABLE))
    {
        juce::StringArray todo { ejecutable.getFullPathName() };
        todo.addArray (argumentos);
        return todo;
    }

    // A run of the program whose standard error is a file of its own, as a script's is.
    struct Orden
    {
        explicit Orden (const juce::StringArray& argumentos, const juce::File& ejecutable = juce::File (QUORVEL_EJECUTABLE))
            : proceso (linea (argumentos, ejecutable), {}, { errores.getFile() })
        {
            EXPECT_TRUE (proceso.empezado());
        }

        // Waits for the end; false when it did not come.
        bool acabar()
        {
            return proceso.esperarFin (3 * msHastaQueLlegue);
        }

        int codigo() const { return proceso.codigo(); }
        juce::String salida() const { return proceso.salida(); }
        juce::String error() const { return errores.getFile().loadFileAsString(); }

        juce::TemporaryFile errores;
        Proceso proceso;
    };

    juce::String instalada (const char* bundle)
    {
        return gestor::versionInstalada (bundle).texto();
    }

    // What every test's catalog holds: one plugin not installed, one outdated, one up to date and
    // one whose bundle says no version.
    const std::vector<PluginPrueba> plugins { { "P0", "2.0", "" }, { "P1", "2.0", "1.0" }, { "P2", "2.0", "2.0" }, { "P3", "2.0", "?" } };

    const auto rescan = juce::String::fromUTF8 ("Si tu DAW estaba abierto, vuelve a escanear los plugins.");
}

class TerminalPrueba : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vaciarHogar();
        escribirCatalogo (catalogo, plugins);
        escribirArchivos (catalogo.getParentDirectory(), plugins);
    }

    // The archive of this plugin grows to 256 KiB, which come at a pace that makes its download
    // last about ms: the server sends a first block of 64 KiB at once and the others when due.
    void hacerLento (const juce::String& nombre, int ms)
    {
        auto entradas = zips::bundle (nombre, "2.0");
        auto relleno = zips::archivo (nombre + ".vst3/Contents/Resources/relleno.bin", {});
        relleno.contenido = bytesAlAzar (256 * 1024, 7);
        entradas.push_back (relleno);
        const auto archivo = zips::crear (entradas);

        const auto ruta = "cat/" + nombre + "-linux.zip";
        ASSERT_TRUE (sitio.carpeta.getChildFile (ruta).replaceWithData (archivo.getData(), archivo.getSize()));

        for (auto& p : actuales)
            if (p.nombre == nombre)
            {
                p.sha256 = sumaDe (archivo);
                p.bytes = (juce::int64) archivo.getSize();
            }

        escribirCatalogo (catalogo, actuales);
        servidor.averiar (ruta, "limitado/" + juce::String ((juce::int64) archivo.getSize() * 1000 / ms) + "/" + ruta);
    }

    // The versions of P0 … P3 as a card reads them.
    static juce::StringArray versiones()
    {
        return { instalada ("P0"), instalada ("P1"), instalada ("P2"), instalada ("P3") };
    }

    // Spanish, as the system asks, unless a row says otherwise.
    VariableEntorno idioma { "LANGUAGE", "es" };
    CarpetaTemporal sitio;
    ServidorPrueba servidor { sitio.carpeta };
    std::vector<PluginPrueba> actuales = plugins;
    juce::File catalogo = sitio.carpeta.getChildFile ("cat/catalogo.json");
    juce::String direccion = servidor.direccion ("cat/catalogo.json");
};

TEST_F (TerminalPrueba, CadaOrdenDiceLoQueHizoYSaleConSuCodigo)
{
    // The plugin P4 is in the catalog with a sum its archive does not have: every install of it fails.
    auto conUnoQueFalla = plugins;
    conUnoQueFalla.push_back ({ "P4", "2.0", "1.0", {}, juce::String::repeatedString ("ab", 32) });

    const auto lista = juce::String::fromUTF8 ("p0  P0  -    2.0  NO INSTALADO\n"
                                               "p1  P1  1.0  2.0  ACTUALIZACIÓN DISPONIBLE\n"
                                               "p2  P2  2.0  2.0  AL DÍA\n"
                                               "p3  P3  ?    2.0  ACTUALIZACIÓN DISPONIBLE\n");
    const juce::String uso = "\nPrueba: Quorvel --help\n";
    const juce::String sumaDeP4 = juce::String::fromUTF8 ("Suma no válida: P4-linux.zip\n");

    struct Caso
    {
        juce::StringArray argumentos;
        bool conP4;
        int codigo;
        juce::String salida;
        juce::String error;
        juce::StringArray versiones;    // of P0 … P3 afterwards
    };
    const juce::StringArray antes { "", "1.0", "2.0", "?" };
    const std::vector<Caso> casos {
        { { "--lista" }, false, 0, lista, "", antes },
        { { "--instalar", "p0", "p1" }, false, 0, "", "", { "2.0", "2.0", "2.0", "?" } },
        { { "--instalar", "p2" }, false, 0, "", "", antes },
        { { "--actualizar-todo" }, false, 0, "", "", { "", "2.0", "2.0", "2.0" } },

        // A failure among successes: the others are installed, and the notice is UPDATE ALL's.
        { { "--instalar", "p0", "p4", "p1" }, true, 1, "", "2 instalados; P4: " + sumaDeP4, { "2.0", "2.0", "2.0", "?" } },
        { { "--actualizar-todo" }, true, 1, "", "2 instalados; P4: " + sumaDeP4, { "", "2.0", "2.0", "2.0" } },
        { { "--instalar", "p4" }, true, 1, "", sumaDeP4, antes },

        // Usage errors change nothing.
        { { "--instalar", "p0", "p9", "p8" }, false, 2, "", juce::String::fromUTF8 ("No está en el catálogo: p9\nNo está en el catálogo: p8\n"), antes },
        { { "--lista", "--instalar", "p0" }, false, 2, "", "Una sola orden a la vez: --lista, --instalar" + uso, antes },
        { { "--instalar" }, false, 2, "", "--instalar necesita al menos el id de un plugin" + uso, antes },
        { { "--instalar", "--json", "p0" }, false, 2, "", "--json no va con --instalar" + uso, antes },
        { { "--lista", "p0" }, false, 2, "", "No se esperaba: p0" + uso, antes },
        { { "--actualizar-todo", "--todo" }, false, 2, "", juce::String::fromUTF8 ("Opción desconocida: --todo") + uso, antes },
        { { "--lista", "--captura", "x.png" }, false, 2, "", "--captura no va con --lista" + uso, antes },
        { { "--lista", "--catalogo" }, false, 2, "", juce::String::fromUTF8 ("--catalogo necesita un archivo o una dirección") + uso, antes },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.argumentos.joinIntoString (" "));
        vaciarHogar();
        const auto& estos = caso.conP4 ? conUnoQueFalla : plugins;
        escribirCatalogo (catalogo, estos);
        escribirArchivos (catalogo.getParentDirectory(), estos);

        auto argumentos = caso.argumentos;

        if (! argumentos.contains ("--catalogo"))
            argumentos.addArray ({ "--catalogo", direccion });

        Orden quorvel (argumentos);
        ASSERT_TRUE (quorvel.acabar());
        EXPECT_EQ (quorvel.codigo(), caso.codigo);
        EXPECT_EQ (quorvel.salida(), caso.salida);

        EXPECT_EQ (quorvel.error(), caso.error);

        EXPECT_EQ (versiones(), caso.versiones);
        EXPECT_EQ (instalada ("P4"), caso.conP4 ? "1.0" : "");
    }
}

namespace
{
    // A pseudo-terminal, for a program whose standard error is a terminal: its device, set raw so
    // that what the program writes arrives as it was written, and everything written so far.
    class Terminal
    {
    public:
        Terminal()
        {
            maestro = ::posix_openpt (O_RDWR | O_NOCTTY);

            if (maestro >= 0 && ::grantpt (maestro) == 0 && ::unlockpt (maestro) == 0)
            {
                dispositivo = juce::File (juce::CharPointer_UTF8 (::ptsname (maestro)));
                esclavo = ::open (dispositivo.getFullPathName().toRawUTF8(), O_RDWR | O_NOCTTY);
            }

            termios modo {};

            if (esclavo >= 0 && ::tcgetattr (esclavo, &modo) == 0)
            {
                ::cfmakeraw (&modo);
                ::tcsetattr (esclavo, TCSANOW, &modo);
            }

            ::fcntl (maestro, F_SETFL, O_NONBLOCK);
        }

        ~Terminal()
        {
            ::close (esclavo);
            ::close (maestro);
        }

        bool lista() const { return esclavo >= 0; }
        const juce::File& device() const { return dispositivo; }

        juce::String leido()
        {
            char bloque[4096];

            for (auto n = ::read (maestro, bloque, sizeof (bloque)); n > 0; n = ::read (maestro, bloque, sizeof (bloque)))
                bytes.append (bloque, (size_t) n);

            return bytes.toString();
        }

    private:
        int maestro = -1;
        int esclavo = -1;
        juce::File dispositivo;
        juce::MemoryBlock bytes;

        JUCE_DECLARE_NON_COPYABLE (Terminal)
    };

    // The lines a terminal shows of that text, each as its last rewrite left it, and each text a
    // line showed on its way there.
    juce::StringArray lineasVistas (const juce::String& texto, bool conLasReescritas = false)
    {
        juce::StringArray vistas;

        for (const auto& l : juce::StringArray::fromTokens (texto, "\n", ""))
        {
            if (conLasReescritas)
                vistas.addArray (juce::StringArray::fromTokens (l.replace ("\r\033[K", "\n"), "\n", ""));
            else
                vistas.add (l.fromLastOccurrenceOf ("\r\033[K", false, false));
        }

        vistas.removeEmptyStrings (false);
        return vistas;
    }

    // Waits, as a desktop would keep events coming to the window meanwhile.
    bool esperarVentana (unsigned long ventana, const std::function<bool()>& condicion, int ms = msHastaQueLlegue)
    {
        return esperarConMensajes ([&]
        {
            escritorio::avivar (ventana);
            return condicion();
        }, ms);
    }
}

// After an update from the terminal, going back and uninstalling are commands too; a plugin the
// program did not install, or has nothing kept, fails alone and the others are done.
TEST_F (TerminalPrueba, VolverYDesinstalarDespuesDeActualizar)
{
    struct Paso { juce::StringArray argumentos; int codigo; juce::String error; const char* p1; const char* p2; };
    const std::vector<Paso> pasos {
        { { "--instalar", "p1" }, 0, "", "2.0", "2.0" },
        { { "--volver", "p2", "p1" }, 1, juce::String::fromUTF8 ("P2: no hay una versión anterior guardada\n"), "1.0", "2.0" },
        { { "--desinstalar", "p1", "p2" }, 1, juce::String::fromUTF8 ("P2 no lo instaló este gestor: no se toca\n"), "", "2.0" },
        { { "--volver", "p1" }, 1, juce::String::fromUTF8 ("P1: no hay una versión anterior guardada\n"), "", "2.0" },
    };

    for (const auto& paso : pasos)
    {
        SCOPED_TRACE (paso.argumentos.joinIntoString (" "));
        auto argumentos = paso.argumentos;
        argumentos.addArray ({ "--catalogo", direccion });
        Orden quorvel (argumentos);
        ASSERT_TRUE (quorvel.acabar());
        EXPECT_EQ (quorvel.codigo(), paso.codigo);
        EXPECT_EQ (quorvel.salida(), "");
        EXPECT_EQ (quorvel.error(), paso.error);
        EXPECT_EQ (instalada ("P1"), paso.p1);
        EXPECT_EQ (instalada ("P2"), paso.p2);
    }

    EXPECT_TRUE (gestor::carpetaPapelera().getChildFile ("files/P1.vst3").isDirectory());
    EXPECT_TRUE (gestor::carpetaPapelera().getChildFile ("info/P1.vst3.trashinfo").existsAsFile());
}

TEST_F (TerminalPrueba, ListaEnJsonConLaFormaDocumentada)
{
    // The system has its own copy of the plugin the user has not installed.
    ponerBundle (gestor::carpetasVst3DelSistema()[0], "P0", "1.5");

    Orden quorvel ({ "--lista", "--json", "--catalogo", direccion });
    ASSERT_TRUE (quorvel.acabar());
    EXPECT_EQ (quorvel.codigo(), 0);
    EXPECT_EQ (quorvel.error(), "");

    const auto documento = juce::JSON::parse (quorvel.salida());
    EXPECT_EQ (documento["comprobado"], juce::var (true));
    const auto* lista = documento["plugins"].getArray();
    ASSERT_NE (lista, nullptr);
    ASSERT_EQ (lista->size(), 4);

    struct Esperado { const char* id; const char* nombre; juce::var instalada; juce::var sistema; const char* estado; };
    const std::vector<Esperado> esperados {
        { "p0", "P0", juce::var(), "1.5", "delSistema" },
        { "p1", "P1", "1.0", juce::var(), "actualizable" },
        { "p2", "P2", "2.0", juce::var(), "alDia" },
        { "p3", "P3", "?", juce::var(), "actualizable" },
    };

    for (int i = 0; i < lista->size(); ++i)
    {
        const auto& p = lista->getReference (i);
        const auto& e = esperados[(size_t) i];
        SCOPED_TRACE (e.id);
        EXPECT_EQ (p.getDynamicObject()->getProperties().size(), 6);
        EXPECT_EQ (p["id"], juce::var (e.id));
        EXPECT_EQ (p["nombre"], juce::var (e.nombre));
        EXPECT_TRUE (p["instalada"] == e.instalada && p["instalada"].isVoid() == e.instalada.isVoid()) << p["instalada"].toString();
        EXPECT_TRUE (p["sistema"] == e.sistema && p["sistema"].isVoid() == e.sistema.isVoid()) << p["sistema"].toString();
        EXPECT_EQ (p["catalogo"], juce::var ("2.0"));
        EXPECT_EQ (p["estado"], juce::var (e.estado));
    }
}

TEST_F (TerminalPrueba, DosALaVezEnUnaCuentaSeTurnanYAmbasAcaban)
{
    hacerLento ("P0", 1500);
    hacerLento ("P1", 1500);
    Orden una ({ "--instalar", "p0", "--catalogo", direccion });
    Orden otra ({ "--instalar", "p1", "--catalogo", direccion });

    // Whichever asked first for its archive holds the account's lock until its plugin is in place:
    // the other's archive is asked for only after that.
    const auto pedido = [this] (const char* nombre) { return servidor.peticiones ("cat/" + juce::String (nombre) + "-linux.zip") > 0; };
    ASSERT_TRUE (esperarSinMensajes ([&] { return pedido ("P0") || pedido ("P1"); }, 3 * msHastaQueLlegue, 1));
    const auto* primero = pedido ("P0") ? "P0" : "P1";
    const auto* segundo = pedido ("P0") ? "P1" : "P0";
    EXPECT_FALSE (pedido (segundo));

    ASSERT_TRUE (esperarSinMensajes ([&] { return pedido (segundo); }, 3 * msHastaQueLlegue, 1));
    EXPECT_EQ (instalada (primero), "2.0");

    for (auto* orden : { &una, &otra })
    {
        ASSERT_TRUE (orden->acabar());
        EXPECT_EQ (orden->codigo(), 0);
        EXPECT_EQ (orden->error(), "");
    }

    EXPECT_EQ (versiones(), juce::StringArray ({ "2.0", "2.0", "2.0", "?" }));
    EXPECT_TRUE (carpetasDeTrabajo (gestor::carpetaTrabajoInstalacion()).isEmpty());
    EXPECT_EQ (gestor::carpetaVst3().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 4);
}

TEST_F (TerminalPrueba, JuntoAUnaVentanaEsperaSuTurnoYLoCuentaEnLaTerminal)
{
    // The window installs P0 slowly, long enough for the terminal's own check to be done before it
    // ends; the terminal, its standard error a terminal, asks for P1 meanwhile.
    hacerLento ("P0", 8000);
    hacerLento ("P1", 1500);
    Proceso ventanaQuorvel (linea ({ "--catalogo", direccion }));
    const auto ventana = escritorio::buscarVentana ("Quorvel", ventanaQuorvel.id());
    ASSERT_NE (ventana, 0u);

    // The card's button is filled once this start's check has accepted the catalog.
    const auto botonLleno = [&] { return (bool) parecido (escritorio::captura (ventana).getPixelAt (rejilla::rellenoDeBoton (0).x, rejilla::rellenoDeBoton (0).y), col::tinta); };
    ASSERT_TRUE (esperarVentana (ventana, botonLleno));
    escritorio::pulsar (ventana, rejilla::boton (0).getCentre());
    ASSERT_TRUE (esperarVentana (ventana, [&] { return servidor.peticiones ("cat/P0-linux.zip") > 0; }));

    Terminal terminal;
    ASSERT_TRUE (terminal.lista());
    Proceso quorvel (linea ({ "--instalar", "p1", "--catalogo", direccion }), {}, { terminal.device() });
    ASSERT_TRUE (esperarVentana (ventana, [&] { return servidor.peticiones ("cat/P1-linux.zip") > 0; }, 3 * msHastaQueLlegue));
    EXPECT_EQ (instalada ("P0"), "2.0");

    ASSERT_TRUE (esperarVentana (ventana, [&] { return ! quorvel.sigue(); }, 3 * msHastaQueLlegue));
    EXPECT_EQ (quorvel.codigo(), 0);
    EXPECT_EQ (quorvel.salida(), "");
    EXPECT_EQ (instalada ("P1"), "2.0");

    // A line per step, the download's rewritten as it goes with its share, its size and its rate.
    const auto texto = terminal.leido();
    const auto vistas = lineasVistas (texto);
    ASSERT_EQ (vistas.size(), 6) << texto;
    EXPECT_EQ (vistas[0], juce::String::fromUTF8 ("Comprobando versiones…"));
    EXPECT_TRUE (vistas[1].startsWith ("Comprobado a las ")) << vistas[1];
    EXPECT_EQ (vistas[2], juce::String::fromUTF8 ("Esperando a otro gestor de Quorvel…"));
    EXPECT_TRUE (vistas[3].startsWith (juce::String::fromUTF8 ("Descargando P1 (1/1)…  ·  100 % · "))) << vistas[3];
    EXPECT_EQ (vistas[4], juce::String::fromUTF8 ("Instalando P1…"));
    EXPECT_EQ (vistas[5], "Instalado. " + rescan);

    const auto pasos = lineasVistas (texto, true);
    EXPECT_TRUE (std::any_of (pasos.begin(), pasos.end(), [] (const juce::String& p) { return p.contains (" % · ") && p.contains ("kB/s"); }))
        << texto;

    escritorio::pedirCierre (ventana);
    ASSERT_TRUE (esperarVentana (ventana, [&] { return ! ventanaQuorvel.sigue(); }));
    EXPECT_EQ (ventanaQuorvel.problema(), "");
}

TEST_F (TerminalPrueba, SinPantallaNoLlamaANingunaNiSeColoca)
{
    // A port that an X server would listen on, which takes connections: a program that opened the
    // display named there would knock on it.
    const auto enchufe = ::socket (AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE (enchufe, 0);
    int numero = 0;

    for (int n = 40; n < 100 && numero == 0; ++n)
    {
        sockaddr_in donde {};
        donde.sin_family = AF_INET;
        donde.sin_port = htons ((uint16_t) (6000 + n));
        donde.sin_addr.s_addr = htonl (INADDR_LOOPBACK);

        if (::bind (enchufe, reinterpret_cast<sockaddr*> (&donde), sizeof (donde)) == 0 && ::listen (enchufe, 4) == 0)
            numero = n;
    }

    ASSERT_NE (numero, 0);
    const auto escucha = "127.0.0.1:" + juce::String (numero);

    for (const char* pantalla : { static_cast<const char*> (nullptr), ":5791", escucha.toRawUTF8() })
    {
        SCOPED_TRACE (pantalla != nullptr ? pantalla : "(none)");
        vaciarHogar();
        escribirCatalogo (catalogo, plugins);

        // Where a browser put it: a start with a window would place the program from here.
        const juce::File hogar ("~");
        const auto descargado = hogar.getChildFile ("Descargas/Quorvel");
        ASSERT_TRUE (descargado.getParentDirectory().createDirectory().wasOk() && juce::File (QUORVEL_EJECUTABLE).copyFileTo (descargado)
                     && descargado.setExecutePermission (true));

        const VariableEntorno variable ("DISPLAY", pantalla);
        Orden quorvel ({ "--instalar", "p0", "--catalogo", direccion }, descargado);
        ASSERT_TRUE (quorvel.acabar());
        EXPECT_EQ (quorvel.codigo(), 0);
        EXPECT_EQ (quorvel.error(), "");
        EXPECT_EQ (instalada ("P0"), "2.0");

        EXPECT_FALSE (gestor::carpetaDatos (hogar).exists());
        EXPECT_FALSE (hogar.getChildFile (".local/share/applications").exists());
        EXPECT_EQ (gestor::carpetaEscritorio (hogar).getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }

    EXPECT_LT (::accept (enchufe, nullptr, nullptr), 0);
    ::close (enchufe);
}

TEST_F (TerminalPrueba, SinRedMuestraElCatalogoGuardadoYNoInstalaNada)
{
    // A server of this test's own, which goes away after the first run, as the network does.
    std::optional<ServidorPrueba> web (std::in_place, sitio.carpeta);
    const auto suDireccion = web->direccion ("cat/catalogo.json");
    const auto rechazada = juce::String::fromUTF8 ("Conexión rechazada: 127.0.0.1:") + juce::String (web->puerto()) + "\n";

    {
        Orden primera ({ "--lista", "--catalogo", suDireccion });
        ASSERT_TRUE (primera.acabar());
        ASSERT_EQ (primera.codigo(), 0) << primera.error();
    }

    const auto lista = [&]
    {
        Orden conectada ({ "--lista", "--catalogo", direccion });
        EXPECT_TRUE (conectada.acabar());
        return conectada.salida();
    }();

    web.reset();

    struct Caso { juce::StringArray argumentos; juce::String salida; };
    const std::vector<Caso> casos {
        { { "--lista" }, lista },
        { { "--lista", "--json" }, "~" },
        { { "--instalar", "p0" }, "" },
        { { "--actualizar-todo" }, "" },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.argumentos.joinIntoString (" "));
        auto argumentos = caso.argumentos;
        argumentos.addArray ({ "--catalogo", suDireccion });
        Orden quorvel (argumentos);
        ASSERT_TRUE (quorvel.acabar());
        EXPECT_EQ (quorvel.codigo(), 1);
        EXPECT_EQ (quorvel.error(), rechazada);

        if (caso.salida == "~")
        {
            const auto documento = juce::JSON::parse (quorvel.salida());
            EXPECT_EQ (documento["comprobado"], juce::var (false));
            ASSERT_NE (documento["plugins"].getArray(), nullptr);
            EXPECT_EQ (documento["plugins"].getArray()->size(), 4);
        }
        else
        {
            EXPECT_EQ (quorvel.salida(), caso.salida);
        }

        EXPECT_EQ (versiones(), juce::StringArray ({ "", "1.0", "2.0", "?" }));
    }
}

TEST_F (TerminalPrueba, LaAyudaYLosErroresHablanElIdiomaDelPrograma)
{
    // The language kept in the settings wins over the system's, as in the window.
    struct Caso { const char* guardado; const char* sistema; juce::String ayuda; juce::String error; };
    const std::vector<Caso> casos {
        { nullptr, "es", juce::String::fromUTF8 ("  --instalar ID…      instala o actualiza esos plugins, por sus ids\n"), "Una sola orden a la vez: --lista, --actualizar-todo\n" },
        { nullptr, "fr", juce::String::fromUTF8 ("  --instalar ID…      install or update these plugins, by their ids\n"), "One command at a time: --lista, --actualizar-todo\n" },
        { "en", "es", juce::String::fromUTF8 ("  --instalar ID…      install or update these plugins, by their ids\n"), "One command at a time: --lista, --actualizar-todo\n" },
        { "es", "en", juce::String::fromUTF8 ("  --instalar ID…      instala o actualiza esos plugins, por sus ids\n"), "Una sola orden a la vez: --lista, --actualizar-todo\n" },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (juce::String (caso.guardado != nullptr ? caso.guardado : "-") + " " + caso.sistema);
        vaciarHogar();
        const VariableEntorno sistema ("LANGUAGE", caso.sistema);

        if (caso.guardado != nullptr)
        {
            const auto ajustes = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"idioma\" val=\"")
                                 + caso.guardado + "\"/>\n</PROPERTIES>\n";
            ASSERT_TRUE (gestor::archivoAjustes().getParentDirectory().createDirectory().wasOk() && gestor::archivoAjustes().replaceWithText (ajustes));
        }

        Orden ayuda ({ "--help" });
        ASSERT_TRUE (ayuda.acabar());
        EXPECT_EQ (ayuda.codigo(), 0);
        EXPECT_TRUE (ayuda.salida().contains (caso.ayuda)) << ayuda.salida();
        EXPECT_TRUE (ayuda.salida().contains ("--actualizar-todo") && ayuda.salida().contains ("--lista [--json]")) << ayuda.salida();

        Orden mal ({ "--lista", "--actualizar-todo" });
        ASSERT_TRUE (mal.acabar());
        EXPECT_EQ (mal.codigo(), 2);
        EXPECT_TRUE (mal.error().startsWith (caso.error)) << mal.error();
    }
}

TEST_F (TerminalPrueba, ParadoConCtrlCCancelaComoSuBotonYNoSigue)
{
    // Stopped while P0 downloads, P1 waiting its turn: neither is touched, and the work folder goes.
    hacerLento ("P0", 8000);

    for (const auto senal : { SIGINT, SIGTERM })
    {
        SCOPED_TRACE (senal);
        const auto antes = servidor.peticiones ("cat/P0-linux.zip");
        Orden quorvel ({ "--instalar", "p0", "p1", "--catalogo", direccion });
        ASSERT_TRUE (esperarSinMensajes ([&] { return servidor.peticiones ("cat/P0-linux.zip") > antes; }, 3 * msHastaQueLlegue, 1));

        quorvel.proceso.enviarSenal (senal);
        const auto inicio = juce::Time::getMillisecondCounter();
        ASSERT_TRUE (quorvel.acabar());
        EXPECT_LT (juce::Time::getMillisecondCounter() - inicio, msEnSeguida);
        EXPECT_EQ (quorvel.codigo(), 1);
        EXPECT_EQ (quorvel.error(), juce::String::fromUTF8 ("Instalación cancelada.\n"));
        EXPECT_EQ (versiones(), juce::StringArray ({ "", "1.0", "2.0", "?" }));
        EXPECT_EQ (servidor.peticiones ("cat/P1-linux.zip"), 0);
        EXPECT_TRUE (carpetasDeTrabajo (gestor::carpetaTrabajoInstalacion()).isEmpty());
    }
}
