#include <Arbol.h>
#include <Bibliotecas.h>
#include <Catalogos.h>
#include <DiscoPequeno.h>
#include <Entorno.h>
#include <Firmas.h>
#include <Hogar.h>
#include <PaquetesReales.h>
#include <Plazos.h>
#include <Proceso.h>
#include <ServidorPrueba.h>
#include <base/Fecha.h>
#include <base/Idioma.h>
#include <base/Programa.h>
#include <catalogo/CatalogoFirmado.h>
#include <catalogo/CatalogoGuardado.h>
#include <catalogo/Comprobacion.h>
#include <catalogo/ConjuntoClaves.h>
#include <catalogo/Versiones.h>
#include <confianza/Firma.h>
#include <control/AvisoDescarga.h>
#include <control/Controlador.h>
#include <disco/Lugares.h>
#include <imagenes/Imagenes.h>
#include <Zips.h>
#include <gtest/gtest.h>

#include <deque>
#include <mutex>

namespace
{
    // The owner's side of a controller, as a window is, without one: the closures the controller
    // hands over wait in a queue until the test's thread runs them, and what it is told is kept.
    class Dueno : public gestor::Controlador::Oyente
    {
    public:
        gestor::Controlador::Entrega entrega()
        {
            return [this] (std::function<void()> f)
            {
                const std::lock_guard<std::mutex> l (cerrojo);
                cola.push_back (std::move (f));
            };
        }

        // Runs what was handed over until the condition holds or ms pass; tells whether it held.
        template <typename Condicion>
        bool atenderHasta (const Condicion& condicion, int ms = msHastaQueLlegue)
        {
            return esperarSinMensajes ([&] { atender(); return condicion(); }, ms);
        }

        // Runs what was handed over until the controller's job has ended and told so.
        bool atenderHastaElReposo (const gestor::Controlador& c)
        {
            return atenderHasta ([&] { return ! c.ocupado() && vacia(); });
        }

        void cambiado() override { ocupadoEnCadaCambio.push_back (controlador != nullptr && controlador->ocupado()); }
        void imagenLlegada() override { ++imagenes; }
        void imagenesTraidas() override { traidas = true; }
        void gestorNuevoIniciado() override { iniciado = true; }

        const gestor::Controlador* controlador = nullptr;
        std::vector<bool> ocupadoEnCadaCambio;
        int imagenes = 0;
        bool traidas = false;
        bool iniciado = false;

    private:
        void atender()
        {
            for (;;)
            {
                std::function<void()> f;

                {
                    const std::lock_guard<std::mutex> l (cerrojo);

                    if (cola.empty())
                        return;

                    f = std::move (cola.front());
                    cola.pop_front();
                }

                f();
            }
        }

        bool vacia()
        {
            const std::lock_guard<std::mutex> l (cerrojo);
            return cola.empty();
        }

        std::mutex cerrojo;
        std::deque<std::function<void()>> cola;
    };

    class Controlador : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            vaciarHogar();
            ingles = true;
        }

        std::unique_ptr<gestor::Controlador> nuevo (const juce::String& origen)
        {
            const auto clave = clavesDePrueba().getChildFile ("publica").loadFileAsString().trim();
            auto c = std::make_unique<gestor::Controlador> (gestor::Origen (origen), gestor::conjuntoDeLaCompilacion (1, { clave }, {}), ajustes, dueno, dueno.entrega());
            dueno.controlador = c.get();
            return c;
        }

        CarpetaTemporal sitio;
        juce::File catalogo = sitio.carpeta.getChildFile ("cat/catalogo.json");
        juce::PropertySet ajustes;
        Dueno dueno;
    };
}

TEST_F (Controlador, UnCatalogoAceptadoAbreSusBotonesEInstalaYCadaTrabajoAcabaEnReposo)
{
    escribirCatalogo (catalogo, { { "Raz", "2.0", "1.0" }, { "Eco", "1.0" } });
    escribirArchivos (catalogo.getParentDirectory(), { { "Raz", "2.0" } });
    auto c = nuevo (catalogo.getFullPathName());

    EXPECT_TRUE (c->botonesInactivos()) << "nothing is accepted before this start's check";
    c->comprobar();
    ASSERT_TRUE (dueno.atenderHastaElReposo (*c));

    ASSERT_EQ (c->catalogo().plugins.size(), 2);
    EXPECT_EQ (c->catalogo().plugins[0].instalada.texto(), "1.0");
    EXPECT_TRUE (c->aviso().texto.startsWith ("Checked at ")) << c->aviso().texto;
    EXPECT_TRUE (c->aviso().texto.endsWith (juce::String::fromUTF8 ("  ·  catalogo.json"))) << "a local catalog is named by its file";
    EXPECT_FALSE (c->aviso().error);
    EXPECT_FALSE (c->botonesInactivos());
    EXPECT_EQ (c->pendientes(), 1);

    // A job's last word can come while its thread still runs; the owner is told once more after it.
    ASSERT_FALSE (dueno.ocupadoEnCadaCambio.empty());
    EXPECT_FALSE (dueno.ocupadoEnCadaCambio.back());
    EXPECT_TRUE (dueno.ocupadoEnCadaCambio.front()) << "the owner shows a job busy as it starts";

    dueno.ocupadoEnCadaCambio.clear();
    c->actualizarTodo();
    EXPECT_TRUE (c->ocupado());
    ASSERT_TRUE (dueno.atenderHastaElReposo (*c));

    EXPECT_EQ (c->aviso().texto, "Installed. If your DAW was open, rescan your plugins.");
    EXPECT_EQ (c->catalogo().plugins[0].instalada.texto(), "2.0");
    EXPECT_EQ (c->pendientes(), 0);
    EXPECT_FALSE (dueno.ocupadoEnCadaCambio.back());
}

