#include <AlAzar.h>
#include <Arbol.h>
#include <Catalogos.h>
#include <Colores.h>
#include <DiscoPequeno.h>
#include <Entorno.h>
#include <Escritorio.h>
#include <Escrituras.h>
#include <Firmas.h>
#include <Fotos.h>
#include <Hogar.h>
#include <Medidas.h>
#include <Paleta.h>
#include <PantallaPropia.h>
#include <PaquetesReales.h>
#include <Plazos.h>
#include <Proceso.h>
#include <Rejilla.h>
#include <Sanitizadores.h>
#include <ServidorPrueba.h>
#include <SinCortar.h>
#include <Zips.h>
#include <autoactualizacion/Autoactualizacion.h>
#include <base/Programa.h>
#include <catalogo/CatalogoGuardado.h>
#include <catalogo/Versiones.h>
#include <disco/Cerrojo.h>
#include <disco/Lugares.h>
#include <imagenes/Imagenes.h>
#include <instalacion/Instalacion.h>
#include <zip/Extraccion.h>
#include <gtest/gtest.h>
#include <csignal>
#include <unistd.h>
#include <cstdlib>
#include <optional>
#include <pwd.h>

namespace
{
    // The real program, started as its own process in the tests' home folder and display.
    juce::StringArray lineaDelPrograma (const juce::StringArray& argumentos, const juce::File& ejecutable)
    {
        juce::StringArray linea { ejecutable.getFullPathName() };
        linea.addArray (argumentos);
        return linea;
    }

    struct Programa : Proceso
    {
        explicit Programa (const juce::StringArray& argumentos, const juce::File& ejecutable = juce::File (QUORVEL_EJECUTABLE))
            : Proceso (lineaDelPrograma (argumentos, ejecutable))
        {
            EXPECT_TRUE (empezado());
        }

        // Waits for the condition, keeping the window's events flowing as a desktop does. The
        // condition gives a bool or a colour comparison's result.
        template <typename Condicion>
        bool esperarVentana (unsigned long ventana, const Condicion& condicion, int ms)
        {
            juce::uint32 ultimo = 0;

            return esperarConMensajes ([&]
            {
                if (juce::Time::getMillisecondCounter() - ultimo > 50)
                {
                    escritorio::avivar (ventana);
                    ultimo = juce::Time::getMillisecondCounter();
                }

                return static_cast<bool> (condicion());
            }, ms);
        }

        // Asks the window to close and waits for the process to end.
        bool cerrar (unsigned long ventana, int ms)
        {
            escritorio::pedirCierre (ventana);
            return esperarVentana (ventana, [this] { return ! sigue(); }, ms);
        }
    };

    juce::Colour colorDeImagen (int i)
    {
        return juce::Colour::fromHSV ((float) i / 8.0f, 0.7f, 0.8f, 1.0f);
    }

    void escribirPng (const juce::File& f, juce::Colour color)
    {
        juce::Image imagen (juce::Image::RGB, 640, 360, false);
        imagen.clear (imagen.getBounds(), color);
        f.getParentDirectory().createDirectory();
        f.deleteFile();
        juce::FileOutputStream salida (f);
        juce::PNGImageFormat().writeImageToStream (imagen, salida);
    }

    juce::Image leerPng (const juce::File& f)
    {
        return juce::ImageFileFormat::loadFrom (f);
    }

    // The notice line at the foot of the window shows in the error colour.
    bool avisoDeError (unsigned long ventana)
    {
        const auto imagen = escritorio::captura (ventana);

        for (int y = 760 - 30; y < 760 - 4; ++y)
            for (int x = 20; x < 500; ++x)
                if (parecido (imagen.getPixelAt (x, y), col::error))
                    return true;

        return false;
    }
}

class ProgramaPrueba : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vaciarHogar();

        std::vector<PluginPrueba> lista;

        for (int i = 0; i < 3; ++i)
        {
            escribirPng (sitio.carpeta.getChildFile ("img/p" + juce::String (i) + ".png"), colorDeImagen (i));
            lista.push_back ({ "P" + juce::String (i), "2.0", i == 0 ? "" : i == 1 ? "1.0" : "2.0",
                               servidor.direccion ("img/p" + juce::String (i) + ".png") });
        }

        escribirCatalogo (catalogo, lista, "1.2", "Gestor-linux.zip");
    }

    // The picture of card i in a screenshot taken at scale 2.
    static juce::Colour colorDeFoto (const juce::Image& captura, int i)
    {
        const auto punto = rejilla::enFoto (i) * 2;
        return captura.getPixelAt (punto.x, punto.y);
    }

    CarpetaTemporal sitio;
    CarpetaTemporal salidas;
    ServidorPrueba servidor { sitio.carpeta };
    juce::File catalogo = sitio.carpeta.getChildFile ("cat/catalogo.json");
    juce::File captura = salidas.carpeta.getChildFile ("captura.png");
};

TEST_F (ProgramaPrueba, CapturaDesdeUnArchivoYDesdeElServidor)
{
    for (const auto& origen : { catalogo.getFullPathName(), servidor.direccion ("cat/catalogo.json") })
    {
        SCOPED_TRACE (origen);
        gestor::carpetaImagenes().deleteRecursively();
        ASSERT_TRUE (captura.replaceWithText ("una captura vieja"));

        Programa quorvel ({ "--catalogo", origen, "--captura", captura.getFullPathName() });
        ASSERT_TRUE (quorvel.esperarFin (30000)) << quorvel.problema();
        ASSERT_EQ (quorvel.problema(), "");

        const auto imagen = leerPng (captura);
        ASSERT_TRUE (imagen.isValid());
        EXPECT_EQ (imagen.getWidth(), 2200);
        EXPECT_EQ (imagen.getHeight(), 1520);

        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE (parecido (colorDeFoto (imagen, i), colorDeImagen (i))) << "card " << i << ": " << colorDeFoto (imagen, i).toString();
    }

    EXPECT_EQ (servidor.peticiones ("img/p0.png"), 2);
    EXPECT_EQ (servidor.peticiones ("cat/catalogo.json"), 1);
}

TEST_F (ProgramaPrueba, CadaArchivoQueReemplazaLlegaAlDiscoAntesQueSuNombre)
{
    // A check of a signed catalog writes what a start keeps: the catalog, the time it was published
    // in the settings, the pictures and the cards' own copies of them. strace records every call.
    if (const auto falta = escrituras::falta(); falta.isNotEmpty())
        GTEST_SKIP() << "recording the calls needs " << falta;

    juce::TemporaryFile registro;
    Proceso quorvel (escrituras::bajoStrace ({ QUORVEL_EJECUTABLE, "--catalogo", servidor.direccion ("cat/catalogo.json"), "--captura",
                                               captura.getFullPathName() },
                                             registro.getFile()));
    ASSERT_TRUE (quorvel.esperarFin (120000)) << quorvel.problema();
    ASSERT_TRUE (leerPng (captura).isValid());

    const juce::File hogar ("~");
    const gestor::Origen origen (servidor.direccion ("cat/catalogo.json"));
    juce::StringArray vistos;
    const auto faltas = escrituras::reemplazosSinOrden (registro.getFile(), hogar,
                                                        { juce::File::getSpecialLocation (juce::File::tempDirectory), hogar.getChildFile (".cache") },
                                                        vistos);
    EXPECT_TRUE (faltas.isEmpty()) << faltas.joinIntoString ("\n");

    const auto imagen = gestor::imagenGuardada (servidor.direccion ("img/p0.png"));
    const juce::StringArray esperados { gestor::catalogoGuardado (origen).getFullPathName(), gestor::archivoAjustes().getFullPathName(),
                                        imagen.getFullPathName(), gestor::carpetaFotosDeTarjetas().getChildFile (imagen.getFileName()).getFullPathName() };

    for (const auto& e : esperados)
        EXPECT_TRUE (vistos.contains (e)) << e << " was not put in place; the record shows " << vistos.joinIntoString (", ");
}

TEST_F (ProgramaPrueba, UnaSegundaComprobacionNoDescargaImagenes)
{
    for (int vez = 0; vez < 2; ++vez)
    {
        Programa quorvel ({ "--catalogo", catalogo.getFullPathName(), "--captura", captura.getFullPathName() });
        ASSERT_TRUE (quorvel.esperarFin (30000)) << quorvel.problema();
        ASSERT_EQ (quorvel.problema(), "");
        EXPECT_TRUE (parecido (colorDeFoto (leerPng (captura), 1), colorDeImagen (1)));
    }

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (servidor.peticiones ("img/p" + juce::String (i) + ".png"), 1);
}

TEST_F (ProgramaPrueba, UnaCapturaRelativaVaALaCarpetaDeTrabajoYLasComillasSeQuitan)
{
    const auto conEspacios = sitio.carpeta.getChildFile ("carpeta con espacios/catalogo.json");
    ASSERT_TRUE (conEspacios.getParentDirectory().createDirectory().wasOk() && catalogo.copyFileTo (conEspacios));

    const auto antes = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (salidas.carpeta.setAsCurrentWorkingDirectory());
    Programa quorvel ({ "--captura", "relativa.png", "--catalogo", conEspacios.getFullPathName() });
    antes.setAsCurrentWorkingDirectory();

    ASSERT_TRUE (quorvel.esperarFin (30000)) << quorvel.problema();
    ASSERT_EQ (quorvel.problema(), "");
    const auto imagen = leerPng (salidas.carpeta.getChildFile ("relativa.png"));
    ASSERT_TRUE (imagen.isValid());
    EXPECT_TRUE (parecido (colorDeFoto (imagen, 2), colorDeImagen (2)));
}

TEST_F (ProgramaPrueba, UnaCapturaQueNoSePuedeEscribirLoDiceYTerminaConError)
{
    const auto archivo = salidas.carpeta.getChildFile ("un archivo");
    const auto carpeta = salidas.carpeta.getChildFile ("una carpeta");
    ASSERT_TRUE (archivo.replaceWithText ("x") && carpeta.createDirectory().wasOk());

    // A folder that takes no file, or a name that is a folder, is seen when the picture is written
    // after the check, 800 ms after the cards; a folder that is missing, or is a file, at once, before
    // any window: sooner than the first two took in this run, which therefore come first.
    struct Caso { juce::File captura; bool enSeguida; };
    const std::vector<Caso> casos {
        { juce::File ("/proc/captura.png"), false },
        { carpeta, false },
        { salidas.carpeta.getChildFile ("no/existe/captura.png"), true },
        { archivo.getChildFile ("captura.png"), true },
    };

    auto msTrasComprobar = (juce::uint32) msHastaQueLlegue;

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.captura.getFullPathName());
        const auto inicio = juce::Time::getMillisecondCounter();
        Programa quorvel ({ "--catalogo", catalogo.getFullPathName(), "--captura", caso.captura.getFullPathName() });

        ASSERT_TRUE (quorvel.esperarFin (msHastaQueLlegue)) << quorvel.salida();
        const auto ms = juce::Time::getMillisecondCounter() - inicio;

        if (caso.enSeguida)
        {
            EXPECT_LT (ms, msTrasComprobar) << "a capture that fails after the check ended its program in " << msTrasComprobar << " ms";
        }
        else
        {
            EXPECT_LT (ms, (juce::uint32) msHastaQueLlegue);
            msTrasComprobar = juce::jmin (msTrasComprobar, ms);
        }

        EXPECT_EQ (quorvel.codigo(), 1);
        EXPECT_EQ (quorvel.salida(), "No se puede escribir " + caso.captura.getFullPathName() + "\n");
        EXPECT_FALSE (caso.captura.existsAsFile());
    }

    EXPECT_TRUE (carpeta.isDirectory());
    EXPECT_EQ (carpeta.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (salidas.carpeta.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2) << "no hidden copy is left";
}

