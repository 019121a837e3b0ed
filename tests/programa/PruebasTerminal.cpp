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
#include <catalogo/Versiones.h>
#include <disco/CarpetasUsuario.h>
#include <disco/Lugares.h>
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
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

    // The archive of this plugin comes at a pace that makes its download last about ms.
    void hacerLento (const juce::String& nombre, int ms)
    {
        const auto ruta = "cat/" + nombre + "-linux.zip";
        const auto bytes = sitio.carpeta.getChildFile (ruta).getSize();
        servidor.averiar (ruta, "limitado/" + juce::String (juce::jmax ((juce::int64) 1, bytes * 1000 / ms)) + "/" + ruta);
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