// Update-all installs what it can: its notice counts what was installed and names each plugin
// that was not, with why. Of one plugin alone, the notice is its failure, as a card's install says.
TEST_F (Controlador, ActualizarTodoDiceCuantosInstaloYPorQueNoLosDemas)
{
    const auto nueva = bibliotecas::pidiendo (true);
    ASSERT_GT (nueva.getSize(), 0u) << "cc builds the fixture";
    auto entradas = zips::bundle ("P1", "2.0");
    entradas[0].contenido = nueva;
    const auto noCarga = zips::crear (entradas);
    const auto sinArchivo = "P0: No se puede leer " + catalogo.getParentDirectory().getChildFile ("P0-linux.zip").getFullPathName();
    const auto linuxNuevo = juce::String::fromUTF8 ("P1 2.0 necesita un Linux más nuevo que este (GLIBC_2.38)");
    const juce::String newerLinux ("P1 2.0 needs a newer Linux than this one (GLIBC_2.38)");

    // instaladas: the installed version of P0, P1…, all of whose catalog version is 2.0.
    struct Caso { const char* nombre; bool enIngles; juce::StringArray instaladas; bool p0SinArchivo; juce::String aviso; int pendientes; };
    const std::vector<Caso> casos {
        { "one of three does not load", false, { "1.0", "1.0", "1.0" }, false, "2 instalados; " + linuxNuevo, 1 },
        { "one of three, in English", true, { "1.0", "1.0", "1.0" }, false, "2 installed; " + newerLinux, 1 },
        { "one of two", false, { "1.0", "1.0" }, false, "1 instalado; " + linuxNuevo, 1 },
        { "one of two, in English", true, { "1.0", "1.0" }, false, "1 installed; " + newerLinux, 1 },
        { "none of two", false, { "1.0", "1.0", "2.0" }, true, "Ninguno instalado; " + sinArchivo + "; " + linuxNuevo, 2 },
        { "none of two, in English", true, { "1.0", "1.0" }, true, "None installed; " + sinArchivo + "; " + newerLinux, 2 },
        { "the only one outdated", false, { "2.0", "1.0", "2.0" }, false, linuxNuevo, 1 },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        vaciarHogar();
        ingles = caso.enIngles;
        std::vector<PluginPrueba> lista;

        for (int i = 0; i < caso.instaladas.size(); ++i)
            lista.push_back ({ "P" + juce::String (i), "2.0", caso.instaladas[i] });

        lista[1].sha256 = sumaDe (noCarga);
        lista[1].bytes = (juce::int64) noCarga.getSize();
        escribirCatalogo (catalogo, lista);
        escribirArchivos (catalogo.getParentDirectory(), lista);
        ASSERT_TRUE (zips::guardar (catalogo.getParentDirectory().getChildFile ("P1-linux.zip"), noCarga));

        if (caso.p0SinArchivo)
        {
            ASSERT_TRUE (catalogo.getParentDirectory().getChildFile ("P0-linux.zip").deleteFile());
        }

        const auto antes = huella (gestor::carpetaVst3().getChildFile ("P1.vst3"));
        auto c = nuevo (catalogo.getFullPathName());
        c->comprobar();
        ASSERT_TRUE (dueno.atenderHastaElReposo (*c));
        c->actualizarTodo();
        ASSERT_TRUE (dueno.atenderHastaElReposo (*c));

        EXPECT_EQ (c->aviso().texto, caso.aviso);
        EXPECT_TRUE (c->aviso().error);
        EXPECT_EQ (huella (gestor::carpetaVst3().getChildFile ("P1.vst3")), antes);
        EXPECT_EQ (c->pendientes(), caso.pendientes);

        for (int i = 2; i < caso.instaladas.size(); ++i)
            EXPECT_EQ (gestor::versionInstalada ("P" + juce::String (i)).texto(), "2.0");
    }
}

// A plugin that only a system folder holds (a distribution's package, an install made with sudo)
// is the system's to update: update-all leaves it alone, and its card's install puts a copy of the
// user's beside it, which hosts load first, as the notice says. The system's folders are only read.
TEST_F (Controlador, UnPluginDelSistemaSeInstalaParaElUsuarioSinTocarElSistema)
{
    const auto zam = bundlesDelPaquete ("zam-plugins").getChildFile ("ZamComp.vst3");
    ASSERT_TRUE (zam.isDirectory()) << "scripts/preparar.sh --pruebas fetches it into " << zam.getFullPathName();
    const auto sistema = gestor::carpetasVst3DelSistema();
    const auto raizSistema = sistema[0].getParentDirectory().getParentDirectory();

    struct Caso { const char* nombre; bool enIngles; int plugin; juce::String aviso; };
    const std::vector<Caso> casos {
        { "Raz 1.0.0 in /usr/local/lib/vst3", false, 0,
          juce::String::fromUTF8 ("Raz 2.1.0 instalado para ti: tu copia se usa antes que la del sistema (1.0.0). "
                                  "Si tu DAW estaba abierto, vuelve a escanear los plugins.") },
        { "Raz 1.0.0 in /usr/local/lib/vst3, in English", true, 0,
          "Raz 2.1.0 installed for you: your copy is used before the system's (1.0.0). If your DAW was open, rescan your plugins." },
        { "Debian's ZamComp in /usr/lib/vst3, which says no version", false, 1,
          juce::String::fromUTF8 ("ZamComp 4.2 instalado para ti: tu copia se usa antes que la del sistema. "
                                  "Si tu DAW estaba abierto, vuelve a escanear los plugins.") },
        { "Debian's ZamComp, in English", true, 1,
          "ZamComp 4.2 installed for you: your copy is used before the system's. If your DAW was open, rescan your plugins." },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        vaciarHogar();
        ingles = caso.enIngles;
        ponerBundle (sistema[1], "Raz", "1.0.0");
        ASSERT_TRUE (zam.copyDirectoryTo (sistema[0].getChildFile ("ZamComp.vst3")));
        const auto huellaSistema = huella (raizSistema);

        const std::vector<PluginPrueba> lista { { "Raz", "2.1.0" }, { "ZamComp", "4.2" }, { "Eco", "2.0", "1.0" } };
        escribirCatalogo (catalogo, lista);
        escribirArchivos (catalogo.getParentDirectory(), lista);
        auto c = nuevo (catalogo.getFullPathName());
        c->comprobar();
        ASSERT_TRUE (dueno.atenderHastaElReposo (*c));

        ASSERT_EQ (c->catalogo().plugins.size(), 3);
        EXPECT_EQ (gestor::estadoDe (c->catalogo().plugins[0]), gestor::EstadoPlugin::delSistema);
        EXPECT_EQ (c->catalogo().plugins[0].delSistema.texto(), "1.0.0");
        EXPECT_EQ (gestor::estadoDe (c->catalogo().plugins[1]), gestor::EstadoPlugin::delSistema);
        EXPECT_EQ (c->catalogo().plugins[1].delSistema.texto(), "?");
        EXPECT_EQ (c->pendientes(), 1) << "only Eco, the user's own, is outdated";

        c->actualizarTodo();
        ASSERT_TRUE (dueno.atenderHastaElReposo (*c));
        EXPECT_EQ (c->aviso().texto, caso.enIngles ? "Installed. If your DAW was open, rescan your plugins."
                                                   : "Instalado. Si tu DAW estaba abierto, vuelve a escanear los plugins.");
        EXPECT_FALSE (gestor::carpetaVst3().getChildFile ("Raz.vst3").exists());
        EXPECT_FALSE (gestor::carpetaVst3().getChildFile ("ZamComp.vst3").exists());

        const auto& elegido = c->catalogo().plugins[caso.plugin];
        c->instalar ({ elegido });
        ASSERT_TRUE (dueno.atenderHastaElReposo (*c));

        EXPECT_EQ (c->aviso().texto, caso.aviso);
        EXPECT_FALSE (c->aviso().error);
        EXPECT_EQ (huella (raizSistema), huellaSistema) << "nothing outside the user's folders is written";
        EXPECT_EQ (gestor::estadoDe (c->catalogo().plugins[caso.plugin]), gestor::EstadoPlugin::alDia);
        EXPECT_EQ (c->catalogo().plugins[caso.plugin].delSistema.texto(), "") << "the user's copy comes first";
    }
}