TEST_F (ProgramaPrueba, UnCatalogoIlegibleNoCapturaYSigueAbierto)
{
    PuertoCerrado cerrado;
    const auto sinServidor = cerrado.direccion ("cat/catalogo.json");

    for (const auto& origen : { servidor.direccion ("_/estado/500"), servidor.direccion ("_/vacio"), sinServidor,
                                sitio.carpeta.getChildFile ("no-existe.json").getFullPathName() })
    {
        SCOPED_TRACE (origen);
        Programa quorvel ({ "--catalogo", origen, "--captura", captura.getFullPathName() });

        EXPECT_FALSE (quorvel.esperarFin (3000)) << "the program keeps running";
        EXPECT_FALSE (captura.exists());
    }
}

TEST_F (ProgramaPrueba, SinLibcurlUnCatalogoLocalSeCapturaYUnoDeLaWebNoTumbaNada)
{
    // The test build looks for libcurl under this name alone, which no system has.
    VariableEntorno ninguna ("QUORVEL_PRUEBA_LIBCURL", "libcurl-que-no-existe.so.4");
    gestor::carpetaImagenes().deleteRecursively();

    Programa local ({ "--catalogo", catalogo.getFullPathName(), "--captura", captura.getFullPathName() });
    ASSERT_TRUE (local.esperarFin (30000)) << local.problema();
    EXPECT_EQ (local.problema(), "");
    EXPECT_TRUE (leerPng (captura).isValid());

    ASSERT_TRUE (captura.deleteFile());
    Programa web ({ "--catalogo", servidor.direccion ("cat/catalogo.json"), "--captura", captura.getFullPathName() });
    EXPECT_FALSE (web.esperarFin (3000)) << "the program keeps running";
    EXPECT_FALSE (captura.exists());
    EXPECT_EQ (servidor.totalPeticiones(), 0);
}

TEST_F (ProgramaPrueba, AyudaYVersionContestanSinEscribirNiArrancarNada)
{
    // The program's home and working folder stay empty, and with no display it could open no window.
    CarpetaTemporal vacia;
    const VariableEntorno hogar ("HOME", vacia.carpeta.getFullPathName().toRawUTF8());
    const VariableEntorno sinPantalla ("DISPLAY", nullptr);

    // The help speaks the language of the system's messages, as the window does.
    using Variables = std::vector<std::pair<const char*, const char*>>;
    struct Caso { juce::StringArray argumentos; Variables idioma; juce::String empieza; bool entero; };
    const std::vector<Caso> casos {
        { { "--help" }, { { "LANG", "C" } }, "Usage: Quorvel [options]\n", false },
        { { "-h" }, { { "LANG", "es_ES.UTF-8" } }, "Uso: Quorvel [opciones]\n", false },
        { { "--help" }, { { "LANGUAGE", "es:en" }, { "LANG", "fr_FR.UTF-8" } }, "Uso: Quorvel [opciones]\n", false },
        { { "--help" }, { { "LANG", "fr_FR.UTF-8" }, { "LC_ADDRESS", "es_ES.UTF-8" } }, "Usage: Quorvel [options]\n", false },
        { { "--help" }, { { "LANG", "C" }, { "LC_MESSAGES", "es_AR.UTF-8" } }, "Uso: Quorvel [opciones]\n", false },
        { { "--catalogo", "x.json", "--otra", "--help" }, { { "LANG", "C" } }, "Usage: Quorvel [options]\n", false },
        { { "--version" }, { { "LANG", "C" } }, "Quorvel " + gestor::versionPrograma + "\n", true },
        { { "--otra", "--version" }, { { "LANG", "es_ES.UTF-8" } }, "Quorvel " + gestor::versionPrograma + "\n", true },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.argumentos.joinIntoString (" "));
        std::vector<std::unique_ptr<VariableEntorno>> idioma;

        for (const auto& [variable, valor] : caso.idioma)
            idioma.push_back (std::make_unique<VariableEntorno> (variable, valor));

        const auto inicio = juce::Time::getMillisecondCounter();
        Proceso quorvel (lineaDelPrograma (caso.argumentos, juce::File (QUORVEL_EJECUTABLE)), vacia.carpeta);

        ASSERT_TRUE (quorvel.esperarFin ((int) msEnSeguida)) << quorvel.salida();
        EXPECT_LT (juce::Time::getMillisecondCounter() - inicio, msEnSeguida);
        EXPECT_EQ (quorvel.codigo(), 0);
        EXPECT_TRUE (quorvel.salida().startsWith (caso.empieza)) << quorvel.salida();
        EXPECT_TRUE (caso.entero ? quorvel.salida() == caso.empieza : quorvel.salida().contains ("--captura")) << quorvel.salida();
        EXPECT_EQ (vacia.carpeta.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }
}

TEST_F (ProgramaPrueba, SinPantallaLoDiceYAcabaSinColocarNiEscribirNada)
{
    // A first start from a downloads folder, which would place the program, and one with a catalog;
    // no X server of this machine answers at the display named.
    CarpetaTemporal vacia;
    const VariableEntorno hogar ("HOME", vacia.carpeta.getFullPathName().toRawUTF8());
    const auto descargado = vacia.carpeta.getChildFile ("Descargas/Quorvel");
    ASSERT_TRUE (descargado.getParentDirectory().createDirectory().wasOk() && juce::File (QUORVEL_EJECUTABLE).copyFileTo (descargado)
                 && descargado.setExecutePermission (true));
    const auto antes = huella (vacia.carpeta);

    struct Caso { const char* pantalla; juce::StringArray argumentos; juce::String mensaje; };
    const std::vector<Caso> casos {
        { ":5791", {}, "No se puede abrir la pantalla :5791\n" },
        { nullptr, {}, "No se puede abrir la pantalla: DISPLAY no dice ninguna\n" },
        { ":5791", { "--catalogo", "x.json", "--captura", "x.png" }, "No se puede abrir la pantalla :5791\n" },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.pantalla != nullptr ? caso.pantalla : "(none)");
        const VariableEntorno pantalla ("DISPLAY", caso.pantalla);
        Proceso quorvel (lineaDelPrograma (caso.argumentos, descargado), vacia.carpeta);

        ASSERT_TRUE (quorvel.esperarFin ((int) msEnSeguida)) << quorvel.salida();
        EXPECT_EQ (quorvel.codigo(), 1);
        EXPECT_EQ (quorvel.salida(), caso.mensaje);
        EXPECT_EQ (huella (vacia.carpeta), antes);
    }
}

TEST_F (ProgramaPrueba, AbreSuVentanaCentradaYElBotonDeIdiomaGuardaElIdioma)
{
    const auto ajustes = juce::File ("~/Quorvel/Gestor.settings");
    Programa quorvel ({ "--catalogo", catalogo.getFullPathName() });

    const auto ventana = escritorio::buscarVentana ("Quorvel", quorvel.id());
    ASSERT_NE (ventana, 0u);
    const juce::Rectangle<int> centrada (410, 160, 1100, 760);
    quorvel.esperarVentana (ventana, [&] { return escritorio::geometria (ventana) == centrada; }, 5000);
    EXPECT_EQ (escritorio::geometria (ventana), centrada);

    dejarPasarSinMensajes (500);
    escritorio::pulsar (ventana, { 1054 + 18, 12 + 16 });
    dejarPasarSinMensajes (300);

    ASSERT_TRUE (quorvel.cerrar (ventana, 15000)) << quorvel.problema();
    EXPECT_EQ (quorvel.problema(), "");
    EXPECT_TRUE (ajustes.loadFileAsString().contains ("name=\"idioma\" val=\"es\"")) << ajustes.loadFileAsString();
}

TEST_F (ProgramaPrueba, CerradoMientrasElServidorCallaTerminaEnDosSegundos)
{
    // A server that accepts and never answers, and one that sends its headers and then nothing.
    for (auto* ruta : { "_/mudo", "_/detenido" })
    {
        SCOPED_TRACE (ruta);
        Programa quorvel ({ "--catalogo", servidor.direccion (ruta) });
        const auto ventana = escritorio::buscarVentana ("Quorvel", quorvel.id());
        ASSERT_NE (ventana, 0u);
        ASSERT_TRUE (esperarConMensajes ([&] { return servidor.peticiones (ruta) > 0; }, 5000));
        dejarPasarSinMensajes (300);

        const auto inicio = juce::Time::getMillisecondCounter();
        ASSERT_TRUE (quorvel.cerrar (ventana, 15000)) << quorvel.problema();
        EXPECT_LT (juce::Time::getMillisecondCounter() - inicio, msEnSeguida);
        EXPECT_EQ (quorvel.problema(), "");
    }
}

TEST_F (ProgramaPrueba, UnaVentanaEnReposoSeCierraEnSeguida)
{
    // Four cards whose check and pictures are done, six seconds after the start, as a user who looked
    // and closed: nothing left running holds the end.
    escribirPng (sitio.carpeta.getChildFile ("img/p3.png"), colorDeImagen (3));
    std::vector<PluginPrueba> lista;

    for (int i = 0; i < 4; ++i)
        lista.push_back ({ "P" + juce::String (i), "2.0", "1.0", servidor.direccion ("img/p" + juce::String (i) + ".png") });

    escribirCatalogo (catalogo, lista, "1.2", "Gestor-linux.zip");
    const auto inicio = juce::Time::getMillisecondCounter();
    Programa quorvel ({ "--catalogo", servidor.direccion ("cat/catalogo.json") });
    const auto ventana = escritorio::buscarVentana ("Quorvel", quorvel.id());
    ASSERT_NE (ventana, 0u);
    ASSERT_TRUE (quorvel.esperarVentana (ventana, [&] { return parecido (escritorio::captura (ventana).getPixelAt (rejilla::enFoto (3).x, rejilla::enFoto (3).y), colorDeImagen (3)); },
                                         msHastaQueLlegue));
    quorvel.esperarVentana (ventana, [&] { return juce::Time::getMillisecondCounter() - inicio > 6000; }, msHastaQueLlegue);

    const auto cierre = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (quorvel.cerrar (ventana, 15000)) << quorvel.problema();
    EXPECT_LT (juce::Time::getMillisecondCounter() - cierre, msEnSeguida);
    EXPECT_EQ (quorvel.problema(), "");
}

TEST_F (ProgramaPrueba, LaVentanaNoSaleDeSusLimitesAunqueSeLePida)
{
    Programa quorvel ({ "--catalogo", catalogo.getFullPathName() });
    const auto ventana = escritorio::buscarVentana ("Quorvel", quorvel.id());
    ASSERT_NE (ventana, 0u);
    ASSERT_TRUE (quorvel.esperarVentana (ventana, [&] { return escritorio::geometria (ventana) == juce::Rectangle<int> (410, 160, 1100, 760); }, 10000));

    struct Caso { int ancho, alto; juce::Point<int> tamano; };
    const std::vector<Caso> casos { { 200, 200, { 380, 480 } }, { 5000, 5000, { 4000, 3000 } }, { 700, 600, { 700, 600 } } };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (juce::String (caso.ancho) + " x " + juce::String (caso.alto));
        escritorio::redimensionar (ventana, caso.ancho, caso.alto);
        dejarPasarSinMensajes (300);
        const auto tamanoActual = [&] { return escritorio::geometria (ventana).getBottomRight() - escritorio::geometria (ventana).getPosition(); };
        EXPECT_TRUE (quorvel.esperarVentana (ventana, [&] { return tamanoActual() == caso.tamano; }, 10000)) << tamanoActual().toString();
    }
}

namespace
{
    // A 4K screen of the test program's own, whose server reports no high resolution, so that JUCE
    // finds no scale of its own there: only what the desktop says can make the window bigger.
    juce::String pantallaGrande()
    {
        static const auto pantalla = empezarPantallaPropia (20, "3840x2160x24");
        return pantalla;
    }

    // Replaces the display's X resource database with this text, as a desktop does at log-in.
    bool ponerRecursos (const juce::String& pantalla, const juce::String& recursos)
    {
        const juce::TemporaryFile archivo;

        if (! archivo.getFile().replaceWithText (recursos))
            return false;

        Proceso xrdb ({ "xrdb", "-display", pantalla, "-nocpp", "-load", archivo.getFile().getFullPathName() });
        return xrdb.esperarFin (10000) && xrdb.codigo() == 0;
    }

    // The height in pixels of the title's glyphs in the header of a window drawn at this scale: the
    // rows of the title's box that hold text in the main text colour.
    int altoDelTitulo (const juce::Image& imagen, double escala)
    {
        const auto caja = (juce::Rectangle<int> (medida::margenVentana, 0, 190, medida::altoCabecera).toDouble() * escala).toNearestInt()
                              .getIntersection (imagen.getBounds());
        int primera = -1, ultima = -1;

        for (int y = caja.getY(); y < caja.getBottom(); ++y)
            for (int x = caja.getX(); x < caja.getRight(); ++x)
                if (parecido (imagen.getPixelAt (x, y), col::tinta, 40))
                {
                    primera = primera < 0 ? y : primera;
                    ultima = y;
                    break;
                }

        return primera < 0 ? 0 : ultima - primera + 1;
    }
}

TEST_F (ProgramaPrueba, SeAbreALaEscalaQueDiceElEscritorio)
{
    const auto pantalla = pantallaGrande();
    ASSERT_TRUE (pantalla.isNotEmpty());
    const VariableEntorno enLaGrande ("DISPLAY", pantalla.toRawUTF8());

    // The text resolution that KDE, Xfce and most window managers give X clients, and the variables
    // of GTK and Qt (which of them counts first is tested on the rule itself).
    using Variables = std::vector<std::pair<const char*, const char*>>;
    struct Caso { const char* recursos; Variables variables; double escala; };
    const std::vector<Caso> casos {
        { "Xft.dpi:\t96\n", {}, 1.0 },
        { "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", {}, 2.0 },
        { "Xft.dpi:\t144\n", {}, 1.5 },
        { "", { { "GDK_SCALE", "2" } }, 2.0 },
        { "", { { "QT_SCALE_FACTOR", "1.25" } }, 1.25 },
    };

    int altoNormal = 0;

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (juce::String (caso.recursos).trim() + (caso.variables.empty() ? "" : juce::String (" ") + caso.variables[0].first + "=" + caso.variables[0].second));
        ASSERT_TRUE (ponerRecursos (pantalla, caso.recursos));
        const VariableEntorno sinGdk ("GDK_SCALE", nullptr);
        const VariableEntorno sinQt ("QT_SCALE_FACTOR", nullptr);
        std::vector<std::unique_ptr<VariableEntorno>> variables;

        for (const auto& [variable, valor] : caso.variables)
            variables.push_back (std::make_unique<VariableEntorno> (variable, valor));

        Programa quorvel ({ "--catalogo", catalogo.getFullPathName() });
        const auto ventana = escritorio::buscarVentana ("Quorvel", quorvel.id());
        ASSERT_NE (ventana, 0u) << quorvel.salida();

        // The window keeps its size at that scale, centred on the screen.
        const auto tamano = (juce::Point<double> (1100, 760) * caso.escala).roundToInt();
        const juce::Rectangle<int> esperada ((3840 - tamano.x) / 2, (2160 - tamano.y) / 2, tamano.x, tamano.y);
        EXPECT_TRUE (quorvel.esperarVentana (ventana, [&] { return escritorio::geometria (ventana) == esperada; }, 10000))
            << escritorio::geometria (ventana).toString();

        // Its texts are drawn at that scale, not a small drawing stretched.
        int alto = 0;
        quorvel.esperarVentana (ventana, [&] { return (alto = altoDelTitulo (escritorio::captura (ventana), caso.escala)) > 8; }, 10000);
        ASSERT_GT (alto, 8);

        if (altoNormal == 0)
            altoNormal = alto;

        EXPECT_NEAR (alto, altoNormal * caso.escala, 0.1 * altoNormal * caso.escala + 1.0);
    }
}

namespace
{
    // A 1920 x 1080 screen of the test program's own, for the window managers' tests.
    juce::String pantallaComun()
    {
        static const auto pantalla = empezarPantallaPropia (20, "1920x1080x24");
        return pantalla;
    }

    // Where a window of this size, its frame around it, sits centred in the work area.
    juce::Rectangle<int> centradaEn (juce::Rectangle<int> area, juce::Point<int> tamano, juce::BorderSize<int> bordes)
    {
        return bordes.subtractedFrom (area.withSizeKeepingCentre (tamano.x + bordes.getLeftAndRight(), tamano.y + bordes.getTopAndBottom()));
    }

    // Within a pixel: a centre of an odd size falls between two pixels.
    bool casiIgual (juce::Rectangle<int> a, juce::Rectangle<int> b)
    {
        return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight()
            && std::abs (a.getX() - b.getX()) <= 1 && std::abs (a.getY() - b.getY()) <= 1;
    }

    const char* const gestoresDeVentanas[] { "openbox" };
}

TEST_F (ProgramaPrueba, BajoUnGestorDeVentanasSeAbreConSuTamanoYCentradaCadaVez)
{
    const auto pantalla = pantallaComun();
    ASSERT_TRUE (pantalla.isNotEmpty());
    const VariableEntorno enLaSuya ("DISPLAY", pantalla.toRawUTF8());

    for (const auto* programa : gestoresDeVentanas)
    {
        SCOPED_TRACE (programa);
        const escritorio::GestorDeVentanas gestor (programa);
        ASSERT_TRUE (gestor.listo());

        // The window manager places each new window as it maps: a size the window corrects after
        // that races it, and loses now and then, so every start of several must be right.
        for (int vez = 0; vez < 5; ++vez)
        {
            SCOPED_TRACE (vez);
            Programa quorvel ({ "--catalogo", catalogo.getFullPathName() });
            const auto ventana = escritorio::buscarVentana ("Quorvel", quorvel.id());
            ASSERT_NE (ventana, 0u) << quorvel.salida();

            const auto esperada = [&] { return centradaEn (escritorio::areaDeTrabajo(), { 1100, 760 }, escritorio::marco (ventana)); };
            quorvel.esperarVentana (ventana, [&] { return casiIgual (escritorio::geometria (ventana), esperada()); }, msHastaQueLlegue);
            quorvel.esperarVentana (ventana, [] { return false; }, 1000);
            EXPECT_TRUE (casiIgual (escritorio::geometria (ventana), esperada()))
                << escritorio::geometria (ventana).toString() << " instead of " << esperada().toString();
            ASSERT_TRUE (quorvel.cerrar (ventana, 15000)) << quorvel.problema();
        }
    }
}

TEST_F (ProgramaPrueba, ElGestorDeVentanasLaRedimensionaYMaximizaDentroDeSusLimites)
{
    const auto pantalla = pantallaComun();
    ASSERT_TRUE (pantalla.isNotEmpty());
    const VariableEntorno enLaSuya ("DISPLAY", pantalla.toRawUTF8());

    for (const auto* programa : gestoresDeVentanas)
    {
        SCOPED_TRACE (programa);
        const escritorio::GestorDeVentanas gestor (programa);
        ASSERT_TRUE (gestor.listo());
        Programa quorvel ({ "--catalogo", catalogo.getFullPathName() });
        const auto ventana = escritorio::buscarVentana ("Quorvel", quorvel.id());
        ASSERT_NE (ventana, 0u) << quorvel.salida();
        const auto tamano = [&] { const auto g = escritorio::geometria (ventana); return juce::Point<int> (g.getWidth(), g.getHeight()); };
        ASSERT_TRUE (quorvel.esperarVentana (ventana, [&] { return tamano() == juce::Point<int> (1100, 760); }, msHastaQueLlegue)) << tamano().toString();

        // What the window manager is told: the limits, and that the window may be resized and maximised.
        // JUCE writes the limits over with the place it passes on, and again as it handles the window
        // manager's answer, which a sanitized build takes a while to reach.
        quorvel.esperarVentana (ventana, [&] { return escritorio::tamanosPermitidos (ventana).minimo == juce::Point<int> (380, 480); }, msHastaQueLlegue);
        const auto limites = escritorio::tamanosPermitidos (ventana);
        EXPECT_EQ (limites.minimo, juce::Point<int> (380, 480));
        EXPECT_EQ (limites.maximo, juce::Point<int> (4000, 3000));
        const auto funciones = escritorio::funcionesMotif (ventana);
        EXPECT_TRUE (funciones >= 0 && (funciones & 2) != 0 && (funciones & 0x10) != 0) << std::hex << funciones;

        // The resize corner at the bottom right, beside the system's title bar.
        escritorio::arrastrar (ventana, { 1100 - 5, 760 - 5 }, { -300, -200 });
        EXPECT_TRUE (quorvel.esperarVentana (ventana, [&] { return tamano() == juce::Point<int> (800, 560); }, msHastaQueLlegue)) << tamano().toString();

        // The standard request to maximise, as the title bar's button sends it: the window and its
        // frame fill the work area.
        escritorio::maximizar (ventana);
        const auto llena = [&] { return escritorio::marco (ventana).addedTo (escritorio::geometria (ventana)) == escritorio::areaDeTrabajo(); };
        EXPECT_TRUE (quorvel.esperarVentana (ventana, llena, msHastaQueLlegue))
            << escritorio::geometria (ventana).toString() << " in " << escritorio::areaDeTrabajo().toString();

        ASSERT_TRUE (quorvel.cerrar (ventana, 15000)) << quorvel.problema();
    }
}

TEST_F (ProgramaPrueba, AUnaEscalaQueNoCabeSeAbreAlTamanoDelAreaDeTrabajo)
{
    const auto pantalla = pantallaComun();
    ASSERT_TRUE (pantalla.isNotEmpty());
    const VariableEntorno enLaSuya ("DISPLAY", pantalla.toRawUTF8());
    const VariableEntorno sinGdk ("GDK_SCALE", nullptr);
    const VariableEntorno aLaEscala ("QT_SCALE_FACTOR", "1.5");

    for (const auto* programa : gestoresDeVentanas)
    {
        SCOPED_TRACE (programa);
        const escritorio::GestorDeVentanas gestor (programa);
        ASSERT_TRUE (gestor.listo());
        Programa quorvel ({ "--catalogo", catalogo.getFullPathName() });
        const auto ventana = escritorio::buscarVentana ("Quorvel", quorvel.id());
        ASSERT_NE (ventana, 0u) << quorvel.salida();

        // 1650 x 1140 does not fit: the width stays, the height is what the work area leaves beside
        // the frame (to a pixel, at a scale of one and a half).
        const auto area = escritorio::areaDeTrabajo();
        const auto ajustada = [&]
        {
            const auto bordes = escritorio::marco (ventana);
            const auto g = escritorio::geometria (ventana);
            const auto centro = bordes.addedTo (g).getCentre() - area.getCentre();
            return g.getWidth() == 1650 && g.getHeight() <= area.getHeight() - bordes.getTopAndBottom()
                && g.getHeight() >= area.getHeight() - bordes.getTopAndBottom() - 2 && std::abs (centro.x) <= 1 && std::abs (centro.y) <= 1;
        };
        EXPECT_TRUE (quorvel.esperarVentana (ventana, ajustada, msHastaQueLlegue)) << escritorio::geometria (ventana).toString() << " in " << area.toString();
        EXPECT_TRUE (area.contains (escritorio::marco (ventana).addedTo (escritorio::geometria (ventana))));
        ASSERT_TRUE (quorvel.cerrar (ventana, 15000)) << quorvel.problema();
    }
}