// Plugins are placed one after the other: when a failure ends an update-all, the notice counts
// those placed before it.
TEST_F (Controlador, UnFalloQueAcabaConActualizarTodoCuentaLosYaInstalados)
{
    if (! DiscoPequeno::posible())
        GTEST_SKIP() << "mounting a disk needs root";

    // A bundle that is a mount point cannot be renamed: P1 cannot be replaced.
    const auto p1 = gestor::carpetaVst3().getChildFile ("P1.vst3");
    DiscoPequeno disco (p1, 4 << 20);
    ASSERT_TRUE (disco.montado());

    const std::vector<PluginPrueba> lista { { "P0", "2.0", "1.0" }, { "P1", "2.0", "1.0" }, { "P2", "2.0", "1.0" } };
    escribirCatalogo (catalogo, lista);
    escribirArchivos (catalogo.getParentDirectory(), lista);

    auto c = nuevo (catalogo.getFullPathName());
    c->comprobar();
    ASSERT_TRUE (dueno.atenderHastaElReposo (*c));
    c->actualizarTodo();
    ASSERT_TRUE (dueno.atenderHastaElReposo (*c));

    EXPECT_EQ (c->aviso().texto, "1 installed; No se puede reemplazar " + p1.getFullPathName() + juce::String::fromUTF8 (" (¿está abierto el DAW?)"));
    EXPECT_TRUE (c->aviso().error);
    EXPECT_EQ (gestor::versionInstalada ("P0").texto(), "2.0");
    EXPECT_EQ (gestor::versionInstalada ("P1").texto(), "1.0");
    EXPECT_EQ (gestor::versionInstalada ("P2").texto(), "1.0");
    EXPECT_EQ (c->pendientes(), 2);
}

TEST_F (Controlador, CadaFalloDelCatalogoDaElAvisoQueLeCorresponde)
{
    ServidorPrueba servidor (sitio.carpeta);
    PuertoCerrado cerrado;
    const auto puerto = juce::URL (cerrado.direccion ("")).getPort();
    struct Caso { juce::String origen; juce::String aviso; };
    const std::vector<Caso> casos {
        { catalogo.getFullPathName(), "Could not read the catalog " + catalogo.getFullPathName() },
        { cerrado.direccion ("catalogo.json"), juce::String::fromUTF8 ("Conexión rechazada: 127.0.0.1:") + juce::String (puerto) },
        { servidor.direccion ("_/estado/500"), "HTTP 500: " + servidor.direccion ("_/estado/500") },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.origen);
        auto c = nuevo (caso.origen);
        c->comprobar();
        ASSERT_TRUE (dueno.atenderHastaElReposo (*c));

        EXPECT_EQ (c->aviso().texto, caso.aviso);
        EXPECT_TRUE (c->aviso().error);
        EXPECT_TRUE (c->catalogo().plugins.isEmpty());
        EXPECT_TRUE (c->botonesInactivos());
    }

    // A notice is worded in the language of the moment it is made.
    ingles = false;
    auto c = nuevo (catalogo.getFullPathName());
    c->comprobar();
    ASSERT_TRUE (dueno.atenderHastaElReposo (*c));
    EXPECT_EQ (c->aviso().texto, juce::String::fromUTF8 ("No se puede leer el catálogo ") + catalogo.getFullPathName());
}

TEST_F (Controlador, HastaQueEsteArranqueAceptaUnCatalogoNadaSeInstala)
{
    escribirCatalogo (catalogo, { { "Raz", "2.0", "1.0" } });
    escribirArchivos (catalogo.getParentDirectory(), { { "Raz", "2.0" } });

    {
        auto antes = nuevo (catalogo.getFullPathName());
        antes->comprobar();
        ASSERT_TRUE (dueno.atenderHastaElReposo (*antes));
        ASSERT_FALSE (antes->botonesInactivos());
    }

    // The next start finds the catalog unreadable: the kept one shows, and asks nothing to be done.
    ASSERT_TRUE (catalogo.replaceWithText ("<html>"));
    auto c = nuevo (catalogo.getFullPathName());
    c->instalar (c->catalogo().plugins);
    EXPECT_FALSE (c->ocupado());
    c->comprobar();
    ASSERT_TRUE (dueno.atenderHastaElReposo (*c));

    ASSERT_EQ (c->catalogo().plugins.size(), 1);
    EXPECT_TRUE (c->aviso().error);
    EXPECT_TRUE (c->botonesInactivos());

    c->actualizarTodo();
    c->autoactualizar();
    EXPECT_FALSE (c->ocupado());
    EXPECT_EQ (gestor::versionInstalada ("Raz").texto(), "1.0");
}