TEST_F (ProgramaPrueba, LaEscalaDeGnomeSeLeeAntesDeAbrirConGestorDeVentanasOSinEl)
{
    const auto pantalla = pantallaGrande();
    ASSERT_TRUE (pantalla.isNotEmpty());
    const VariableEntorno enLaGrande ("DISPLAY", pantalla.toRawUTF8());
    const VariableEntorno sinGdk ("GDK_SCALE", nullptr);
    const VariableEntorno sinQt ("QT_SCALE_FACTOR", nullptr);
    ASSERT_TRUE (ponerRecursos (pantalla, ""));

    // As GNOME's settings daemon publishes them: a whole factor of 2 and a text resolution of 144 dpi.
    const escritorio::AjustesX ajustes ({ { "Gdk/WindowScalingFactor", 2 }, { "Xft/DPI", 147456 } });

    for (const auto* programa : { "", "openbox" })
    {
        SCOPED_TRACE (*programa != 0 ? programa : "no window manager");
        std::unique_ptr<escritorio::GestorDeVentanas> gestor;

        if (*programa != 0)
        {
            gestor = std::make_unique<escritorio::GestorDeVentanas> (programa);
            ASSERT_TRUE (gestor->listo());
        }

        Programa quorvel ({ "--catalogo", catalogo.getFullPathName() });
        const auto ventana = escritorio::buscarVentana ("Quorvel", quorvel.id());
        ASSERT_NE (ventana, 0u) << quorvel.salida();
        const auto tamano = [&] { const auto g = escritorio::geometria (ventana); return juce::Point<int> (g.getWidth(), g.getHeight()); };
        EXPECT_TRUE (quorvel.esperarVentana (ventana, [&] { return tamano() == juce::Point<int> (2200, 1520); }, msHastaQueLlegue)) << tamano().toString();
    }
}

namespace
{
    // Where the keyboard's focus ring shows in the area: the left of a column of at least 24 pixels
    // of the ring's colour, as tall as no glyph and no badge is.
    std::optional<juce::Point<int>> anilloEn (const juce::Image& imagen, juce::Rectangle<int> area)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
            for (int y = area.getY(), seguidos = 0; y < area.getBottom(); ++y)
                if (! parecido (imagen.getPixelAt (x, y), col::acero, 12))
                    seguidos = 0;
                else if (++seguidos == 24)
                    return juce::Point<int> (x, y);

        return {};
    }
}

TEST_F (ProgramaPrueba, ElTecladoLlegaACadaBotonDesdeElArranqueYLoPulsa)
{
    const auto pantalla = pantallaComun();
    ASSERT_TRUE (pantalla.isNotEmpty());
    const VariableEntorno enLaSuya ("DISPLAY", pantalla.toRawUTF8());
    const escritorio::GestorDeVentanas gestor ("openbox");
    ASSERT_TRUE (gestor.listo());

    // Nine plugins to install or update, three rows of cards, the last below the view; and one up to
    // date, whose button does nothing and is no stop, though the "⋯" button of its menu is.
    std::vector<PluginPrueba> diez;

    for (int i = 0; i < 10; ++i)
        diez.push_back ({ "Q" + juce::String (i), "2.0", i == 4 ? "2.0" : i % 3 == 1 ? "1.0" : "" });

    escribirCatalogo (catalogo, diez, "1.0");
    Programa quorvel ({ "--catalogo", catalogo.getFullPathName() });
    const auto ventana = escritorio::buscarVentana ("Quorvel", quorvel.id());
    ASSERT_NE (ventana, 0u) << quorvel.salida();

    // The buttons act once the check is done: UPDATE ALL is filled.
    const juce::Rectangle<int> idioma (1054, 12, 36, 32), comprobar (20, 68, 120, 36), todo (860, 68, 220, 36), tarjetas (20, 116, 1060, 610);
    ASSERT_TRUE (quorvel.esperarVentana (ventana, [&] { return parecido (escritorio::captura (ventana).getPixelAt (todo.getX() + 6, todo.getY() + 6), col::tinta); },
                                         msHastaQueLlegue));

    // From the start, the first button has the focus; each Tab goes on to the next button that acts,
    // each card's and its menu's in their turn, scrolled into view, and round to the first again.
    std::vector<juce::Rectangle<int>> paradas { idioma, comprobar, todo };
    paradas.insert (paradas.end(), 9 * 2 + 1, tarjetas);
    paradas.push_back (idioma);
    std::optional<juce::Point<int>> anterior;

    for (size_t k = 0; k < paradas.size(); ++k)
    {
        SCOPED_TRACE ("stop " + juce::String ((int) k));

        if (k > 0)
            escritorio::teclas ("Tab");

        std::optional<juce::Point<int>> anillo;
        EXPECT_TRUE (quorvel.esperarVentana (ventana, [&] { anillo = anilloEn (escritorio::captura (ventana), paradas[k]); return anillo && anillo != anterior; }, msHastaQueLlegue));

        const auto imagen = escritorio::captura (ventana);

        for (const auto& otra : { idioma, comprobar, todo, tarjetas })
            EXPECT_TRUE (otra == paradas[k] || ! anilloEn (imagen, otra)) << "one ring only";

        anterior = anillo;
    }

    // Space and Return press the button that has the focus: the language button, twice.
    const auto ajustes = juce::File ("~/Quorvel/Gestor.settings");
    const auto idiomaGuardado = [&] { return ajustes.loadFileAsString().fromFirstOccurrenceOf ("name=\"idioma\" val=\"", false, false).substring (0, 2); };
    const auto antes = idiomaGuardado();
    escritorio::teclas ("space");
    ASSERT_TRUE (quorvel.esperarVentana (ventana, [&] { return idiomaGuardado().isNotEmpty() && idiomaGuardado() != antes; }, msHastaQueLlegue));
    const auto cambiado = idiomaGuardado();
    escritorio::teclas ("Return");
    EXPECT_TRUE (quorvel.esperarVentana (ventana, [&] { return idiomaGuardado() != cambiado; }, msHastaQueLlegue)) << idiomaGuardado();

    ASSERT_TRUE (quorvel.cerrar (ventana, 15000)) << quorvel.problema();
}

TEST_F (ProgramaPrueba, UnaVentanaQueVuelveAlFrenteMuestraLoQueOtraInstalo)
{
    const auto pantalla = pantallaComun();
    ASSERT_TRUE (pantalla.isNotEmpty());
    const VariableEntorno enLaSuya ("DISPLAY", pantalla.toRawUTF8());
    const escritorio::GestorDeVentanas gestor ("openbox");
    ASSERT_TRUE (gestor.listo());

    escribirCatalogo (catalogo, { { "R0", "2.0" } });
    Programa primera ({ "--catalogo", catalogo.getFullPathName() });
    const auto ventana = escritorio::buscarVentana ("Quorvel", primera.id());
    ASSERT_NE (ventana, 0u) << primera.salida();

    // Its card's INSTALL button is filled once the check is done.
    const auto relleno = [&] { return parecido (escritorio::captura (ventana).getPixelAt (rejilla::rellenoDeBoton (0).x, rejilla::rellenoDeBoton (0).y), col::tinta); };
    ASSERT_TRUE (primera.esperarVentana (ventana, relleno, msHastaQueLlegue));

    // Another window of the program comes to the front, and the plugin is installed meanwhile.
    Programa segunda ({ "--catalogo", catalogo.getFullPathName() });
    const auto otra = escritorio::buscarVentana ("Quorvel", segunda.id());
    ASSERT_NE (otra, 0u) << segunda.salida();
    escribirCatalogo (catalogo, { { "R0", "2.0", "2.0" } });

    // Back at the front, the first window reads the VST3 folder again: INSTALLED is not filled.
    Proceso activar ({ "xdotool", "windowactivate", "--sync", juce::String ((juce::int64) ventana) });
    ASSERT_TRUE (activar.esperarFin (10000));
    EXPECT_TRUE (primera.esperarVentana (ventana, [&] { return ! relleno(); }, msHastaQueLlegue));
}

TEST_F (ProgramaPrueba, UnCatalogoQueAnidaSinFinDaElAvisoYSigueAbierto)
{
    const auto bomba = sitio.carpeta.getChildFile ("bomba.json");
    ASSERT_TRUE (bomba.replaceWithText ("['\"', " + juce::String::repeatedString ("[", 300000)));

    Programa quorvel ({ "--catalogo", bomba.getFullPathName() });
    const auto ventana = escritorio::buscarVentana ("Quorvel", quorvel.id());
    ASSERT_NE (ventana, 0u);

    EXPECT_TRUE (quorvel.esperarVentana (ventana, [&] { return avisoDeError (ventana); }, 10000)) << quorvel.problema();
    EXPECT_FALSE (quorvel.esperarFin (1000)) << quorvel.problema();
}

TEST_F (ProgramaPrueba, LasImagenesDanadasDejanElMarcadorYNoTumbanElPrograma)
{
    const auto sana = fotos::lisa (640, 360, juce::Colours::orange);
    const std::vector<std::pair<juce::String, juce::MemoryBlock>> imagenes {
        { "cortada.png", fotos::cortado (fotos::png (sana), fotos::png (sana).getSize() / 2) },
        { "cambiada.jpg", fotos::jpegSinPrecision (sana) },
        { "cambiada.gif", fotos::gifConCodigoRoto (sana) },
        { "bomba.png", fotos::pngBomba (30000, 30000) },
        { "sana.png", fotos::png (sana) },
    };

    std::vector<PluginPrueba> lista;

    for (const auto& [nombre, datos] : imagenes)
    {
        ASSERT_TRUE (fotos::guardar (sitio.carpeta.getChildFile ("img/" + nombre), datos));
        lista.push_back ({ "P" + juce::String ((int) lista.size()), "2.0", "", servidor.direccion ("img/" + nombre) });
    }

    escribirCatalogo (catalogo, lista);

    // Each start finds the sound picture in the cache; a damaged one goes from it the first time
    // it does not decode, so that the second start fetches it again, and the third does not.
    for (int vez = 0; vez < 3; ++vez)
    {
        SCOPED_TRACE (vez);
        captura.deleteFile();
        const auto inicio = juce::Time::getMillisecondCounter();
        Programa quorvel ({ "--catalogo", catalogo.getFullPathName(), "--captura", captura.getFullPathName() });
        // A start that reads each picture once ends well within this, sanitized or on a busy machine;
        // the memory bound below is what keeps the bomb from being read whole.
        ASSERT_TRUE (quorvel.esperarFin (30000)) << quorvel.problema();
        EXPECT_LT (juce::Time::getMillisecondCounter() - inicio, 30000u);
        EXPECT_EQ (quorvel.problema(), "");
        EXPECT_LT (quorvel.memoriaMaximaMiB(), 1024.0);

        const auto imagen = leerPng (captura);
        ASSERT_TRUE (imagen.isValid());

        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE (parecido (colorDeFoto (imagen, i), juce::Colours::orange)) << "card " << i;

        // The second row of cards: the bomb's placeholder, then the sound picture.
        const auto fila2 = [&] (int i) { return colorDeFoto (imagen, rejilla::columnas + i); };
        EXPECT_FALSE (parecido (fila2 (0), juce::Colours::orange));
        EXPECT_TRUE (parecido (fila2 (1), juce::Colours::orange)) << fila2 (1).toString();
    }

    for (const auto& [nombre, datos] : imagenes)
        EXPECT_EQ (servidor.peticiones ("img/" + nombre), nombre == "sana.png" ? 1 : 2) << nombre;
}