TEST_F (Controlador, SinCarpetaPersonalNoEmpiezaNingunTrabajo)
{
    escribirCatalogo (catalogo, { { "Raz", "2.0" } });
    const VariableEntorno sinHogar ("HOME", "relativa");
    auto c = nuevo (catalogo.getFullPathName());

    EXPECT_TRUE (c->sinHogar());
    EXPECT_EQ (c->aviso().texto, "No hay carpeta personal");
    EXPECT_TRUE (c->aviso().error);

    c->comprobar();
    EXPECT_FALSE (c->ocupado());
    EXPECT_TRUE (dueno.ocupadoEnCadaCambio.empty());
}

TEST_F (Controlador, AlIrseCortaElTrabajoYNadaDeLoQueDejaLlegaDespues)
{
    ServidorPrueba servidor (sitio.carpeta);
    auto c = nuevo (servidor.direccion ("_/mudo"));
    c->comprobar();
    ASSERT_TRUE (c->ocupado());

    const auto inicio = juce::Time::getMillisecondCounter();
    c.reset();
    EXPECT_LT (juce::Time::getMillisecondCounter() - inicio, msEnSeguida) << "a silent server does not hold a close";

    // What the job handed over before it was cut finds the controller gone and does nothing.
    const auto cambios = dueno.ocupadoEnCadaCambio.size();
    dueno.atenderHasta ([] { return false; }, msSinNovedad);
    EXPECT_EQ (dueno.ocupadoEnCadaCambio.size(), cambios);
}

TEST_F (Controlador, ElPrimerTrabajoDeUnArranquePoneEnOrdenLoQueDejaronLosMuertos)
{
    escribirCatalogo (catalogo, { { "Raz", "2.0" } });
    const auto apartado = gestor::carpetaVst3().getChildFile (".Raz.vst3.quorvel-viejo/Contents/Resources/moduleinfo.json");
    ASSERT_TRUE (apartado.create().wasOk() && apartado.replaceWithText (R"({ "Version": "1.0" })"));

    auto c = nuevo (catalogo.getFullPathName());
    c->comprobar();
    ASSERT_TRUE (dueno.atenderHastaElReposo (*c));

    EXPECT_FALSE (apartado.exists());
    EXPECT_EQ (c->catalogo().plugins[0].instalada.texto(), "1.0");
}

namespace
{
    // A bundle of the plugin in this version, put in the VST3 folder by hand, with a library.
    void ponerAMano (const juce::String& bundle, const juce::String& version)
    {
        const auto b = gestor::carpetaVst3().getChildFile (bundle + ".vst3/Contents");
        ASSERT_TRUE (b.getChildFile ("Resources").createDirectory().wasOk() && b.getChildFile ("x86_64-linux").createDirectory().wasOk());
        ASSERT_TRUE (b.getChildFile ("Resources/moduleinfo.json").replaceWithText ("{ \"Version\": \"" + version + "\" }"));
        ASSERT_TRUE (b.getChildFile ("x86_64-linux/" + bundle + ".so").replaceWithText (juce::String::repeatedString ("x", 8192)));
    }

    // A program of this user that has the library of the bundle in the VST3 folder mapped, as a DAW
    // that loaded the plugin; its name is the helper's, "prueba_ayudante".
    std::unique_ptr<Proceso> dawConCargado (const juce::String& bundle)
    {
        const auto so = gestor::carpetaVst3().getChildFile (bundle + ".vst3/Contents/x86_64-linux/" + bundle + ".so");
        auto daw = std::make_unique<Proceso> (juce::StringArray { QUORVEL_AYUDANTE, "--mapear", so.getFullPathName() });
        EXPECT_TRUE (esperarSinMensajes ([&] { return daw->salida().contains ("listo"); }, msHastaQueLlegue)) << daw->salida();
        return daw;
    }
}

// Uninstall and go back, in each language: what the card needs to offer them, and what each says.
TEST_F (Controlador, DesinstalarYVolverDicenLoQueHicieronEnCadaIdioma)
{
    escribirCatalogo (catalogo, { { "Raz", "2.0" } });
    escribirArchivos (catalogo.getParentDirectory(), { { "Raz", "2.0" } });
    auto c = nuevo (catalogo.getFullPathName());
    c->comprobar();
    ASSERT_TRUE (dueno.atenderHastaElReposo (*c));
    const auto& raz = [&]() -> const gestor::Plugin& { return c->catalogo().plugins.getReference (0); };

    struct Caso { bool enIngles; const char* volver; const char* vuelto; const char* desinstalado; const char* espera; };
    const std::vector<Caso> casos {
        { true, "Go back to 1.0", "Raz is back at 1.0.", "Raz uninstalled: it is in the Trash.", "Wait for what is running to finish" },
        { false, "Volver a 1.0", "Raz ha vuelto a 1.0.", "Raz desinstalado: está en la Papelera.", "Espera a que acabe lo que está en marcha" },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.volver);
        ingles = caso.enIngles;
        ponerAMano ("Raz", "1.0");
        c->instalar ({ raz() });
        ASSERT_TRUE (dueno.atenderHastaElReposo (*c));
        EXPECT_TRUE (raz().instaladoPorElGestor);
        EXPECT_EQ (raz().versionAnterior, "1.0");

        // While a job runs, a press is told why it does nothing.
        c->comprobar();
        c->desinstalar ("raz");
        EXPECT_EQ (c->aviso().texto, juce::String::fromUTF8 (caso.espera));
        ASSERT_TRUE (dueno.atenderHastaElReposo (*c));
        EXPECT_TRUE (raz().instaladoPorElGestor);

        c->volver ("raz");
        ASSERT_TRUE (dueno.atenderHastaElReposo (*c));
        EXPECT_EQ (c->aviso().texto, juce::String::fromUTF8 (caso.vuelto));
        EXPECT_FALSE (c->aviso().error);
        EXPECT_EQ (raz().instalada.texto(), "1.0");
        EXPECT_EQ (raz().versionAnterior, "");
        EXPECT_EQ (c->pendientes(), 1);

        c->desinstalar ("raz");
        ASSERT_TRUE (dueno.atenderHastaElReposo (*c));
        EXPECT_EQ (c->aviso().texto, juce::String::fromUTF8 (caso.desinstalado));
        EXPECT_EQ (raz().instalada.texto(), "");
        EXPECT_FALSE (raz().instaladoPorElGestor);
        EXPECT_FALSE (gestor::carpetaVst3().getChildFile ("Raz.vst3").exists());
    }
}

// Where the Trash is on another disk, the user is asked once, and the answer stands for every
// later uninstall.
TEST_F (Controlador, UnaPapeleraEnOtroDiscoSePreguntaUnaSolaVez)
{
    const auto lejos = juce::File ("/dev/shm").getNonexistentChildFile ("quorvel-datos", "");
    struct stat enMemoria {}, enCasa {};

    if (::stat ("/dev/shm", &enMemoria) != 0 || ::stat (juce::File ("~").getFullPathName().toRawUTF8(), &enCasa) != 0 || enMemoria.st_dev == enCasa.st_dev)
        GTEST_SKIP() << "skipped: /dev/shm is no other disk than the home folder here";

    ASSERT_TRUE (lejos.createDirectory().wasOk());
    const VariableEntorno datos ("XDG_DATA_HOME", lejos.getFullPathName().toRawUTF8());
    escribirCatalogo (catalogo, { { "Raz", "2.0" } });
    escribirArchivos (catalogo.getParentDirectory(), { { "Raz", "2.0" } });

    struct Caso { bool borrar; const char* despues; const char* segunda; bool segundaError; };
    const std::vector<Caso> casos {
        { true, "Raz uninstalled: deleted for good.", "Raz uninstalled: deleted for good.", false },
        { false, "Nothing was uninstalled.", "The Trash is on another disk than the VST3 folder: Raz is still installed", true },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.despues);
        gestor::carpetaVst3().deleteRecursively();
        ajustes.clear();
        auto c = nuevo (catalogo.getFullPathName());
        c->comprobar();
        ASSERT_TRUE (dueno.atenderHastaElReposo (*c));
        const auto instalarRaz = [&]
        {
            c->instalar ({ c->catalogo().plugins[0] });
            ASSERT_TRUE (dueno.atenderHastaElReposo (*c));
        };

        instalarRaz();
        c->desinstalar ("raz");
        ASSERT_TRUE (dueno.atenderHastaElReposo (*c));
        EXPECT_EQ (c->papeleraPorConfirmar(), "raz");
        EXPECT_EQ (c->preguntaPapelera(), "The Trash is on another disk than the VST3 folder: delete Raz for good?");
        EXPECT_EQ (c->aviso().texto, c->preguntaPapelera());
        EXPECT_EQ (c->catalogo().plugins[0].instalada.texto(), "2.0");

        c->responderPapelera (caso.borrar);
        ASSERT_TRUE (dueno.atenderHastaElReposo (*c));
        EXPECT_EQ (c->aviso().texto, caso.despues);
        EXPECT_EQ (c->papeleraPorConfirmar(), "");
        EXPECT_EQ (c->catalogo().plugins[0].instalada.hay(), ! caso.borrar);

        if (caso.borrar)
            instalarRaz();

        c->desinstalar ("raz");
        ASSERT_TRUE (dueno.atenderHastaElReposo (*c));
        EXPECT_EQ (c->aviso().texto, caso.segunda);
        EXPECT_EQ (c->aviso().error, caso.segundaError);
        EXPECT_EQ (c->papeleraPorConfirmar(), "") << "asked no second time";
    }

    lejos.deleteRecursively();
}

// After a job, a running program of this user that still has a library the job replaced or removed
// is named in place of the general word; one that holds nothing of it is not.
TEST_F (Controlador, UnDawQueTieneCargadoElPluginQueSeCambiaSeNombra)
{
    escribirCatalogo (catalogo, { { "Raz", "2.0" }, { "Eco", "1.0" } });
    escribirArchivos (catalogo.getParentDirectory(), { { "Raz", "2.0" }, { "Eco", "1.0" } });
    ponerAMano ("Raz", "1.0");
    ponerAMano ("Eco", "0.5");
    auto c = nuevo (catalogo.getFullPathName());
    c->comprobar();
    ASSERT_TRUE (dueno.atenderHastaElReposo (*c));

    struct Caso { bool enIngles; const char* instalado; const char* desinstalado; };
    const std::vector<Caso> casos {
        { true, "Installed. prueba_ayudante has Raz loaded: restart it to use 2.0",
          "Raz uninstalled: it is in the Trash. prueba_ayudante has Raz loaded: restart it to stop using it" },
        { false, "Instalado. prueba_ayudante tiene cargado Raz: reinícialo para usar 2.0",
          "Raz desinstalado: está en la Papelera. prueba_ayudante tiene cargado Raz: reinícialo para que deje de usarlo" },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.instalado);
        ingles = caso.enIngles;
        {
            const auto daw = dawConCargado ("Raz");
            c->instalar ({ c->catalogo().plugins[0] });
            ASSERT_TRUE (dueno.atenderHastaElReposo (*c));
            EXPECT_EQ (c->aviso().texto, juce::String::fromUTF8 (caso.instalado));

            // Eco's library is held by nobody.
            c->instalar ({ c->catalogo().plugins[1] });
            ASSERT_TRUE (dueno.atenderHastaElReposo (*c));
            EXPECT_EQ (c->aviso().texto, caso.enIngles ? "Installed. If your DAW was open, rescan your plugins."
                                                       : "Instalado. Si tu DAW estaba abierto, vuelve a escanear los plugins.");
        }

        const auto daw = dawConCargado ("Raz");
        c->desinstalar ("raz");
        ASSERT_TRUE (dueno.atenderHastaElReposo (*c));
        EXPECT_EQ (c->aviso().texto, juce::String::fromUTF8 (caso.desinstalado));
        ponerAMano ("Raz", "1.0");
    }
}