TEST_F (ProgramaPrueba, UnClicInstalaYActualizarTodoPoneCadaDesactualizado)
{
    // Two columns of cards are enough: P0 not installed, P1 and P2 outdated, P3 up to date.
    const std::vector<PluginPrueba> lista { { "P0", "2.0", "" }, { "P1", "2.0", "1.0" }, { "P2", "2.0", "1.5" }, { "P3", "2.0", "2.0" } };
    escribirCatalogo (catalogo, lista);
    escribirArchivos (catalogo.getParentDirectory(), lista);

    Programa quorvel ({ "--catalogo", catalogo.getFullPathName() });
    const auto ventana = escritorio::buscarVentana ("Quorvel", quorvel.id());
    ASSERT_NE (ventana, 0u);

    // The left end of a card's button, away from its text: filled while it installs or updates.
    const auto botonDe = [&] (int i) { return escritorio::captura (ventana).getPixelAt (rejilla::rellenoDeBoton (i).x, rejilla::rellenoDeBoton (i).y); };
    const auto relleno = [] (juce::Colour c) { return parecido (c, col::tinta); };

    ASSERT_TRUE (quorvel.esperarVentana (ventana, [&] { return relleno (botonDe (0)) && relleno (botonDe (1)); }, 10000));
    EXPECT_FALSE (relleno (botonDe (3)));

    // A button loses its fill as soon as the job starts, before the plugin is in place; the other
    // outdated cards get theirs back once the job has ended.
    const auto en = [] (const char* bundle) { return gestor::versionInstalada (bundle).texto(); };
    escritorio::pulsar (ventana, rejilla::boton (0).getCentre());
    ASSERT_TRUE (quorvel.esperarVentana (ventana, [&] { return en ("P0") == "2.0" && relleno (botonDe (1)); }, 10000));
    EXPECT_FALSE (relleno (botonDe (0)));
    EXPECT_EQ (en ("P1"), "1.0");

    escritorio::pulsar (ventana, { 860 + 110, 68 + 18 });
    ASSERT_TRUE (quorvel.esperarVentana (ventana, [&] { return en ("P1") == "2.0" && en ("P2") == "2.0"; }, 10000));
    ASSERT_TRUE (quorvel.esperarVentana (ventana, [&] { return ! relleno (botonDe (1)) && ! relleno (botonDe (2)); }, 10000));

    ASSERT_TRUE (quorvel.cerrar (ventana, 15000)) << quorvel.problema();
    EXPECT_EQ (quorvel.problema(), "");
}

namespace
{
    // The bundle P0 2.0 with `archivos` more files of `bytes` each, of zeros (small to fetch, slow
    // to unpack and copy) or random.
    juce::MemoryBlock bundleCon (int archivos, size_t bytes, bool azar)
    {
        auto entradas = zips::bundle ("P0", "2.0");

        for (int i = 0; i < archivos; ++i)
        {
            auto e = zips::archivo ("P0.vst3/Contents/Resources/datos" + juce::String (i) + ".bin", {});
            e.contenido = azar ? bytesAlAzar (bytes, (juce::int64) bytes) : juce::MemoryBlock (bytes, true);
            entradas.push_back (e);
        }

        return zips::crear (entradas);
    }

    // The desktop's caches change beside a window: JUCE's look-up of the desktop theme (gsettings)
    // writes dconf's.
    const juce::StringArray cachesDelEscritorio { ".cache" };

    // The new-manager button shows its gold text in the header once the catalog is read.
    bool botonDelGestorVisible (unsigned long ventana)
    {
        const auto imagen = escritorio::captura (ventana);

        for (int y = 14; y < 42; ++y)
            for (int x = 872; x < 1036; ++x)
                if (parecido (imagen.getPixelAt (x, y), col::oro))
                    return true;

        return false;
    }

    const juce::Point<int> botonDelGestor { 868 + 86, 12 + 16 };

    // Where the program keeps what came of the archive at this address, until it is whole.
    juce::File descargaGuardada (const juce::String& direccion)
    {
        return gestor::archivoGuardado (gestor::carpetaDescargasGuardadas(), juce::URL (direccion));
    }

}

TEST_F (ProgramaPrueba, CerradoEnCadaFaseDeUnaInstalacionAcabaProntoYDejaUnBundleEntero)
{
    const auto trabajo = [] { return carpetasDeTrabajo (gestor::carpetaTrabajoInstalacion()).getFirst(); };
    const auto oculta = [] { return ! gestor::carpetaVst3().findChildFiles (juce::File::findDirectories, false, ".P0.vst3.quorvel-nuevo-*").isEmpty(); };

    struct Fase
    {
        const char* nombre;
        juce::MemoryBlock archivo;
        juce::String averia;       // of the server's answer for the archive
        bool vst3EnOtroDisco;      // a disk mounted at the VST3 folder, so the bundle is copied, not moved, into it
        std::function<bool()> enCurso;
    };

    const std::vector<Fase> fases {
        { "download", bundleCon (1, 16 << 20, true), "limitado/2000000/cat/P0-linux.zip", false,
          [&] { return descargaGuardada (servidor.direccion ("cat/P0-linux.zip")).getSize() > 0; } },
        { "unpacking", bundleCon (24, 4 << 20, false), {}, false, [&] { return trabajo().getChildFile ("p0").exists(); } },
        { "copy", bundleCon (24, 4 << 20, false), {}, true, oculta },
    };

    for (const auto& fase : fases)
    {
        SCOPED_TRACE (fase.nombre);
        vaciarHogar();
        std::optional<DiscoPequeno> discoVst3;

        if (fase.vst3EnOtroDisco && ! DiscoPequeno::posible())
        {
            std::fprintf (stderr, "\n*** SKIPPED: %s (mounting a disk needs root) ***\n\n", fase.nombre);
            continue;
        }

        if (fase.vst3EnOtroDisco)
        {
            discoVst3.emplace (gestor::carpetaVst3(), 512 << 20);
            ASSERT_TRUE (discoVst3->montado());
        }
        escribirCatalogo (catalogo, { { "P0", "2.0", "1.0", {}, sumaDe (fase.archivo) } });
        ASSERT_TRUE (zips::guardar (catalogo.getSiblingFile ("P0-linux.zip"), fase.archivo));
        servidor.averiar ("cat/P0-linux.zip", fase.averia);

        const auto muestra = salidas.carpeta.getChildFile ("muestra");
        muestra.deleteRecursively();
        ASSERT_TRUE (gestor::extraerZip (catalogo.getSiblingFile ("P0-linux.zip"), muestra, sinCortar()).wasOk());
        const auto huellaNueva = huella (muestra);
        muestra.deleteRecursively();
        const auto huellaVieja = huella (gestor::carpetaVst3());

        Programa quorvel ({ "--catalogo", servidor.direccion ("cat/catalogo.json") });
        const auto ventana = escritorio::buscarVentana ("Quorvel", quorvel.id());
        ASSERT_NE (ventana, 0u);

        // The card's button is filled once the catalog is read; pressing it starts the installation.
        const auto rellenoBoton = [&] { return parecido (escritorio::captura (ventana).getPixelAt (rejilla::rellenoDeBoton (0).x, rejilla::rellenoDeBoton (0).y), col::tinta); };
        ASSERT_TRUE (quorvel.esperarVentana (ventana, rellenoBoton, 10000));

        // The catalog accepted is kept in the settings by then; nothing else may change.
        const auto resto = huellaFueraDelTrabajo (cachesDelEscritorio);
        escritorio::pulsar (ventana, rejilla::boton (0).getCentre());
        ASSERT_TRUE (quorvel.esperarVentana (ventana, fase.enCurso, 20000));

        const auto inicio = juce::Time::getMillisecondCounter();
        ASSERT_TRUE (quorvel.cerrar (ventana, 15000)) << quorvel.problema();
        EXPECT_LT (juce::Time::getMillisecondCounter() - inicio, msEnSeguida);
        EXPECT_EQ (quorvel.problema(), "");

        const auto ahora = huella (gestor::carpetaVst3());
        EXPECT_TRUE (ahora == huellaVieja || ahora == huellaNueva) << ahora;
        EXPECT_EQ (huellaFueraDelTrabajo (cachesDelEscritorio), resto);
    }
}

namespace
{
    // The peak of a program that never holds the 600 MB whole. The sanitizers keep shadow memory and
    // freed blocks of their own, hundreds of MiB, but the whole file would still show on top of it.
   #if defined (QUORVEL_CON_TSAN)
    constexpr double memoriaSinLeerloEntero = 2048.0;
   #elif defined (QUORVEL_CON_ASAN)
    constexpr double memoriaSinLeerloEntero = 1024.0;
   #else
    constexpr double memoriaSinLeerloEntero = 200.0;
   #endif
}

TEST_F (ProgramaPrueba, UnArchivoEnormeQueNoEsZipDaSuAvisoEnPocaMemoriaYSeCierraPronto)
{
    for (const auto cerrarDurante : { false, true })
    {
        SCOPED_TRACE (cerrarDurante ? "closed while it downloads" : "to its end");
        vaciarHogar();
        escribirCatalogo (catalogo, { { "P0", "2.0", "1.0" } });

        // 600 MB that are no zip, sparse on the server's disk.
        const auto enorme = catalogo.getSiblingFile ("P0-linux.zip");
        ASSERT_TRUE (enorme.replaceWithText ("<html>"));
        ASSERT_EQ (::truncate (enorme.getFullPathName().toRawUTF8(), 600 << 20), 0);
        servidor.averiar ("cat/P0-linux.zip", cerrarDurante ? "limitado/100000000/cat/P0-linux.zip" : "");
        const auto huellaVieja = huella (gestor::carpetaVst3());

        // To its end the archive comes from a local catalog's folder, which even a sanitized build copies
        // quickly; a close comes during a download from the web.
        Programa quorvel ({ "--catalogo", cerrarDurante ? servidor.direccion ("cat/catalogo.json") : catalogo.getFullPathName() });
        const auto ventana = escritorio::buscarVentana ("Quorvel", quorvel.id());
        ASSERT_NE (ventana, 0u);
        const auto rellenoBoton = [&] { return parecido (escritorio::captura (ventana).getPixelAt (rejilla::rellenoDeBoton (0).x, rejilla::rellenoDeBoton (0).y), col::tinta); };
        ASSERT_TRUE (quorvel.esperarVentana (ventana, rellenoBoton, 10000));
        escritorio::pulsar (ventana, rejilla::boton (0).getCentre());

        if (cerrarDurante)
        {
            const auto descarga = descargaGuardada (servidor.direccion ("cat/P0-linux.zip"));
            // Well into the download whatever the build: a sanitized one receives a few MB a second.
            ASSERT_TRUE (quorvel.esperarVentana (ventana, [&] { return descarga.getSize() > (20 << 20); }, 60000));
        }
        else
        {
            ASSERT_TRUE (quorvel.esperarVentana (ventana, [&] { return avisoDeError (ventana); }, 120000));
            EXPECT_TRUE (carpetasDeTrabajo (gestor::carpetaTrabajoInstalacion()).isEmpty());
        }

        const auto inicio = juce::Time::getMillisecondCounter();
        ASSERT_TRUE (quorvel.cerrar (ventana, 15000)) << quorvel.problema();
        EXPECT_LT (juce::Time::getMillisecondCounter() - inicio, msEnSeguida);
        EXPECT_EQ (quorvel.problema(), "");
        EXPECT_LT (quorvel.memoriaMaximaMiB(), memoriaSinLeerloEntero);
        EXPECT_EQ (huella (gestor::carpetaVst3()), huellaVieja);
    }
}