TEST (AvisoDescarga, ElAvanceDiceCuantoFaltaEnCadaIdioma)
{
    constexpr juce::int64 mb = 1000000;
    struct Caso { bool enIngles; juce::int64 recibidos, total; double ritmo; const char* texto; };
    const std::vector<Caso> casos {
        { false, 20 * mb, 100 * mb, 2e6, "20 % · 20 / 100 MB · 2,0 MB/s · 40 s" },
        { true, 20 * mb, 100 * mb, 2e6, "20 % · 20 / 100 MB · 2.0 MB/s · 40 s" },
        // Before the rate is known; without the whole size there is no percentage nor time left.
        { false, 20 * mb, 100 * mb, -1, "20 % · 20 / 100 MB" },
        { true, 35 * mb + 1, -1, 12.5e6, "35 MB · 13 MB/s" },
        // Small sizes get a decimal, rounded down so that only the whole archive reads as its size.
        { false, 2 * mb - 1, 2 * mb, 300e3, "99 % · 1,9 / 2,0 MB · 300 kB/s · 1 s" },
        { true, 2 * mb, 2 * mb, 300e3, "100 % · 2.0 / 2.0 MB · 300 kB/s" },
        // The time left rounds up, into minutes and hours.
        { true, 0, 500 * mb, 1e6, "0 % · 0 / 500 MB · 1.0 MB/s · 9 min" },
        { false, 0, 5000 * mb, 1e6, "0 % · 0 / 5000 MB · 1,0 MB/s · 1 h 24 min" },
    };

    for (const auto& caso : casos)
    {
        ingles = caso.enIngles;
        EXPECT_EQ (gestor::textoDeAvance (caso.recibidos, caso.total, caso.ritmo), juce::String::fromUTF8 (caso.texto));
    }

    ingles = true;
}

TEST (AvisoDescarga, ElRitmoEsElDeLosUltimosSegundosYSePublicaSoloLoQueCambia)
{
    ingles = true;
    juce::StringArray publicados;
    gestor::AvisoDescarga aviso ([&] (const juce::String& t) { publicados.add (t); });
    const auto con = [] (const char* avance) { return juce::String::fromUTF8 ("Downloading A (1/1)…  ·  ") + juce::String::fromUTF8 (avance); };

    aviso.empezar (juce::String::fromUTF8 ("Downloading A (1/1)…"));
    aviso.avanzarEn (0, 100000000, 0);
    aviso.avanzarEn (0, 100000000, 200);
    aviso.avanzarEn (1000000, 100000000, 500);

    // 1 MB a second for ten seconds, then 4 MB a second: after five seconds more only those count.
    for (int s = 1; s <= 10; ++s)
        aviso.avanzarEn ((juce::int64) s * 1000000, 100000000, s * 1000.0);

    for (int s = 11; s <= 16; ++s)
        aviso.avanzarEn (10000000 + (juce::int64) (s - 10) * 4000000, 100000000, s * 1000.0);

    ASSERT_GE (publicados.size(), 4);
    EXPECT_EQ (publicados[0], juce::String::fromUTF8 ("Downloading A (1/1)…"));
    EXPECT_EQ (publicados[1], con ("0 % · 0 / 100 MB"));
    EXPECT_EQ (publicados[2], con ("1 % · 1 / 100 MB"));
    EXPECT_EQ (publicados[3], con ("1 % · 1 / 100 MB · 1.0 MB/s · 2 min"));
    EXPECT_EQ (publicados[publicados.size() - 1], con ("34 % · 34 / 100 MB · 4.0 MB/s · 17 s"));
    EXPECT_EQ (publicados.size(), [&] { auto p = publicados; p.removeDuplicates (false); return p.size(); }()) << "no text twice in a row";

    // A download that starts again from its first byte measures its rate afresh.
    aviso.avanzarEn (0, 100000000, 17000);
    EXPECT_EQ (publicados[publicados.size() - 1], con ("0 % · 0 / 100 MB"));
}

namespace
{
    // A catalog from the web, published in one signed document, and one start of a controller after another.
    class ControladorDeLaWeb : public Controlador
    {
    protected:
        void SetUp() override
        {
            Controlador::SetUp();
            escribirCatalogo (catalogo, lista);
            escribirDocumentoFirmado (catalogo);
            const auto publicado = gestor::leerFechaUtc (juce::JSON::parse (catalogo)["publicado"].toString());
            ASSERT_TRUE (publicado.has_value());
            cambiarCatalogo (viejo, "publicado", gestor::escribirFechaUtc (*publicado - 3600), catalogo);

            for (int i = 0; i < (int) lista.size(); ++i)
                ASSERT_TRUE (imagen (i).create().wasOk() && imagen (i).replaceWithText ("imagen " + juce::String (i)));
        }

        // Writes to archivo the catalog of de (or archivo's own) with one key set, and publishes it
        // in its signed document.
        static void cambiarCatalogo (const juce::File& archivo, const char* clave, const juce::var& valor, const juce::File& de = {})
        {
            auto json = juce::JSON::parse (de == juce::File() ? archivo : de);
            json.getDynamicObject()->setProperty (clave, valor);
            ASSERT_TRUE (archivo.replaceWithText (juce::JSON::toString (json)));
            escribirDocumentoFirmado (archivo);
        }

        juce::File imagen (int i) const { return sitio.carpeta.getChildFile ("img/" + juce::String (i) + ".png"); }

        // A start after the one before has ended: its check, and the pictures it fetches after it.
        const gestor::Controlador& arrancar()
        {
            controlador.reset();
            dueno.traidas = false;
            controlador = nuevo (direccion);
            controlador->comprobar();
            EXPECT_TRUE (dueno.atenderHasta ([this] { return ! controlador->ocupado() && (dueno.traidas || controlador->aviso().error); }));
            return *controlador;
        }

        ServidorPrueba servidor { sitio.carpeta };
        const std::vector<PluginPrueba> lista { { "Raz", "2.0", "", servidor.direccion ("img/0.png") },
                                                { "Eco", "1.0", "", servidor.direccion ("img/1.png") },
                                                { "Lis", "1.0", "", servidor.direccion ("img/2.png") } };
        juce::String direccion = servidor.direccion ("cat/catalogo.json");
        juce::File viejo = catalogo.getSiblingFile ("viejo.json");
        std::unique_ptr<gestor::Controlador> controlador;
    };
}