TEST_F (ProgramaPrueba, CerradoMientrasDescargaElGestorNuevoDejaElProgramaEntero)
{
    const juce::URL web (gestor::webDescargas);
    ASSERT_EQ (web.getDomain(), "127.0.0.1");
    ServidorPrueba fabricante (sitio.carpeta, web.getPort());
    ASSERT_TRUE (zips::guardar (sitio.carpeta.getChildFile ("descargas/Gestor-linux.zip"),
                                zips::crear ({ zips::archivo ("Quorvel", juce::String::repeatedString ("x", 1 << 20)) }, false)));
    fabricante.averiar ("descargas/Gestor-linux.zip", "limitado/200000/descargas/Gestor-linux.zip");
    escribirCatalogo (catalogo, { { "P0", "2.0", "" } }, "9.9", "Gestor-linux.zip", "sin importar: se cierra antes");

    const auto carpeta = juce::File ("~/app");
    const auto programa = carpeta.getChildFile ("Quorvel");
    ASSERT_TRUE (carpeta.createDirectory().wasOk() && juce::File (QUORVEL_EJECUTABLE).copyFileTo (programa) && programa.setExecutePermission (true));
    // The self-update takes the account's lock in the settings folder, and the check keeps its
    // catalog beside the pictures: each makes its folder when missing.
    ASSERT_TRUE (gestor::archivoCerrojo().getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (gestor::carpetaCatalogosGuardados().createDirectory().wasOk());
    const auto antes = huella (carpeta);
    const auto resto = huellaFueraDelTrabajo (cachesDelEscritorio);

    Programa quorvel ({ "--catalogo", catalogo.getFullPathName() }, programa);
    const auto ventana = escritorio::buscarVentana ("Quorvel", quorvel.id());
    ASSERT_NE (ventana, 0u);
    ASSERT_TRUE (quorvel.esperarVentana (ventana, [&] { return botonDelGestorVisible (ventana); }, 10000));
    escritorio::pulsar (ventana, botonDelGestor);
    const auto descarga = [] { return carpetasDeTrabajo (gestor::carpetaTrabajoAutoactualizacion()).getFirst().getChildFile ("Gestor-linux.zip"); };
    ASSERT_TRUE (quorvel.esperarVentana (ventana, [&] { return descarga().getSize() > 0; }, 10000));

    const auto inicio = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (quorvel.cerrar (ventana, 15000)) << quorvel.problema();
    EXPECT_LT (juce::Time::getMillisecondCounter() - inicio, msEnSeguida);
    EXPECT_EQ (quorvel.problema(), "");
    EXPECT_EQ (huella (carpeta), antes);
    EXPECT_EQ (huellaFueraDelTrabajo (cachesDelEscritorio), resto);
}

TEST_F (ProgramaPrueba, ElBotonDelGestorNuevoLoPoneEnSuSitioYLoArranca)
{
    // A test build downloads the manager from a server of the tests and trusts the tests' key.
    const juce::URL web (gestor::webDescargas);
    ASSERT_EQ (web.getDomain(), "127.0.0.1");
    ASSERT_EQ (juce::StringArray { clavesDePrueba().getChildFile ("publica").loadFileAsString().trim() }, gestor::clavesPublicas) << "a test build (cmake --preset pruebas) makes its key pair";
    ServidorPrueba fabricante (sitio.carpeta, web.getPort());

    auto nuevo = zips::archivo ("Quorvel", {}, 0755);
    juce::File (QUORVEL_MARCADOR).loadFileAsData (nuevo.contenido);
    const auto archivo = sitio.carpeta.getChildFile ("descargas/Gestor-linux.zip");
    ASSERT_TRUE (zips::guardar (archivo, zips::crear ({ nuevo })));
    escribirCatalogo (catalogo, { { "P0", "2.0", "" } }, QUORVEL_VERSION_MARCADOR, "Gestor-linux.zip", firmar (clavesDePrueba(), archivo));

    // The running copy lives where a shell would read a command in its path.
    const auto carpeta = juce::File ("~").getChildFile ("app con \"comillas\" $(touch pirata) `touch otro`");
    const auto programa = carpeta.getChildFile ("Quorvel");
    ASSERT_TRUE (carpeta.createDirectory().wasOk() && juce::File (QUORVEL_EJECUTABLE).copyFileTo (programa) && programa.setExecutePermission (true));

    Programa quorvel ({ "--catalogo", catalogo.getFullPathName() }, programa);
    const auto ventana = escritorio::buscarVentana ("Quorvel", quorvel.id());
    ASSERT_NE (ventana, 0u);

    ASSERT_TRUE (quorvel.esperarVentana (ventana, [&] { return botonDelGestorVisible (ventana); }, 10000));
    escritorio::pulsar (ventana, botonDelGestor);

    // The old program quits by itself, and the new one has started.
    ASSERT_TRUE (quorvel.esperarVentana (ventana, [&] { return ! quorvel.sigue(); }, 15000)) << quorvel.problema();
    EXPECT_EQ (quorvel.problema(), "");
    ASSERT_TRUE (esperarConMensajes ([&] { return carpeta.getChildFile ("marcador.txt").existsAsFile(); }, 10000));
    dejarPasarSinMensajes (100);
    EXPECT_TRUE (carpeta.getChildFile ("marcador.txt").loadFileAsString().contains ("arguments 0"));

    juce::MemoryBlock ahora, antes;
    programa.loadFileAsData (ahora);
    juce::File (QUORVEL_EJECUTABLE).loadFileAsData (antes);
    EXPECT_TRUE (ahora == nuevo.contenido);
    EXPECT_EQ (modoDe (programa), 0755);
    juce::MemoryBlock apartado;
    carpeta.getChildFile ("Quorvel.old").loadFileAsData (apartado);
    EXPECT_TRUE (apartado == antes);
    EXPECT_TRUE (carpeta.findChildFiles (juce::File::findFilesAndDirectories, false, "*pirata*").isEmpty());
    EXPECT_FALSE (juce::File ("~").getChildFile ("pirata").exists() || juce::File ("~").getChildFile ("otro").exists());

    // A manager that starts next removes the copy set aside.
    ASSERT_TRUE (juce::File (QUORVEL_EJECUTABLE).copyFileTo (programa) && programa.setExecutePermission (true));
    Programa siguiente ({ "--catalogo", catalogo.getFullPathName(), "--captura", captura.getFullPathName() }, programa);
    ASSERT_TRUE (siguiente.esperarFin (30000)) << siguiente.problema();
    EXPECT_FALSE (carpeta.getChildFile ("Quorvel.old").exists());
}

namespace
{
    juce::File ejecutableDe (int pid)
    {
        return juce::File ("/proc/" + juce::String (pid) + "/exe").getLinkedTarget();
    }

    // Ends a program that this test did not start itself, by its process id.
    void terminar (int pid)
    {
        ::kill (pid, SIGKILL);
        esperarConMensajes ([pid] { return ! juce::File ("/proc/" + juce::String (pid)).exists()
                                     || juce::File ("/proc/" + juce::String (pid) + "/status").loadFileAsString().contains ("zombie"); }, 5000);
    }
}

TEST_F (ProgramaPrueba, DesdeUnaCarpetaDeDescargasAcabaEnLaCarpetaDelUsuario)
{
    const juce::File hogar ("~");
    const auto descargado = hogar.getChildFile ("Descargas/Quorvel");
    const auto copia = hogar.getChildFile (".local/share/Quorvel/Quorvel");
    const auto menu = hogar.getChildFile (".local/share/applications/quorvel.desktop");
    const auto enEscritorio = hogar.getChildFile ("Desktop/quorvel.desktop");
    ASSERT_TRUE (hogar.getChildFile ("Desktop").createDirectory().wasOk());
    ASSERT_TRUE (descargado.getParentDirectory().createDirectory().wasOk() && juce::File (QUORVEL_EJECUTABLE).copyFileTo (descargado)
                 && descargado.setExecutePermission (true));

    // The first start, with no option, places the program and ends without a window of its own.
    Programa primero ({}, descargado);
    ASSERT_TRUE (primero.esperarFin (10000)) << primero.problema();
    EXPECT_EQ (primero.problema(), "");
    EXPECT_EQ (escritorio::buscarVentana ("Quorvel", primero.id(), 500), 0u);

    int pid = -1;
    const auto ventana = escritorio::buscarVentanaDeCualquiera ("Quorvel", pid);
    ASSERT_NE (ventana, 0u);
    EXPECT_EQ (ejecutableDe (pid), copia);
    EXPECT_EQ (modoDe (copia), 0755);
    EXPECT_TRUE (menu.loadFileAsString().contains ("Exec=\"" + copia.getFullPathName() + "\"\n"));
    EXPECT_FALSE (menu.loadFileAsString().containsChar ('\r'));

    // The menu's icon is the window's, in the user's icon theme, at the size of its folder.
    EXPECT_TRUE (menu.loadFileAsString().contains ("\nIcon=quorvel\n"));
    const auto icono = juce::ImageFileFormat::loadFrom (hogar.getChildFile (".local/share/icons/hicolor/256x256/apps/quorvel.png"));
    EXPECT_EQ (icono.getWidth(), 256);
    EXPECT_EQ (icono.getHeight(), 256);
    EXPECT_TRUE (icono.isValid() && parecido (icono.getPixelAt (128, 210), col::oro)) << "the gold rule under the initial";
    EXPECT_EQ (enEscritorio.loadFileAsString(), menu.loadFileAsString());
    EXPECT_EQ (modoDe (enEscritorio), 0755);
    terminar (pid);

    // Each entry is valid and starts the copy, which finds itself at home and opens its window.
    for (const auto& entrada : { menu, enEscritorio })
    {
        SCOPED_TRACE (entrada.getFullPathName());
        Proceso validar ({ "desktop-file-validate", entrada.getFullPathName() });
        ASSERT_TRUE (validar.esperarFin (10000));
        EXPECT_EQ (validar.codigo(), 0) << validar.salida();
        EXPECT_EQ (validar.salida(), "");
        Proceso gio ({ "gio", "launch", entrada.getFullPathName() });
        ASSERT_TRUE (gio.esperarFin (10000));
        ASSERT_NE (escritorio::buscarVentanaDeCualquiera ("Quorvel", pid), 0u);
        EXPECT_EQ (ejecutableDe (pid), copia);
        terminar (pid);
    }

    // Started from the copy, or through a link to it, nothing is written again.
    const auto enlace = hogar.getChildFile ("bin/quorvel");
    ASSERT_TRUE (enlace.getParentDirectory().createDirectory().wasOk() && copia.createSymbolicLink (enlace, true));
    menu.deleteFile();

    for (const auto& ejecutable : { copia, enlace })
    {
        SCOPED_TRACE (ejecutable.getFullPathName());
        Programa directo ({}, ejecutable);
        ASSERT_NE (escritorio::buscarVentana ("Quorvel", directo.id()), 0u);
        EXPECT_FALSE (menu.exists());
    }
}

TEST_F (ProgramaPrueba, LaColocacionSigueALasCarpetasQueElUsuarioEligio)
{
    const juce::File hogar ("~");
    const auto descargado = hogar.getChildFile ("Descargas/Quorvel");
    ASSERT_TRUE (descargado.getParentDirectory().createDirectory().wasOk() && juce::File (QUORVEL_EJECUTABLE).copyFileTo (descargado)
                 && descargado.setExecutePermission (true));
    const auto datos = hogar.getChildFile ("mis datos");
    const auto config = hogar.getChildFile ("mi config");

    struct Caso
    {
        const char* nombre;
        std::optional<juce::String> datosXdg, configXdg;
        juce::File esperadoDatos, esperadoEscritorio;
    };

    const std::vector<Caso> casos {
        { "data and config homes", datos.getFullPathName(), config.getFullPathName(), datos, hogar.getChildFile ("Mi escritorio") },
        { "relative ones are unset", "mis datos", "mi config", hogar.getChildFile (".local/share"), hogar.getChildFile ("Desktop") },
        { "none", {}, {}, hogar.getChildFile (".local/share"), hogar.getChildFile ("Desktop") },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);

        for (const auto& carpeta : { hogar.getChildFile (".local"), datos, config, hogar.getChildFile ("Desktop"), hogar.getChildFile ("Mi escritorio") })
            carpeta.deleteRecursively();

        ASSERT_TRUE (hogar.getChildFile ("Desktop").createDirectory().wasOk() && hogar.getChildFile ("Mi escritorio").createDirectory().wasOk());
        ASSERT_TRUE (config.createDirectory().wasOk()
                     && config.getChildFile ("user-dirs.dirs").replaceWithText ("XDG_DESKTOP_DIR=\"$HOME/Mi escritorio\"\n"));

        const auto copia = caso.esperadoDatos.getChildFile ("Quorvel/Quorvel");
        const auto menu = caso.esperadoDatos.getChildFile ("applications/quorvel.desktop");
        const auto enEscritorio = caso.esperadoEscritorio.getChildFile ("quorvel.desktop");

        // The desktop that starts the entry has the same variables as the user's first start.
        const auto valor = [] (const std::optional<juce::String>& v) { return v.has_value() ? v->toRawUTF8() : nullptr; };
        const VariableEntorno datosXdg ("XDG_DATA_HOME", valor (caso.datosXdg));
        const VariableEntorno configXdg ("XDG_CONFIG_HOME", valor (caso.configXdg));

        Programa primero ({}, descargado);
        ASSERT_TRUE (primero.esperarFin (10000)) << primero.problema();
        EXPECT_EQ (primero.problema(), "");
        int pid = -1;
        ASSERT_NE (escritorio::buscarVentanaDeCualquiera ("Quorvel", pid), 0u);
        EXPECT_EQ (ejecutableDe (pid), copia);
        terminar (pid);

        EXPECT_TRUE (menu.loadFileAsString().contains ("Exec=\"" + copia.getFullPathName() + "\"\n")) << menu.getFullPathName();
        EXPECT_EQ (enEscritorio.loadFileAsString(), menu.loadFileAsString());

        for (const auto& otro : { hogar.getChildFile (".local/share"), datos })
            EXPECT_TRUE (otro == caso.esperadoDatos || ! otro.exists()) << otro.getFullPathName();

        for (const auto& otro : { hogar.getChildFile ("Desktop"), hogar.getChildFile ("Mi escritorio") })
            EXPECT_TRUE (otro == caso.esperadoEscritorio || otro.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
                << otro.getFullPathName();

        // The menu entry starts the copy, which finds itself in its place and opens its window.
        Proceso gio ({ "gio", "launch", menu.getFullPathName() });
        ASSERT_TRUE (gio.esperarFin (10000));
        ASSERT_NE (escritorio::buscarVentanaDeCualquiera ("Quorvel", pid), 0u);
        EXPECT_EQ (ejecutableDe (pid), copia);
        terminar (pid);
    }
}

TEST_F (ProgramaPrueba, SinCarpetaPersonalNoSeColocaNiEscribeNada)
{
    // No catalog check runs either: the maker's site of a test build is a server of the tests.
    const juce::URL web (gestor::webDescargas);
    ASSERT_EQ (web.getDomain(), "127.0.0.1");
    ServidorPrueba fabricante (sitio.carpeta, web.getPort());

    const juce::File hogar ("~");
    const auto programa = salidas.carpeta.getChildFile ("Descargas/Quorvel");
    ASSERT_TRUE (programa.getParentDirectory().createDirectory().wasOk() && juce::File (QUORVEL_EJECUTABLE).copyFileTo (programa)
                 && programa.setExecutePermission (true));
    const auto unArchivo = hogar.getChildFile ("un archivo");
    ASSERT_TRUE (unArchivo.replaceWithText ("x"));

    // A user id that the password database does not know, given no HOME: only root can take one.
    const auto* desconocido = "54321";
    const auto sinUsuario = ::getuid() == 0 && ::getpwuid (54321) == nullptr;

    struct Caso { const char* nombre; juce::StringArray linea; juce::File ejecutable; bool posible; };
    const std::vector<Caso> casos {
        { "a home that does not exist", { "HOME=" + hogar.getChildFile ("no existe").getFullPathName(), programa.getFullPathName() },
          juce::File ("/usr/bin/env"), true },
        { "a home that is a file", { "HOME=" + unArchivo.getFullPathName(), programa.getFullPathName() }, juce::File ("/usr/bin/env"), true },
        { "a relative home", { "HOME=Descargas", programa.getFullPathName() }, juce::File ("/usr/bin/env"), true },
        { "no HOME and no user", { juce::String ("--reuid=") + desconocido, juce::String ("--regid=") + desconocido, "--clear-groups",
                                    "env", "-u", "HOME", QUORVEL_EJECUTABLE }, juce::File ("/usr/bin/setpriv"), sinUsuario },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);

        if (! caso.posible)
        {
            std::fprintf (stderr, "\n*** SKIPPED: %s (needs root and an unused user id) ***\n\n", caso.nombre);
            continue;
        }

        // The temporary folder holds this test's own files (each program's output among them),
        // and the folder of the program started, which is looked at on its own.
        const juce::StringArray fuera { ".cache", "tmp" };
        const auto antes = huella (hogar, fuera);
        const auto antesSalidas = huella (salidas.carpeta);
        const auto raizAntes = juce::File ("/").getNumberOfChildFiles (juce::File::findFilesAndDirectories + juce::File::ignoreHiddenFiles);
        const auto raizOculta = juce::File ("/.local").exists() || juce::File ("/Quorvel").exists() || juce::File ("/.vst3").exists();

        Programa quorvel (caso.linea, caso.ejecutable);
        const auto ventana = escritorio::buscarVentana ("Quorvel", quorvel.id());
        ASSERT_NE (ventana, 0u) << "the program opens its window where it was started" << quorvel.problema();
        EXPECT_TRUE (quorvel.esperarVentana (ventana, [&] { return avisoDeError (ventana); }, 10000));

        // A click on the language button, which saves the choice where there is a home.
        escritorio::pulsar (ventana, { 1054 + 18, 12 + 16 });
        dejarPasarSinMensajes (500);
        ASSERT_TRUE (quorvel.cerrar (ventana, 15000)) << quorvel.problema();
        EXPECT_EQ (quorvel.problema(), "");

        EXPECT_EQ (huella (hogar, fuera), antes);
        EXPECT_EQ (huella (salidas.carpeta), antesSalidas);
        EXPECT_FALSE (hogar.getChildFile ("no existe").exists());
        EXPECT_EQ (unArchivo.loadFileAsString(), "x");
        EXPECT_EQ (juce::File ("/").getNumberOfChildFiles (juce::File::findFilesAndDirectories + juce::File::ignoreHiddenFiles), raizAntes);
        EXPECT_EQ (juce::File ("/.local").exists() || juce::File ("/Quorvel").exists() || juce::File ("/.vst3").exists(), raizOculta);
    }

    EXPECT_EQ (fabricante.peticiones ("descargas/catalogo.json"), 0);
}