TEST_F (ControladorDeLaWeb, UnArranqueSinNovedadesSoloPreguntaSiCambioYUnCatalogoNuevoVuelveAPedirLasImagenes)
{
    servidor.comprimir (ServidorPrueba::Compresion::siSePide);

    // The first start: the signed document alone, compressed, and every picture.
    const auto* c = &arrancar();
    ASSERT_FALSE (c->botonesInactivos()) << c->aviso().texto;
    EXPECT_EQ (servidor.totalPeticiones(), 4);
    EXPECT_EQ (servidor.peticiones ("cat/catalogo.json") + servidor.peticiones ("cat/catalogo.json.firma"), 0);
    EXPECT_LT (servidor.bytesEnviados ("cat/catalogo.firmado.json"), catalogo.getSiblingFile ("catalogo.firmado.json").getSize() / 2);

    // A start with nothing new: one question, answered without a body; the pictures were asked for less than a day ago.
    const auto guardados = huella (gestor::carpetaCatalogosGuardados());
    const auto trafico = servidor.trafico();
    c = &arrancar();
    EXPECT_TRUE (c->aviso().texto.startsWith ("Checked at ")) << c->aviso().texto;
    EXPECT_FALSE (c->botonesInactivos());
    EXPECT_EQ (c->catalogo().plugins.size(), 3);
    EXPECT_EQ (servidor.totalPeticiones(), 5);
    EXPECT_LE (servidor.trafico() - trafico, 600) << "bytes of HTTP, both ways";
    EXPECT_EQ (huella (gestor::carpetaCatalogosGuardados()), guardados) << "nothing new is written";

    // A new publication, with picture 1 replaced at its address: every picture is asked about, and
    // only that one comes again.
    const auto bytes = [&] (int i) { return servidor.bytesEnviados ("img/" + juce::String (i) + ".png"); };
    const std::vector<juce::int64> antes { bytes (0), bytes (1), bytes (2) };
    ASSERT_TRUE (imagen (1).replaceWithText ("imagen 1, otra"));
    cambiarCatalogo (catalogo, "caduca", gestor::escribirFechaUtc (gestor::segundosAhora() + 40 * 86400));
    c = &arrancar();
    EXPECT_FALSE (c->botonesInactivos()) << c->aviso().texto;

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (servidor.peticiones ("img/" + juce::String (i) + ".png"), 2) << i;
        EXPECT_EQ (bytes (i) > antes[(size_t) i], i == 1) << i;
    }

    EXPECT_EQ (gestor::imagenGuardada (lista[1].imagen).loadFileAsString(), "imagen 1, otra");
}

TEST_F (ControladorDeLaWeb, UnBordeConLaPublicacionAnteriorDejaLaGuardadaConSusBotones)
{
    const auto* c = &arrancar();
    ASSERT_FALSE (c->botonesInactivos()) << c->aviso().texto;
    const auto publicado = c->catalogo().publicado;

    // An edge of the caches still gives the publication before: no alarm, and the kept one stands.
    servidor.averiar ("cat/catalogo.firmado.json", "como/cat/viejo.firmado.json");
    c = &arrancar();
    EXPECT_TRUE (c->aviso().texto.startsWith ("Checked at ")) << c->aviso().texto;
    EXPECT_FALSE (c->aviso().error);
    EXPECT_FALSE (c->botonesInactivos());
    EXPECT_TRUE (c->catalogo().firmado);
    EXPECT_EQ (c->catalogo().publicado, publicado);
    EXPECT_EQ (ajustes.getValue ("publicado " + direccion), publicado);

    // A kept one past its expiry is no longer the maker's word: the old one is refused as such.
    const auto caducado = catalogo.getSiblingFile ("caducado.json");
    cambiarCatalogo (caducado, "caduca", gestor::escribirFechaUtc (gestor::segundosAhora() - 60), catalogo);
    auto copia = gestor::copiaGuardada (gestor::Origen (direccion));
    ASSERT_TRUE (caducado.loadFileAsData (copia.bytes));
    copia.firma = firmar (clavesDePrueba(), caducado);
    ASSERT_TRUE (gestor::guardarCopia (gestor::Origen (direccion), copia).wasOk());

    c = &arrancar();
    EXPECT_EQ (c->aviso().texto, juce::String::fromUTF8 ("Catálogo antiguo: ") + juce::JSON::parse (viejo)["publicado"].toString()
                                     + juce::String::fromUTF8 (" (ya se aceptó uno del ") + publicado + ")");
    EXPECT_TRUE (c->aviso().error);
    EXPECT_TRUE (c->botonesInactivos());
}

TEST_F (ControladorDeLaWeb, UnaRedQuePideIniciarSesionLoDiceYNoCambiaNada)
{
    const auto portal = [this]
    {
        for (const auto* ruta : { "cat/catalogo.firmado.json", "cat/catalogo.json", "cat/catalogo.json.firma" })
            servidor.averiar (ruta, "estado/200");
    };

    // Without a kept catalog: the notice, and nothing kept.
    ingles = false;
    portal();
    const auto* c = &arrancar();
    EXPECT_EQ (c->aviso().texto, juce::String::fromUTF8 ("La red pide iniciar sesión (portal): abre el navegador"));
    EXPECT_TRUE (c->aviso().error);
    EXPECT_TRUE (c->catalogo().plugins.isEmpty());
    EXPECT_FALSE (gestor::carpetaCatalogosGuardados().exists());

    // With one: its cards stay, with nothing to press, and neither it nor the time it holds changes.
    for (const auto* ruta : { "cat/catalogo.firmado.json", "cat/catalogo.json", "cat/catalogo.json.firma" })
        servidor.averiar (ruta, {});

    c = &arrancar();
    ASSERT_FALSE (c->botonesInactivos()) << c->aviso().texto;
    const auto guardados = huella (gestor::carpetaCatalogosGuardados());
    const auto publicado = ajustes.getValue ("publicado " + direccion);

    portal();
    ingles = true;
    c = &arrancar();
    EXPECT_EQ (c->aviso().texto, "The network asks you to sign in (portal): open the browser");
    EXPECT_TRUE (c->aviso().error);
    EXPECT_EQ (c->catalogo().plugins.size(), 3);
    EXPECT_TRUE (c->botonesInactivos());
    EXPECT_EQ (huella (gestor::carpetaCatalogosGuardados()), guardados);
    EXPECT_EQ (ajustes.getValue ("publicado " + direccion), publicado);
}

// The maker changes keys twice and withdraws one that leaked; each user's manager, built with the
// first set, follows, whether it checked at every change or missed one.
class ControladorConClaves : public Controlador
{
protected:
    void SetUp() override
    {
        Controlador::SetUp();
        escribirCatalogo (catalogo, { { "Raz", "2.0" } });

        for (const auto* nombre : { "r1", "r2", "b", "c", "d" })
            ASSERT_TRUE (llave (nombre).getChildFile ("publica").existsAsFile() || nuevaClave (llave (nombre)).length() == 44);
    }