namespace
{
    // The release build made beside the test build, with its download folder and key.
    const juce::File publicacion (QUORVEL_PUBLICACION_PRUEBA);
    const juce::File ejecutablePublicado = publicacion.getChildFile ("paquete/Quorvel");
    const juce::File raizMinima (QUORVEL_RAIZ_MINIMA);

    // The version the release says it is, newer than the test build's.
    juce::String versionPublicada()
    {
        Proceso version ({ ejecutablePublicado.getFullPathName(), "--version" });
        version.esperarFin (msHastaQueLlegue);
        return version.salida().trim().fromFirstOccurrenceOf ("Quorvel ", false, false);
    }

    // The process that runs this executable file, or -1.
    int procesoDe (const juce::File& ejecutable)
    {
        for (const auto& e : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
            if (e.getFile().getFileName().containsOnly ("0123456789") && ejecutableDe (e.getFile().getFileName().getIntValue()) == ejecutable)
                return e.getFile().getFileName().getIntValue();

        return -1;
    }

    // A home folder inside the minimal system, as the program there sees it and as it is here.
    struct HogarEnRaiz
    {
        HogarEnRaiz() { EXPECT_TRUE (aqui.createDirectory().wasOk()); }
        ~HogarEnRaiz() { aqui.deleteRecursively(); }

        juce::String dentro = "/home/prueba-" + juce::String (::getpid());
        juce::File aqui = raizMinima.getChildFile (dentro.substring (1));
    };

    // The release executable started in the minimal system as the process itself (each step of the
    // start execs the next), so that its window carries this process's id. Before the system go
    // en-raiz.sh's options (--sin-letras, --sin-libcurl) and the variables NAME=VALUE it passes on.
    juce::StringArray enRaiz (const HogarEnRaiz& hogar, const juce::StringArray& argumentos, const juce::StringArray& delante = {})
    {
        juce::StringArray linea { "--mount", "bash", QUORVEL_EN_RAIZ };
        linea.addArray (delante);
        linea.addArray ({ raizMinima.getFullPathName(), hogar.dentro, "/opt/quorvel/Quorvel" });
        linea.addArray (argumentos);
        return linea;
    }

    // How many pixels of a screenshot at scale 2 within this box of the window show this colour.
    int pixelesDe (const juce::Image& imagen, juce::Rectangle<int> caja, juce::Colour color)
    {
        int cuantos = 0;

        for (int y = caja.getY() * 2; y < caja.getBottom() * 2; ++y)
            for (int x = caja.getX() * 2; x < caja.getRight() * 2; ++x)
                cuantos += parecido (imagen.getPixelAt (x, y), color, 40) ? 1 : 0;

        return cuantos;
    }

    // The row of card i's name, and the left part of the notice line, where the check's notice goes.
    juce::Rectangle<int> nombreDeTarjeta (int i)
    {
        return rejilla::tarjeta (i).withTrimmedTop (medida::altoFilaVersion + medida::altoFoto + medida::separacionNombre)
                   .withHeight (medida::altoNombre).reduced (medida::margenTarjeta + 14, 0);
    }

    const juce::Rectangle<int> lineaDeAviso (medida::margenVentana, 760 - medida::altoPie, 500, medida::altoPie);
}

TEST_F (ProgramaPrueba, LaPublicacionLeeCapturaEInstalaEnUnDebianMinimo)
{
    if (! raizMinima.getChildFile (".paquetes-quorvel").existsAsFile() || ! ejecutablePublicado.existsAsFile())
    {
        std::fprintf (stderr, "\n*** SKIPPED: no minimal Debian 12 system or no release build beside this build "
                              "(scripts/publicacion-pruebas.sh makes them, as root) ***\n\n");
        GTEST_SKIP();
    }

    // Only the GnuTLS build of libcurl is there, and none of the libraries the release carries.
    const auto bibliotecas = raizMinima.getChildFile ("usr/lib/x86_64-linux-gnu");
    ASSERT_TRUE (bibliotecas.getChildFile ("libcurl-gnutls.so.4").exists());

    for (const auto* ausente : { "libcurl.so.4", "libarchive.so.13", "libsodium.so.23", "libjpeg.so.62", "libgif.so.7", "libturbojpeg.so.0" })
        EXPECT_FALSE (bibliotecas.getChildFile (ausente).exists()) << ausente;

    const auto programa = raizMinima.getChildFile ("opt/quorvel/Quorvel");
    ASSERT_TRUE (programa.getParentDirectory().createDirectory().wasOk() && ejecutablePublicado.copyFileTo (programa)
                 && programa.setExecutePermission (true));

    std::vector<PluginPrueba> lista;

    for (int i = 0; i < 3; ++i)
        lista.push_back ({ "P" + juce::String (i), "2.0", "", servidor.direccion ("img/p" + juce::String (i) + ".png") });

    // P1's archive holds a real plugin drawn with OpenGL: it loads where libGL.so.1 is, as on the
    // build machine, but the minimal system has none, so a DAW there could not load it.
    const auto conGl = bundlesDelPaquete ("zam-plugins").getChildFile ("ZamComp.vst3/Contents/x86_64-linux/ZamComp.so");
    ASSERT_TRUE (conGl.existsAsFile()) << "scripts/preparar.sh --pruebas fetches it into " << conGl.getFullPathName();
    ASSERT_FALSE (bibliotecas.getChildFile ("libGL.so.1").exists());
    auto entradasGl = zips::bundle ("P1", "2.0");
    entradasGl[0] = { "P1.vst3/Contents/x86_64-linux/P1.so", bytesDe (conGl), 0755, zips::Entrada::Tipo::archivo, {} };
    const auto archivoGl = zips::crear (entradasGl);
    lista[1].sha256 = sumaDe (archivoGl);

    escribirCatalogo (catalogo, lista);
    escribirArchivos (catalogo.getParentDirectory(), lista);
    ASSERT_TRUE (zips::guardar (catalogo.getParentDirectory().getChildFile ("P1-linux.zip"), archivoGl));
    const auto direccion = servidor.direccion ("cat/catalogo.json");
    HogarEnRaiz hogar;

    // With the system's font, and with none: the program then writes with the typeface it carries,
    // which is the one the minimal system has, so the texts come out alike.
    std::vector<int> tintaConLetras;

    for (const auto sinLetras : { false, true })
    {
        SCOPED_TRACE (sinLetras ? "without fonts" : "with the system's font");
        const auto archivo = juce::String (sinLetras ? "captura-sin-letras.png" : "captura.png");
        Programa quorvel (enRaiz (hogar, { "--catalogo", direccion, "--captura", hogar.dentro + "/" + archivo },
                                  sinLetras ? juce::StringArray { "--sin-letras" } : juce::StringArray()),
                          juce::File ("/usr/bin/unshare"));
        ASSERT_TRUE (quorvel.esperarFin (30000)) << quorvel.problema();
        ASSERT_EQ (quorvel.problema(), "");

        const auto imagen = leerPng (hogar.aqui.getChildFile (archivo));
        ASSERT_TRUE (imagen.isValid());
        EXPECT_EQ (imagen.getWidth(), 2200);
        EXPECT_EQ (imagen.getHeight(), 1520);

        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE (parecido (colorDeFoto (imagen, i), colorDeImagen (i))) << "card " << i << ": " << colorDeFoto (imagen, i).toString();

        std::vector<int> tinta;

        for (int i = 0; i < 3; ++i)
            tinta.push_back (pixelesDe (imagen, nombreDeTarjeta (i), col::tinta));

        tinta.push_back (pixelesDe (imagen, lineaDeAviso, col::tenue));

        for (size_t i = 0; i < tinta.size(); ++i)
        {
            EXPECT_GT (tinta[i], 100) << (i < 3 ? "name of card " + std::to_string (i) : std::string ("notice"));

            if (sinLetras)
            {
                EXPECT_NEAR (tinta[i], tintaConLetras[i], 0.2 * tintaConLetras[i]) << i;
            }
        }

        tintaConLetras = tinta;
    }

    Programa quorvel (enRaiz (hogar, { "--catalogo", direccion }), juce::File ("/usr/bin/unshare"));
    const auto ventana = escritorio::buscarVentana ("Quorvel", quorvel.id());
    ASSERT_NE (ventana, 0u) << quorvel.problema();

    // Card 0's button, filled while its plugin is not installed; a click installs it.
    const auto relleno = [&] { return parecido (escritorio::captura (ventana).getPixelAt (rejilla::rellenoDeBoton (0).x, rejilla::rellenoDeBoton (0).y), col::tinta); };
    ASSERT_TRUE (quorvel.esperarVentana (ventana, relleno, 10000));
    EXPECT_TRUE (juce::File ("/proc/" + juce::String (quorvel.id()) + "/maps").loadFileAsString().contains ("/libcurl-gnutls.so.4"));

    // The button loses its fill as soon as the job starts, before the plugin is in place.
    escritorio::pulsar (ventana, rejilla::boton (0).getCentre());
    const auto instalado = [&] { return hogar.aqui.getChildFile (".vst3/P0.vst3/Contents/Resources/moduleinfo.json").loadFileAsString().contains ("\"Version\": \"2.0\""); };
    EXPECT_TRUE (quorvel.esperarVentana (ventana, instalado, 15000)) << quorvel.problema();
    ASSERT_TRUE (quorvel.esperarVentana (ventana, [&] { return ! relleno(); }, 10000));
    EXPECT_FALSE (hogar.aqui.getChildFile (".vst3/P1.vst3").exists());

    // The plugin that needs libGL.so.1 is refused there, with an error notice, and nothing placed.
    escritorio::pulsar (ventana, rejilla::boton (1).getCentre());
    ASSERT_TRUE (quorvel.esperarVentana (ventana, [&] { return avisoDeError (ventana); }, 15000)) << quorvel.problema();
    EXPECT_FALSE (hogar.aqui.getChildFile (".vst3/P1.vst3").exists());
    EXPECT_TRUE (hogar.aqui.getChildFile (".vst3/P0.vst3/Contents/x86_64-linux/P0.so").existsAsFile());

    ASSERT_TRUE (quorvel.cerrar (ventana, 15000)) << quorvel.problema();
    EXPECT_EQ (quorvel.problema(), "");

    // The language of the system's messages, where no locale is generated: the first of LANGUAGE,
    // else LC_ALL, else LC_MESSAGES, else LANG. The help follows it as the first start does.
    struct Idioma { juce::StringArray variables; juce::String empieza; };
    const std::vector<Idioma> idiomas {
        { { "LANG=es_ES.UTF-8" }, "Uso: Quorvel [opciones]\n" },
        { { "LANG=fr_FR.UTF-8", "LC_MESSAGES=es_ES.UTF-8" }, "Uso: Quorvel [opciones]\n" },
        { { "LANGUAGE=en:es", "LANG=es_ES.UTF-8" }, "Usage: Quorvel [options]\n" },
    };

    for (const auto& idioma : idiomas)
    {
        SCOPED_TRACE (idioma.variables.joinIntoString (" "));
        Programa ayuda (enRaiz (hogar, { "--help" }, idioma.variables), juce::File ("/usr/bin/unshare"));
        ASSERT_TRUE (ayuda.esperarFin (10000)) << ayuda.problema();
        EXPECT_EQ (ayuda.problema(), "");
        EXPECT_TRUE (ayuda.salida().startsWith (idioma.empieza)) << ayuda.salida();
    }

    // Without any libcurl a local catalog still makes its screenshot, and a web one fails its check
    // with the error notice, asking nothing of the server and leaving no screenshot.
    const auto local = hogar.aqui.getChildFile ("catalogo.json");
    ASSERT_TRUE (catalogo.copyFileTo (local));
    const auto peticionesAntes = servidor.totalPeticiones();
    {
        Programa sinLibcurl (enRaiz (hogar, { "--catalogo", hogar.dentro + "/catalogo.json", "--captura", hogar.dentro + "/sin-libcurl.png" },
                                     { "--sin-libcurl" }),
                             juce::File ("/usr/bin/unshare"));
        ASSERT_TRUE (sinLibcurl.esperarFin (30000)) << sinLibcurl.problema();
        EXPECT_EQ (sinLibcurl.problema(), "");
        const auto imagen = leerPng (hogar.aqui.getChildFile ("sin-libcurl.png"));
        EXPECT_EQ (imagen.getWidth(), 2200);
        EXPECT_EQ (imagen.getHeight(), 1520);

        for (int i = 0; i < 3; ++i)
            EXPECT_GT (pixelesDe (imagen, nombreDeTarjeta (i), col::tinta), 100) << "name of card " << i;
    }

    Programa web (enRaiz (hogar, { "--catalogo", direccion, "--captura", hogar.dentro + "/web-sin-libcurl.png" }, { "--sin-libcurl" }),
                  juce::File ("/usr/bin/unshare"));
    const auto ventanaWeb = escritorio::buscarVentana ("Quorvel", web.id());
    ASSERT_NE (ventanaWeb, 0u) << web.problema();
    ASSERT_TRUE (web.esperarVentana (ventanaWeb, [&] { return avisoDeError (ventanaWeb); }, 15000)) << web.problema();
    EXPECT_FALSE (juce::File ("/proc/" + juce::String (web.id()) + "/maps").loadFileAsString().contains ("libcurl"));
    ASSERT_TRUE (web.cerrar (ventanaWeb, 15000)) << web.problema();
    EXPECT_EQ (web.problema(), "");
    EXPECT_FALSE (hogar.aqui.getChildFile ("web-sin-libcurl.png").exists());
    EXPECT_EQ (servidor.totalPeticiones(), peticionesAntes);
}

TEST_F (ProgramaPrueba, ElGestorSePoneAlDiaConLaPublicacion)
{
    const auto publicado = publicacion.getChildFile ("Gestor-linux.zip");

    if (! publicado.existsAsFile())
    {
        std::fprintf (stderr, "\n*** SKIPPED: no release archive at %s (scripts/publicacion-pruebas.sh makes it) ***\n\n",
                      publicado.getFullPathName().toRawUTF8());
        GTEST_SKIP();
    }

    const juce::URL web (gestor::webDescargas);
    ASSERT_EQ (web.getDomain(), "127.0.0.1");
    ServidorPrueba fabricante (sitio.carpeta, web.getPort());
    const auto archivo = sitio.carpeta.getChildFile ("descargas/Gestor-linux.zip");
    ASSERT_TRUE (archivo.getParentDirectory().createDirectory().wasOk() && publicado.copyFileTo (archivo));
    escribirCatalogo (catalogo, { { "P0", "2.0", "" } }, versionPublicada(), "Gestor-linux.zip", firmar (clavesDePrueba(), archivo));

    // The test build runs as the per-user copy, which the release, once in its place, opens as is.
    const auto programa = juce::File ("~/.local/share/Quorvel/Quorvel");
    ASSERT_TRUE (programa.getParentDirectory().createDirectory().wasOk() && juce::File (QUORVEL_EJECUTABLE).copyFileTo (programa)
                 && programa.setExecutePermission (true));

    Programa quorvel ({ "--catalogo", catalogo.getFullPathName() }, programa);
    const auto ventana = escritorio::buscarVentana ("Quorvel", quorvel.id());
    ASSERT_NE (ventana, 0u);
    ASSERT_TRUE (quorvel.esperarVentana (ventana, [&] { return botonDelGestorVisible (ventana); }, 10000));
    escritorio::pulsar (ventana, botonDelGestor);
    ASSERT_TRUE (quorvel.esperarVentana (ventana, [&] { return ! quorvel.sigue(); }, 30000)) << quorvel.problema();
    EXPECT_EQ (quorvel.problema(), "");

    // The process now running from the program's path runs the release's file, and shows its window.
    int pid = -1;
    ASSERT_TRUE (esperarConMensajes ([&] { return (pid = procesoDe (programa)) > 0; }, 10000));
    EXPECT_NE (escritorio::buscarVentana ("Quorvel", pid), 0u);

    juce::MemoryBlock puesto, esperado;
    ASSERT_TRUE (programa.loadFileAsData (puesto) && ejecutablePublicado.loadFileAsData (esperado));
    EXPECT_EQ (puesto.getSize(), esperado.getSize());
    EXPECT_TRUE (puesto == esperado);
    EXPECT_EQ (modoDe (programa), 0755);
    terminar (pid);
}