    juce::File llave (const char* nombre) const
    {
        return llaves.carpeta.getChildFile (nombre);
    }

    static juce::String publica (const juce::File& carpeta)
    {
        return carpeta.getChildFile ("publica").loadFileAsString().trim();
    }

    bool publicarConjunto (int n, const juce::File& firmante, const juce::File& diaria, const juce::Array<juce::File>& reservas)
    {
        return ::publicarConjunto (catalogo.getParentDirectory(), n, firmante, diaria, reservas);
    }

    // The catalog published at publicado, signed by the key diaria alone, announcing the set conjunto.
    void publicarCatalogo (const juce::File& diaria, int conjunto, juce::int64 publicado)
    {
        auto json = juce::JSON::parse (catalogo);
        json.getDynamicObject()->setProperty ("publicado", gestor::escribirFechaUtc (publicado));
        json.getDynamicObject()->setProperty ("caduca", gestor::escribirFechaUtc (publicado + 30 * 86400));
        ASSERT_TRUE (catalogo.replaceWithText (juce::JSON::toString (json)));

        juce::MemoryBlock secreta;
        ASSERT_TRUE (gestor::firma::leerClave (diaria.getChildFile ("secreta"), gestor::firma::bytesClaveSecreta, secreta));
        const auto bytes = bytesDe (catalogo);
        const auto firma = gestor::firma::firmar (bytes, secreta);
        const auto documento = gestor::escribirFirmado ({ bytes, firma, { { publica (diaria), firma } }, conjunto });
        ASSERT_TRUE (catalogo.getSiblingFile ("catalogo.firmado.json").replaceWithData (documento.getData(), documento.getSize()));
    }

    // A check by a manager built with the first set; what it said when it refused the catalog.
    juce::String comprobar()
    {
        auto c = std::make_unique<gestor::Controlador> (gestor::Origen (direccion), primero(), ajustes, dueno, dueno.entrega());
        dueno.controlador = c.get();
        c->comprobar();
        EXPECT_TRUE (dueno.atenderHastaElReposo (*c));
        return c->aviso().error ? c->aviso().texto : juce::String();
    }

    // The set the manager is built with: the tests' key, and the backup key r1.
    gestor::ConjuntoClaves primero() const
    {
        return gestor::conjuntoDeLaCompilacion (1, { publica (a), publica (llave ("r1")) }, { publica (llave ("r1")) });
    }

    gestor::ConjuntoClaves guardado() const
    {
        return gestor::conjuntoGuardado (primero());
    }

    CarpetaTemporal llaves;
    ServidorPrueba servidor { sitio.carpeta };
    juce::String direccion = servidor.direccion ("cat/catalogo.json");
    const juce::File a = clavesDePrueba();
};

TEST_F (ControladorConClaves, CadaGestorLlegaAlUltimoConjuntoYUnaClaveRetiradaYaNoFirma)
{
    const auto ahora = gestor::segundosAhora();
    const auto r1 = llave ("r1"), r2 = llave ("r2"), b = llave ("b"), c = llave ("c"), d = llave ("d");
    const auto suelo = [&] { return ajustes.getValue ("publicado " + direccion); };

    // Today's publication: the first key, no set announced.
    publicarCatalogo (a, 0, ahora - 5000);
    ASSERT_EQ (comprobar(), "");
    EXPECT_EQ (guardado().numero, 1);

    // The first key lost: the backup key signs the second set, of a new everyday key.
    ASSERT_TRUE (publicarConjunto (2, r1, b, { r1 }));
    publicarCatalogo (b, 2, ahora - 4000);
    ASSERT_EQ (comprobar(), "");
    EXPECT_EQ (guardado().numero, 2);
    EXPECT_FALSE (guardado().todas.contains (publica (a)));

    // A planned change, with a second backup key: walked from the set kept, one set at a time.
    ASSERT_TRUE (publicarConjunto (3, r1, c, { r1, r2 }));
    publicarCatalogo (c, 3, ahora - 3000);
    const auto antes = servidor.peticiones ("cat/claves-2.json");
    ASSERT_EQ (comprobar(), "");
    EXPECT_EQ (guardado().numero, 3);
    EXPECT_EQ (servidor.peticiones ("cat/claves-2.json"), antes) << "a set already held is not asked for again";

    // Another user, whose manager missed the first change, reaches the newest set at once.
    vaciarHogar();
    ajustes.clear();
    ASSERT_EQ (comprobar(), "");
    EXPECT_EQ (guardado(), (gestor::ConjuntoClaves { 3, { publica (c), publica (r1), publica (r2) }, { publica (r1), publica (r2) } }));

    // The everyday key leaks. With it, a thief dates a catalog ahead, which becomes the floor, and
    // cannot make a set of keys of their own: only a backup key signs one.
    const auto adelantado = ahora + gestor::margenFechaFutura - 3600;
    publicarCatalogo (c, 3, adelantado);
    ASSERT_EQ (comprobar(), "");
    EXPECT_EQ (suelo(), gestor::escribirFechaUtc (adelantado));

    ASSERT_TRUE (publicarConjunto (4, c, c, { r2 }));
    publicarCatalogo (c, 4, adelantado);
    EXPECT_EQ (comprobar(), juce::String::fromUTF8 ("Conjunto de claves no válido: ") + servidor.direccion ("cat/claves-4.json"));
    EXPECT_EQ (guardado().numero, 3);

    // The maker withdraws the leaked key with a backup key: the next catalog, published now, is
    // believed although the thief's floor is later, and the leaked key signs nothing more.
    ASSERT_TRUE (catalogo.getSiblingFile ("claves-4.json").deleteFile());
    ASSERT_TRUE (publicarConjunto (4, r2, d, { r1, r2 }));
    publicarCatalogo (d, 4, ahora - 1000);
    ASSERT_EQ (comprobar(), "");
    EXPECT_EQ (guardado().numero, 4);
    EXPECT_EQ (suelo(), gestor::escribirFechaUtc (ahora - 1000));

    publicarCatalogo (c, 4, ahora);
    EXPECT_EQ (comprobar(), "Catalog signed with a key this manager does not know: download the manager again from the maker's website");
    EXPECT_EQ (suelo(), gestor::escribirFechaUtc (ahora - 1000));
}
