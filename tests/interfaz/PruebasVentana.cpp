/*
 * Runs the manager's main window against catalogs, servers and folders made for each test, and
 * checks what it shows, installs and stores. A typical test writes a catalog and, where something
 * is to be installed, the archives beside it, opens the window, works its buttons or menu, waits
 * until it is idle, and then reads the notice, the cards and the bundles on disk. The window's
 * completions and notices arrive through the message loop, so tests must let it run before judging
 * a result. Settings, installed bundles, environment variables and the language flag `ingles`
 * outlive a window, so their set-up must come before the window that depends on them.
 */
#include "Pixeles.h"
#include "VentanaPrueba.h"
#include <Arbol.h>
#include <Bibliotecas.h>
#include <Catalogos.h>
#include <Entorno.h>
#include <Estilo.h>
#include <Fotos.h>
#include <Hogar.h>
#include <Paleta.h>
#include <Plazos.h>
#include <RedPropia.h>
#include <ServidorPrueba.h>
#include <Zips.h>
#include <base/Idioma.h>
#include <base/Programa.h>
#include <catalogo/CatalogoGuardado.h>
#include <catalogo/Versiones.h>
#include <disco/Disco.h>
#include <disco/Lugares.h>
#include <imagenes/Imagenes.h>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Opens its own PropertiesFile each time, so the answer comes from the file on disk and not
    // from what a window remembers. "(ninguno)" comes back when the file holds no language, which
    // tells "never stored" apart from any stored code.
    juce::String idiomaGuardado()
    {
        juce::PropertiesFile ajustes (gestor::archivoAjustes(), {});
        return ajustes.getValue ("idioma", "(ninguno)");
    }
}

// A catalog given as a local path is its own origin, and its folder is the base from which
// archives are taken. The notice ends with the file's name here, where a web catalog's ends with
// the host.
TEST_F (VentanaPrueba, SeAbreConSuTamanoYElCatalogoDado)
{
    auto v = abrirCon (plugins (3));

    EXPECT_EQ (ventana->getWidth(), 1100);
    EXPECT_EQ (ventana->getHeight(), 760);
    EXPECT_EQ (v.origen(), catalogo.getFullPathName());
    EXPECT_EQ (v.base(), catalogo.getParentDirectory().getFullPathName());
    EXPECT_EQ (v.tarjetas().size(), 3);
    EXPECT_TRUE (v.aviso().startsWith ("Checked at "));
    EXPECT_TRUE (v.aviso().endsWith (juce::String::fromUTF8 ("  ·  catalogo.json"))) << v.aviso();
    EXPECT_FALSE (v.avisoError());
}

// The base of a web catalog is its address up to the last slash, so cat/catalogo.json gives cat/
// and the archive of P0 is asked for as cat/P0-linux.zip. The request count shows that the install
// took the archive from the server, and took it once.
TEST_F (VentanaPrueba, UnCatalogoDeLaWebTraeLosArchivosDeSuCarpeta)
{
    ServidorPrueba servidor (sitio.carpeta);
    const auto lista = plugins (1);
    escribirCatalogo (catalogo, lista);
    escribirArchivos (catalogo.getParentDirectory(), lista);
    auto v = abrir (servidor.direccion ("cat/catalogo.json"));
    EXPECT_EQ (v.base(), servidor.direccion ("cat/"));

    v.boton (0).onClick();
    ASSERT_TRUE (v.esperarReposo());
    EXPECT_EQ (gestor::versionInstalada ("P0").texto(), "2.0") << v.aviso();
    EXPECT_EQ (servidor.peticiones ("cat/P0-linux.zip"), 1);
}

// Three pictures are served and the middle one gets no answer. The cards, the other two pictures,
// an install and the closing of the window must each go on without waiting for it.
TEST_F (VentanaPrueba, UnaImagenCalladaNoRetrasaNiLasTarjetasNiLasDemasImagenesNiLaInstalacionNiElCierre)
{
    ServidorPrueba servidor (sitio.carpeta);
    auto lista = plugins (3);

    // The picture addresses go into the list before the catalog is written from it, since the
    // window learns them from the catalog alone.
    for (int i = 0; i < 3; ++i)
    {
        const auto ruta = "img/" + juce::String (i) + ".png";
        ASSERT_TRUE (sitio.carpeta.getChildFile (ruta).create().wasOk());
        ASSERT_TRUE (fotos::guardar (sitio.carpeta.getChildFile (ruta), fotos::png (fotos::lisa (800, 400, juce::Colours::teal))));
        lista[(size_t) i].imagen = servidor.direccion (ruta);
    }

    servidor.averiar ("img/1.png", "mudo");
    escribirCatalogo (catalogo, lista);
    escribirArchivos (catalogo.getParentDirectory(), lista);

    // The check ends with the catalog; the silent picture is still awaited.
    auto v = abrir (servidor.direccion ("cat/catalogo.json"));
    ASSERT_EQ (v.tarjetas().size(), 3);
    EXPECT_TRUE (v.aviso().startsWith ("Checked at "));
    EXPECT_TRUE (v.aviso().endsWith (juce::String::fromUTF8 ("  ·  127.0.0.1"))) << v.aviso();

    // Paints the card into an image of its own and looks at one point inside the picture's area,
    // so the answer does not depend on what is on the screen.
    const auto tieneFoto = [&v] (int i) { return parecido (pintar (*v.tarjetas()[i]).getPixelAt (30, 60), juce::Colours::teal, 8); };
    ASSERT_TRUE (esperarConMensajes ([&] { return tieneFoto (0) && tieneFoto (2); }, (int) msEnSeguida));
    EXPECT_FALSE (tieneFoto (1));
    EXPECT_EQ (servidor.peticiones ("img/1.png"), 1);

    // An install starts and ends while the picture is still awaited.
    ASSERT_TRUE (v.boton (0).isEnabled());
    v.boton (0).onClick();
    ASSERT_TRUE (v.esperarReposo());
    EXPECT_EQ (gestor::versionInstalada ("P0").texto(), "2.0") << v.aviso();

    // The silent request is still pending when the window is destroyed, so a destructor that
    // waited for the answer would go past the limit. The counter is unsigned, so the subtraction
    // stays right even if it wraps between the two readings.
    const auto inicio = juce::Time::getMillisecondCounter();
    ventana.reset();
    EXPECT_LT (juce::Time::getMillisecondCounter() - inicio, msEnSeguida);
    EXPECT_FALSE (gestor::imagenGuardada (lista[1].imagen).exists());
}

// The origin keeps the relative text as it was given, while the base becomes an absolute folder.
TEST_F (VentanaPrueba, UnaRutaRelativaSeTomaDeLaCarpetaDeTrabajo)
{
    escribirCatalogo (catalogo, plugins (2));
    const auto antes = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (sitio.carpeta.setAsCurrentWorkingDirectory());
    auto v = abrir ("cat/catalogo.json");
    // The working directory belongs to the whole process, so it is put back as soon as the window
    // has opened. The base is read after that, and so must have been resolved while the test's
    // folder was still the current one.
    antes.setAsCurrentWorkingDirectory();

    EXPECT_EQ (v.origen(), "cat/catalogo.json");
    EXPECT_EQ (v.base(), catalogo.getParentDirectory().getFullPathName());
    EXPECT_EQ (v.tarjetas().size(), 2);
}

// The language button names the language it switches to, and its tooltip is written in that
// language, for a user who cannot read the present one. A stored code that is neither "en" nor
// "es", such as "de", gives Spanish texts.
TEST_F (VentanaPrueba, TextosDeLosBotonesEnLosDosIdiomas)
{
    struct Caso { const char* idioma; const char* comprobar; const char* todo; const char* boton; const char* ayuda; const char* gestor; };
    const std::vector<Caso> casos {
        { "en", "CHECK", "UPDATE ALL (1)", "ES", "Cambiar a español", "NEW MANAGER 1.2" },
        { "es", "COMPROBAR", "ACTUALIZAR TODO (1)", "EN", "Switch to English", "NUEVO GESTOR 1.2" },
        { "de", "COMPROBAR", "ACTUALIZAR TODO (1)", "EN", "Switch to English", "NUEVO GESTOR 1.2" },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.idioma);
        // The language has to be in the settings before the window is made, because the window
        // takes it from there when it starts.
        fijarIdioma (caso.idioma);
        auto v = abrirCon (plugins (3), "1.2", "Gestor-linux.zip");

        EXPECT_EQ (v.comprobar().getButtonText(), caso.comprobar);
        EXPECT_EQ (v.todo().getButtonText(), caso.todo);
        EXPECT_EQ (v.idioma().getButtonText(), caso.boton);
        EXPECT_EQ (v.idioma().getTooltip(), juce::String::fromUTF8 (caso.ayuda));
        EXPECT_EQ (v.gestor().getButtonText(), caso.gestor);
        EXPECT_TRUE (v.comprobar().isEnabled());
        EXPECT_TRUE (v.todo().isEnabled());
        EXPECT_TRUE (v.gestor().isVisible());
        EXPECT_TRUE (v.gestor().isEnabled());
        EXPECT_TRUE (v.idioma().isEnabled());
        ventana.reset();
    }
}

// Starts in Spanish from the unknown code "de" and clicks three times: to English, back to
// Spanish, and to English again. The odd number of clicks leaves English as the value that must be
// on disk once the window is gone.
TEST_F (VentanaPrueba, ElBotonDeIdiomaCambiaTodoYLoGuarda)
{
    fijarIdioma ("de");
    auto v = abrirCon (plugins (2));
    ASSERT_EQ (v.idioma().getButtonText(), "EN");

    // triggerClick only posts the click, so nothing has changed when it returns; the loop must run
    // until the button's text shows the switch. Calling onClick directly, as other tests do, acts
    // at once.
    v.idioma().triggerClick();
    ASSERT_TRUE (esperarConMensajes ([&] { return v.idioma().getButtonText() == "ES"; }));

    EXPECT_TRUE (ingles);
    EXPECT_EQ (v.comprobar().getButtonText(), "CHECK");
    EXPECT_EQ (v.boton (0).getButtonText(), "INSTALL 2.0");
    EXPECT_TRUE (v.aviso().startsWith ("Comprobado a las ")) << "a notice already shown keeps its language";

    v.idioma().triggerClick();
    ASSERT_TRUE (esperarConMensajes ([&] { return v.idioma().getButtonText() == "EN"; }));
    v.idioma().triggerClick();
    ASSERT_TRUE (esperarConMensajes ([&] { return v.idioma().getButtonText() == "ES"; }));
    ventana.reset();

    EXPECT_EQ (idiomaGuardado(), "en");
}

// A settings file that cannot be replaced (here a folder stands in its place, as another account's
// file would refuse it) leaves the language changed for this start, and the notice says it will not
// be kept and why.
TEST_F (VentanaPrueba, UnIdiomaQueNoSePuedeGuardarLoDice)
{
    auto v = abrirCon (plugins (2));
    ASSERT_TRUE (gestor::archivoAjustes().deleteFile());
    // create() also makes the missing parent folders, so the settings path itself becomes a folder
    // with something in it. Such a folder can be neither opened as a file nor replaced by renaming
    // one over it.
    ASSERT_TRUE (gestor::archivoAjustes().getChildFile ("algo").create().wasOk());

    v.idioma().triggerClick();

    ASSERT_TRUE (esperarConMensajes ([&] { return v.idioma().getButtonText() == "EN"; }));
    EXPECT_TRUE (v.aviso().startsWith (juce::String::fromUTF8 ("El idioma no se guardará: "))) << v.aviso();
    EXPECT_TRUE (v.aviso().contains (gestor::archivoAjustes().getFullPathName())) << v.aviso();
    EXPECT_TRUE (v.avisoError());
}

TEST_F (VentanaPrueba, SinAjustesElIdiomaSaleDelSistema)
{
    // The language of the system's messages, whatever the other categories say and whether or not
    // the system has the locale (of these only es_ES and fr_FR are made on the test machines).
    struct Caso { std::vector<std::pair<const char*, const char*>> variables; bool ingles; };
    // The order checked is LANGUAGE, LC_ALL, LC_MESSAGES, LANG, and the first one that is set and
    // not empty decides. For example, LANGUAGE "es:en" beats a French LANG and gives Spanish,
    // while "fr:es" gives English: the first entry is French, and the Spanish one after it is not
    // tried. An LC_ALL of C.UTF-8 likewise hides a Spanish LC_MESSAGES. Region and modifier do not
    // matter, so es_MX, es_AR and es_ES@euro all count as Spanish.
    const std::vector<Caso> casos {
        { { { "LANG", "es_ES.UTF-8" } }, false },
        { { { "LANG", "fr_FR.UTF-8" } }, true },
        { { { "LANG", "C" } }, true },
        { {}, true },
        { { { "LANG", "fr_FR.UTF-8" }, { "LC_ADDRESS", "es_ES.UTF-8" } }, true },
        { { { "LANG", "es_ES.UTF-8" }, { "LC_ADDRESS", "fr_FR.UTF-8" } }, false },
        { { { "LANG", "C" }, { "LC_MESSAGES", "es_ES.UTF-8" } }, false },
        { { { "LANG", "es_ES.UTF-8" }, { "LC_MESSAGES", "fr_FR.UTF-8" } }, true },
        { { { "LC_ALL", "es_MX.UTF-8" }, { "LC_MESSAGES", "fr_FR.UTF-8" }, { "LANG", "fr_FR.UTF-8" } }, false },
        { { { "LC_ALL", "C.UTF-8" }, { "LC_MESSAGES", "es_ES.UTF-8" } }, true },
        { { { "LANGUAGE", "es:en" }, { "LANG", "fr_FR.UTF-8" } }, false },
        { { { "LANGUAGE", "fr:es" }, { "LC_ALL", "es_ES.UTF-8" } }, true },
        { { { "LANGUAGE", "" }, { "LANG", "es_ES.UTF-8" } }, false },
        { { { "LANG", "es_AR.UTF-8" } }, false },
        { { { "LANG", "es_ES@euro" } }, false },
    };

    for (const auto& caso : casos)
    {
        juce::String nombre;

        for (const auto& [variable, valor] : caso.variables)
            nombre << variable << "=" << valor << " ";

        SCOPED_TRACE (nombre);
        // A settings file left by an earlier window could hold a language, which would win over
        // the environment and hide what is being tested.
        gestor::archivoAjustes().deleteFile();
        // The variables live only while the window opens, because the vector that owns them ends
        // with this lambda. The checks after it therefore see the choice the window made at its
        // start, and not a fresh look at the environment.
        auto v = [&]
        {
            std::vector<std::unique_ptr<VariableEntorno>> entorno;

            for (const auto& [variable, valor] : caso.variables)
                entorno.push_back (std::make_unique<VariableEntorno> (variable, valor));

            EXPECT_EQ (idiomaDelSistema(), caso.ingles ? "en" : "es");
            return abrirCon (plugins (1));
        }();

        EXPECT_EQ (ingles, caso.ingles);
        EXPECT_EQ (v.comprobar().getButtonText(), caso.ingles ? "CHECK" : "COMPROBAR");
        ventana.reset();
        EXPECT_EQ (idiomaGuardado(), "(ninguno)") << "the language is stored only when the user picks one";
    }

    // The language the user picked keeps winning.
    for (const auto* guardado : { "en", "es" })
    {
        SCOPED_TRACE (guardado);
        fijarIdioma (guardado);
        // Both variables ask for the language opposite to the stored one, so the right text can
        // come only from the settings.
        const VariableEntorno idioma ("LANGUAGE", juce::String (guardado) == "en" ? "es" : "en");
        const VariableEntorno lang ("LANG", juce::String (guardado) == "en" ? "es_ES.UTF-8" : "C");
        auto v = abrirCon (plugins (1));
        EXPECT_EQ (v.comprobar().getButtonText(), juce::String (guardado) == "en" ? "CHECK" : "COMPROBAR");
        ventana.reset();
    }
}

// The button needs both a newer version and an archive name. The cases place the running version
// at 1.1: 1.1.1 counts as newer, while 1.1.0 counts as equal because a missing last part reads as
// zero. The text is set even while the button is hidden, so it is compared in every case.
TEST_F (VentanaPrueba, ElBotonDelGestorSoloConUnGestorMasNuevo)
{
    struct Caso { const char* version; const char* archivo; bool visible; };
    const std::vector<Caso> casos {
        { "1.2", "Gestor.zip", true },
        { "1.1.1", "Gestor.zip", true },
        { "1.1.0", "Gestor.zip", false },
        { "1.1", "Gestor.zip", false },
        { "1.0.9", "Gestor.zip", false },
        { "1.2", "", false },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.version + juce::String (" ") + caso.archivo);
        auto v = abrirCon (plugins (1), caso.version, caso.archivo);
        EXPECT_EQ (v.gestor().isVisible(), caso.visible);
        EXPECT_EQ (v.gestor().getButtonText(), juce::String ("NEW MANAGER ") + caso.version);
        ventana.reset();
    }
}

// Checks again with catalogs of 3, 1 and 5 plugins in the same window. The first card must remain
// the same object throughout, which the pointer comparison shows, and cards no longer needed must
// leave the list instead of staying behind as hidden children.
TEST_F (VentanaPrueba, LasTarjetasCrecenMenguanYSeReutilizan)
{
    auto v = abrirCon (plugins (3));
    ASSERT_EQ (v.tarjetas().size(), 3);
    const auto primera = v.tarjetas()[0];
    EXPECT_EQ (v.todo().getButtonText(), "UPDATE ALL (1)");
    EXPECT_TRUE (v.todo().isEnabled());

    escribirCatalogo (catalogo, { { "Solo", "1.0", "1.0", {} } });
    comprobarDeNuevo (v);
    ASSERT_EQ (v.tarjetas().size(), 1);
    EXPECT_EQ (v.tarjetas()[0], primera);
    EXPECT_EQ (v.lista().getNumChildComponents(), 1);
    EXPECT_TRUE (v.todo().getButtonText().startsWith ("UPDATE ALL (")) << v.todo().getButtonText();
    EXPECT_FALSE (v.todo().isEnabled());
    EXPECT_EQ (botonDe (*primera).getButtonText(), "INSTALLED");

    // The fields are name, catalog version, installed version and picture. Three of these are
    // outdated: A (1.0 below 2.0), B ("?" below anything) and E, since 1.9 is below 1.10 when the
    // parts are compared as numbers and not as text. C is newer than the catalog and D is not
    // installed, so neither is counted.
    escribirCatalogo (catalogo, { { "A", "2.0", "1.0", {} }, { "B", "2.0", "?", {} }, { "C", "2.0", "3.0", {} },
                                  { "D", "2.0", "", {} }, { "E", "1.10", "1.9", {} } });
    comprobarDeNuevo (v);
    ASSERT_EQ (v.tarjetas().size(), 5);
    EXPECT_EQ (v.tarjetas()[0], primera);
    EXPECT_EQ (v.lista().getNumChildComponents(), 5);

    // The order of the child components must follow the order of the cards even after some are
    // reused and others added, so each card's index in the list has to equal its place in the
    // array.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (v.lista().getIndexOfChildComponent (v.tarjetas()[i]), i);

    // "?" reads as older than any version; a newer installed version is not outdated.
    EXPECT_EQ (v.todo().getButtonText(), "UPDATE ALL (3)");
    EXPECT_EQ (v.catalogo().plugins[1].instalada.texto(), "?");
}

TEST_F (VentanaPrueba, ActualizarTodoSoloConPluginsDesactualizados)
{
    // An older copy of B that only the system has is the system's to update.
    ponerBundle (gestor::carpetasVst3DelSistema()[0], "B", "0.5");
    auto v = abrirCon ({ { "A", "1.0", "1.0", {} }, { "B", "1.0", "", {} } });
    EXPECT_EQ (v.todo().getButtonText(), "UPDATE ALL (0)");
    // Calling the handler directly gets past the button's disabled state, so this tests that the
    // handler itself refuses to start a job with nothing to update.
    v.todo().onClick();
    EXPECT_FALSE (v.ocupada()) << "nothing is outdated, so nothing starts";

    escribirCatalogo (catalogo, { { "A", "2.0", "1.0", {} } });
    comprobarDeNuevo (v);
    v.todo().onClick();
    // Either sign is enough. The job's thread may already have ended by this line, but no message
    // has been handled since the click, so the buttons still show the job as running. No archive
    // lies beside this catalog, so the test asks only that a job starts and comes back to rest,
    // not that it installs.
    EXPECT_TRUE (v.ocupada() || ! v.comprobar().isEnabled()) << "an installation starts";
    EXPECT_EQ (v.todo().getButtonText(), "CANCEL") << "the button stops what it started";
    EXPECT_TRUE (v.todo().isEnabled());
    EXPECT_TRUE (v.esperarReposo());
    EXPECT_TRUE (v.todo().getButtonText().startsWith ("UPDATE ALL (")) << v.todo().getButtonText();
}

// Looks at the buttons during two slow checks. In the first there are no cards yet; in the second
// there are cards, an outdated plugin and a newer manager, so each button that waits has a reason
// of its own to be enabled once the check is over. The language button stays usable throughout.
TEST_F (VentanaPrueba, MientrasTrabajaLosBotonesEsperan)
{
    ServidorPrueba servidor (sitio.carpeta);
    escribirCatalogo (catalogo, plugins (3), "1.2", "Gestor.zip");
    // Made directly so that the test can look at the window while its first check is still
    // running. The address makes the server send the catalog slowly, a kilobyte every 300 ms.
    ventana = std::make_unique<Ventana> (servidor.direccion ("_/lento/300/cat/catalogo.json"));
    AccesoVentana v (*ventana);

    ASSERT_TRUE (v.ocupada());
    EXPECT_FALSE (v.comprobar().isEnabled());
    EXPECT_TRUE (v.idioma().isEnabled());
    ASSERT_TRUE (v.esperarReposo());

    // Written again, the catalog is sent whole, and slowly, rather than found unchanged.
    escribirCatalogo (catalogo, plugins (3), "1.2", "Gestor.zip");
    v.comprobar().triggerClick();
    ASSERT_TRUE (esperarConMensajes ([&] { return v.ocupada(); }));
    EXPECT_FALSE (v.comprobar().isEnabled());
    EXPECT_FALSE (v.todo().isEnabled());
    EXPECT_FALSE (v.gestor().isEnabled());
    EXPECT_TRUE (v.idioma().isEnabled());

    for (auto* t : v.tarjetas())
        EXPECT_FALSE (botonDe (*t).isEnabled());

    ASSERT_TRUE (v.esperarReposo());
    EXPECT_TRUE (v.todo().isEnabled());
    EXPECT_TRUE (v.gestor().isEnabled());
    EXPECT_TRUE (v.boton (0).isEnabled());
}

// Installs P0 from its card in both languages, with and without a system copy. With a system copy
// the button and the notice say that the install is for this user alone, and the system's folder
// must come out of it unchanged.
TEST_F (VentanaPrueba, UnaTarjetaInstalaSuPluginYAvisa)
{
    // delSistema: the version of a copy of P0 in /usr/local/lib/vst3, which is only read.
    struct Caso { const char* idioma; const char* aviso; const char* boton; const char* delSistema = nullptr; };
    const std::vector<Caso> casos {
        { "en", "Installed. If your DAW was open, rescan your plugins.", "INSTALL 2.0" },
        { "es", "Instalado. Si tu DAW estaba abierto, vuelve a escanear los plugins.", "INSTALAR 2.0" },
        { "en", "P0 2.0 installed for you: your copy is used before the system's (1.0.0). If your DAW was open, rescan your plugins.",
          "INSTALL FOR ME 2.0", "1.0.0" },
        { "es", "P0 2.0 instalado para ti: tu copia se usa antes que la del sistema (1.0.0). Si tu DAW estaba abierto, vuelve a escanear los plugins.",
          "INSTALAR PARA MÍ 2.0", "1.0.0" },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (juce::String (caso.idioma) + " " + caso.boton);
        // Each case installs P0, so the home folder is emptied first; otherwise the next case
        // would find 2.0 already there and offer nothing to install.
        vaciarHogar();
        fijarIdioma (caso.idioma);
        const auto sistema = gestor::carpetasVst3DelSistema()[1];

        if (caso.delSistema != nullptr)
            ponerBundle (sistema, "P0", caso.delSistema);

        // Taken after the system copy is put in place and before the window opens, so that the
        // later comparison covers all that the window and the install do.
        const auto huellaSistema = huella (sistema);
        const auto lista = plugins (3);
        escribirArchivos (catalogo.getParentDirectory(), lista);
        auto v = abrirCon (lista);
        EXPECT_EQ (v.boton (0).getButtonText(), juce::String::fromUTF8 (caso.boton));

        v.boton (0).onClick();
        ASSERT_TRUE (v.esperarReposo());

        EXPECT_EQ (gestor::versionInstalada ("P0").texto(), "2.0");
        EXPECT_EQ (v.catalogo().plugins[0].instalada.texto(), "2.0");
        EXPECT_EQ (v.boton (0).getButtonText(),
                   juce::String (caso.idioma) == "en" ? "INSTALLED" : "INSTALADO");
        EXPECT_EQ (v.aviso(), juce::String::fromUTF8 (caso.aviso));
        EXPECT_FALSE (v.avisoError());
        EXPECT_EQ (huella (sistema), huellaSistema);
        ventana.reset();
    }
}

// The menu of a card installs as its button does, and again when up to date; shows the VST3 folder
// through the desktop's launcher; and shows the catalog version's notes in full.
TEST_F (VentanaPrueba, ElMenuDeUnaTarjetaReinstalaMuestraLaCarpetaYLasNotas)
{
    const auto lista = plugins (3);
    escribirArchivos (catalogo.getParentDirectory(), lista);
    auto v = abrirCon (lista);

    // An extra file inside an up-to-date bundle serves as a mark. Version 2.0 is installed before
    // and after, so the version alone could not show that anything happened; the mark vanishes
    // only if the whole bundle is replaced and not merged with the new one.
    const auto anadido = gestor::carpetaVst3().getChildFile ("P2.vst3/anadido");
    ASSERT_TRUE (anadido.replaceWithText ("x"));
    v.elegir (2, Eleccion::instalar);
    ASSERT_TRUE (v.esperarReposo());
    EXPECT_FALSE (anadido.exists()) << "the bundle was put in place again";
    EXPECT_EQ (gestor::versionInstalada ("P2").texto(), "2.0");
    EXPECT_EQ (v.aviso(), "Installed. If your DAW was open, rescan your plugins.");

    const auto lanzador = sitio.carpeta.getChildFile ("bin/xdg-open");
    const auto informe = sitio.carpeta.getChildFile ("abierta");
    ASSERT_TRUE (lanzador.getParentDirectory().createDirectory().wasOk());
    // Stands in for the desktop's launcher and writes its first argument to a file. The line
    // ending is given because JUCE would otherwise write CR LF, and the system would then look for
    // an interpreter whose name ends in a carriage return.
    ASSERT_TRUE (lanzador.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > '" + informe.getFullPathName() + "'\n", false, false, "\n"));
    ASSERT_TRUE (lanzador.setExecutePermission (true));
    {
        // With PATH reduced to this one folder, the search can find only the script above. The
        // script still runs, since its shell is named by full path and printf is built into that
        // shell. The block ends right after the choice, so the rest of the test has its usual
        // PATH.
        VariableEntorno path ("PATH", lanzador.getParentDirectory().getFullPathName().toRawUTF8());
        v.elegir (1, Eleccion::mostrarCarpeta);
    }
    ASSERT_TRUE (esperarConMensajes ([&] { return informe.existsAsFile(); }));
    EXPECT_EQ (informe.loadFileAsString(), gestor::carpetaVst3().getFullPathName());

    v.elegir (0, Eleccion::verNotas);
    juce::AlertWindow* notas = nullptr;
    // The notes open as a modal window from the message loop, so the test polls the topmost modal
    // component until it is an alert. dynamic_cast gives null both when there is none and when it
    // is something else.
    ASSERT_TRUE (esperarConMensajes ([&]
    {
        notas = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        return notas != nullptr;
    }));
    EXPECT_EQ (notas->getName(), "P0 2.0");
    notas->exitModalState (0);
    // Leaving the modal state only marks the window as finished; its callback and its clean-up
    // come with later messages, which need a turn of the loop before the test ends.
    dejarPasarConMensajes (50);
}

// After an update the card's menu goes back to the version it replaced, and uninstalls what the
// program installed; where the Trash is on another disk the window asks first.
TEST_F (VentanaPrueba, ElMenuDeUnaTarjetaVuelveAtrasDesinstalaYPreguntaPorLaPapelera)
{
    const auto lista = plugins (3);
    escribirArchivos (catalogo.getParentDirectory(), lista);
    auto v = abrirCon (lista);
    // Joins the texts of a card's options in menu order, so one comparison checks which options
    // there are, their wording and their order. It reads what the card shows at the time of the
    // call and has to be called again after each job.
    const auto menu = [&] (int i)
    {
        juce::StringArray textos;

        for (const auto& o : opcionesDe (v.tarjetas()[i]->mostrado(), false))
            textos.add (o.texto);

        return textos.joinIntoString (" | ");
    };

    EXPECT_EQ (menu (1), "Update to 2.0 | Show in file manager | Release notes of 2.0") << "a bundle put there by hand is not the program's";
    // Installing over the hand-made 1.0 is what adds "Go back to 1.0" and "Uninstall" to the menu,
    // since there is now a replaced version to return to and a bundle that the program itself
    // installed. The steps below depend on this one.
    v.elegir (1, Eleccion::instalar);
    ASSERT_TRUE (v.esperarReposo());
    EXPECT_EQ (menu (1), "Reinstall 2.0 | Go back to 1.0 | Uninstall | Show in file manager | Release notes of 2.0");

    v.elegir (1, Eleccion::volver);
    ASSERT_TRUE (v.esperarReposo());
    EXPECT_EQ (v.aviso(), "P1 is back at 1.0.");
    EXPECT_EQ (gestor::versionInstalada ("P1").texto(), "1.0");
    EXPECT_EQ (v.boton (1).getButtonText(), "UPDATE TO 2.0");

    v.elegir (1, Eleccion::desinstalar);
    ASSERT_TRUE (v.esperarReposo());
    EXPECT_EQ (v.aviso(), "P1 uninstalled: it is in the Trash.");
    EXPECT_FALSE (gestor::versionInstalada ("P1").hay());
    EXPECT_TRUE (gestor::carpetaPapelera().getChildFile ("files/P1.vst3").isDirectory());
    EXPECT_EQ (v.boton (1).getButtonText(), "INSTALL 2.0");

    // Two paths are on the same disk when their st_dev values match. The question about the Trash
    // appears only across disks, so where /dev/shm cannot be read or shares the home folder's
    // disk, the rest is skipped, with the checks above already made.
    struct stat enMemoria {}, enCasa {};

    if (::stat ("/dev/shm", &enMemoria) != 0 || ::stat (gestor::carpetaVst3().getFullPathName().toRawUTF8(), &enCasa) != 0
        || enMemoria.st_dev == enCasa.st_dev)
        GTEST_SKIP() << "skipped the Trash on another disk: /dev/shm is no other disk than the home folder here";

    const auto lejos = juce::File ("/dev/shm").getNonexistentChildFile ("quorvel-datos", "");
    ASSERT_TRUE (lejos.createDirectory().wasOk());
    // The Trash lives under XDG_DATA_HOME, so pointing that at /dev/shm puts it on another disk
    // while the VST3 folder stays at home. P0 is installed only after the change, so that the
    // program's own data about it is found in the new place when it is uninstalled.
    const VariableEntorno datos ("XDG_DATA_HOME", lejos.getFullPathName().toRawUTF8());

    v.elegir (0, Eleccion::instalar);
    ASSERT_TRUE (v.esperarReposo());
    v.elegir (0, Eleccion::desinstalar);
    // The uninstall job ends without deleting anything, and the window asks afterwards. The answer
    // starts further work, which is why the test has to wait for rest once more after it.
    ASSERT_TRUE (v.esperarReposo());

    juce::AlertWindow* pregunta = nullptr;
    ASSERT_TRUE (esperarConMensajes ([&]
    {
        pregunta = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        return pregunta != nullptr;
    }));
    EXPECT_EQ (v.aviso(), "The Trash is on another disk than the VST3 folder: delete P0 for good?");
    EXPECT_EQ (gestor::versionInstalada ("P0").texto(), "2.0") << "nothing is deleted before the answer";

    pregunta->exitModalState (1);   // "Delete for good"
    ASSERT_TRUE (esperarConMensajes ([&] { return v.aviso() == "P0 uninstalled: deleted for good."; })) << v.aviso();
    ASSERT_TRUE (v.esperarReposo());
    EXPECT_FALSE (gestor::versionInstalada ("P0").hay());
    lejos.deleteRecursively();
}

// P0 and P3 are not installed and P2 and P5 are current, so of the six only P1 and P4 are updated.
// The notice speaks in the plural and comes once for the whole job.
TEST_F (VentanaPrueba, ActualizarTodoInstalaCadaDesactualizadoEnUnTrabajo)
{
    fijarIdioma ("es");
    auto lista = plugins (6);   // P1 and P4 are outdated
    escribirArchivos (catalogo.getParentDirectory(), lista);
    auto v = abrirCon (lista);
    ASSERT_EQ (v.todo().getButtonText(), "ACTUALIZAR TODO (2)");

    v.todo().onClick();
    ASSERT_TRUE (v.esperarReposo());

    EXPECT_EQ (v.aviso(), juce::String::fromUTF8 ("Instalados. Si tu DAW estaba abierto, vuelve a escanear los plugins."));
    EXPECT_EQ (v.todo().getButtonText(), "ACTUALIZAR TODO (0)");
    EXPECT_FALSE (v.todo().isEnabled());
    EXPECT_EQ (gestor::versionInstalada ("P1").texto(), "2.0");
    EXPECT_EQ (gestor::versionInstalada ("P4").texto(), "2.0");
    EXPECT_EQ (gestor::versionInstalada ("P0").texto(), "") << "only outdated plugins";
}

// One of four outdated plugins needs a newer C library than this system has. The other three must
// still be installed, the notice must count them and name the fourth with its reason, and the old
// bundle of the fourth must stay exactly as it was.
TEST_F (VentanaPrueba, ActualizarTodoInstalaLosQueCarganYNombraElQueNo)
{
    auto entradas = zips::bundle ("P2", "2.0");
    // Swaps the bundle's first entry for a library built to ask for GLIBC_2.38. If cc is not there
    // to build it the content is empty, and the assertion below stops the test before it can fail
    // for a misleading reason.
    entradas[0].contenido = bibliotecas::pidiendo (true);
    ASSERT_GT (entradas[0].contenido.getSize(), 0u) << "cc builds the fixture";
    const auto noCarga = zips::crear (entradas);

    struct Caso { const char* idioma; const char* aviso; const char* boton; const char* tarjeta; };
    const std::vector<Caso> casos {
        { "es", "3 instalados; P2 2.0 necesita un Linux más nuevo que este (GLIBC_2.38)", "ACTUALIZAR TODO (1)", "ACTUALIZAR A 2.0" },
        { "en", "3 installed; P2 2.0 needs a newer Linux than this one (GLIBC_2.38)", "UPDATE ALL (1)", "UPDATE TO 2.0" },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.idioma);
        vaciarHogar();
        fijarIdioma (caso.idioma);
        std::vector<PluginPrueba> lista;

        for (int i = 0; i < 4; ++i)
            lista.push_back ({ "P" + juce::String (i), "2.0", "1.0" });

        // The catalog has to carry the sum and size of the altered archive. With those of the
        // ordinary one, the download would be turned down for not matching and the check on the
        // library would never be reached.
        lista[2].sha256 = sumaDe (noCarga);
        lista[2].bytes = (juce::int64) noCarga.getSize();
        escribirArchivos (catalogo.getParentDirectory(), lista);
        // Must come after escribirArchivos, which writes an archive for each plugin in the list;
        // this one then takes the place of P2's.
        ASSERT_TRUE (zips::guardar (catalogo.getParentDirectory().getChildFile ("P2-linux.zip"), noCarga));
        auto v = abrirCon (lista);
        const auto antes = huella (gestor::carpetaVst3().getChildFile ("P2.vst3"));

        v.todo().onClick();
        ASSERT_TRUE (v.esperarReposo());

        EXPECT_EQ (v.aviso(), juce::String::fromUTF8 (caso.aviso));
        EXPECT_TRUE (v.avisoError());

        for (const auto* instalado : { "P0", "P1", "P3" })
            EXPECT_EQ (gestor::versionInstalada (instalado).texto(), "2.0") << instalado;

        EXPECT_EQ (huella (gestor::carpetaVst3().getChildFile ("P2.vst3")), antes);
        // Four were outdated and three were installed, so one is left. The button stays enabled,
        // and P2's card still offers the update, so the user can try again.
        EXPECT_EQ (v.todo().getButtonText(), caso.boton);
        EXPECT_TRUE (v.todo().isEnabled());
        EXPECT_EQ (v.boton (2).getButtonText(), caso.tarjeta);
        ventana.reset();
    }
}

// The notice names the file that could not be read, in Spanish even though the window is in
// English, because failure texts are not translated. The card's button is enabled again, so the
// install can be retried.
TEST_F (VentanaPrueba, UnaInstalacionFallidaDaElAvisoDeError)
{
    auto v = abrirCon (plugins (1));   // no archive beside the catalog

    v.boton (0).onClick();
    ASSERT_TRUE (v.esperarReposo());

    EXPECT_EQ (v.aviso(), "No se puede leer " + catalogo.getParentDirectory().getChildFile ("P0-linux.zip").getFullPathName());
    EXPECT_TRUE (v.avisoError());
    EXPECT_EQ (v.boton (0).isEnabled(), true);
}

// The two triggerClick calls are only posted, while onClick runs at once, so the direct call
// starts the check. When the posted clicks arrive the check is under way and they must do nothing.
// The count goes from 1, the check on opening, to 2.
TEST_F (VentanaPrueba, DosPulsacionesSeguidasHacenUnaComprobacion)
{
    ServidorPrueba servidor (sitio.carpeta);
    escribirCatalogo (catalogo, plugins (2));
    auto v = abrir (servidor.direccion ("_/lento/50/cat/catalogo.json"));
    ASSERT_EQ (servidor.peticiones ("_/lento/50/cat/catalogo.json"), 1);

    v.comprobar().triggerClick();
    v.comprobar().triggerClick();
    v.comprobar().onClick();
    ASSERT_TRUE (v.esperarReposo());
    dejarPasarConMensajes();

    EXPECT_EQ (servidor.peticiones ("_/lento/50/cat/catalogo.json"), 2);
}

TEST_F (VentanaPrueba, AlAcabarCadaTrabajoQuedaEnReposo)
{
    // The check's completion is posted while its thread still runs, and the loop takes it as soon as
    // it arrives: whenever the window sees it before the thread has ended, the buttons must still
    // end up idle.
    auto v = abrirCon (plugins (2));

    // The outcome depends on which of thread and loop gets there first, so one pass would prove
    // little; fifty give both orders a chance to occur.
    for (int i = 0; i < 50; ++i)
    {
        // Overwrites the notice of the check before. Without the mark, the wait for "Checked at "
        // would be met at once by the old text, before the new check had done anything.
        ventana->aviso ("marca", false);
        ASSERT_TRUE (esperarConMensajes ([&] { return v.aviso() == "marca"; }));
        v.comprobar().onClick();
        ASSERT_TRUE (esperarConMensajes ([&] { return v.aviso().startsWith ("Checked at "); }));
        ASSERT_TRUE (esperarConMensajes ([&] { return ! v.ocupada(); }));
        // Gives late messages time to arrive, so that the state judged is the one that lasts and
        // not a passing one between the end of the thread and its last notice.
        dejarPasarConMensajes (20);
        ASSERT_TRUE (v.comprobar().isEnabled()) << "check " << i;
        ASSERT_TRUE (v.todo().isEnabled()) << "check " << i;
    }
}

TEST_F (VentanaPrueba, UnTrabajoQueAvisaAntesDeAcabarTambienTerminaEnReposo)
{
    // A catalog of several kilobytes, which the server sends a kilobyte every 150 ms.
    ServidorPrueba servidor (sitio.carpeta);
    escribirCatalogo (catalogo, plugins (12));
    // At a kilobyte every 150 ms, more than 4 KB keeps the thread waiting for some 600 ms, long
    // enough for the loop to handle the first notice while the job is still running.
    ASSERT_GT (catalogo.getSize(), 4 * 1024);
    auto v = abrir (servidor.direccion ("_/lento/150/cat/catalogo.json"));

    // The check's first notice reaches the window while its thread still waits for the catalog,
    // written again so that it is sent whole rather than found unchanged.
    escribirCatalogo (catalogo, plugins (12));
    v.comprobar().triggerClick();
    ASSERT_TRUE (esperarConMensajes ([&] { return v.aviso() == juce::String::fromUTF8 ("Checking versions…"); })) << v.aviso();
    EXPECT_TRUE (v.ocupada());
    EXPECT_FALSE (v.comprobar().isEnabled());

    ASSERT_TRUE (esperarConMensajes ([&] { return ! v.ocupada(); }));
    dejarPasarConMensajes (50);
    EXPECT_TRUE (v.comprobar().isEnabled());
    EXPECT_TRUE (v.todo().isEnabled());
}

// A failed check, whatever the reason, changes the notice and leaves the three cards in place.
// Only a catalog that is accepted may replace them, even when it is empty.
TEST_F (VentanaPrueba, UnCatalogoIlegibleAvisaYConservaLasTarjetas)
{
    ServidorPrueba servidor (sitio.carpeta);
    escribirCatalogo (catalogo, plugins (3));
    const auto direccion = servidor.direccion ("cat/catalogo.json");
    auto v = abrir (direccion);
    ASSERT_EQ (v.tarjetas().size(), 3);
    const auto ilegible = juce::String::fromUTF8 ("Catálogo ilegible: ") + direccion;

    // What opens no object or list where the catalog was asked for is taken as the page a network
    // puts in place of every answer.
    const auto portal = "The network asks you to sign in (portal): open the browser";
    struct Caso { juce::String texto, aviso; };
    // What decides is how the text begins. Markup is taken for a network's sign-in page, and so is
    // a quoted string, although that is valid JSON. The empty text and the run of 100000 open
    // brackets count as unreadable catalogs instead; the brackets also make sure that very deep
    // nesting ends in a refusal and not in an exhausted stack.
    const std::vector<Caso> casos {
        { "<html><body>Error 500</body></html>", portal },
        { {}, ilegible },
        { "\"solo un texto\"", portal },
        { juce::String::repeatedString ("[", 100000), ilegible },
    };

    for (const auto& caso : casos)
    {
        catalogo.replaceWithText (caso.texto);
        comprobarDeNuevo (v);
        EXPECT_EQ (v.aviso(), caso.aviso);
        EXPECT_TRUE (v.avisoError());
        EXPECT_EQ (v.tarjetas().size(), 3);
    }

    catalogo.deleteFile();
    comprobarDeNuevo (v);
    EXPECT_EQ (v.aviso(), "HTTP 404: " + direccion);
    EXPECT_EQ (v.tarjetas().size(), 3);

    // A well-formed catalog with no plugins is accepted, unlike the empty file among the cases
    // above, so here the cards do go away.
    escribirCatalogo (catalogo, {});
    comprobarDeNuevo (v);
    EXPECT_TRUE (v.aviso().startsWith ("Checked at "));
    EXPECT_FALSE (v.avisoError());
    EXPECT_EQ (v.tarjetas().size(), 0);
}

TEST_F (VentanaPrueba, AlEmpezarMuestraElUltimoCatalogoAceptadoYNoDejaInstalarHastaAceptarOtro)
{
    // Optional so that the test can take the server down and later start another on the same port.
    // The port is part of the origin, and the kept catalog is found again only under the same
    // address.
    std::optional<ServidorPrueba> servidor (std::in_place, sitio.carpeta);
    const auto puerto = servidor->puerto();
    const auto direccion = servidor->direccion ("cat/catalogo.json");
    escribirCatalogo (catalogo, plugins (3));
    // The first start, with the server working, is what leaves an accepted catalog on disk for the
    // starts below.
    ASSERT_EQ (abrir (direccion).tarjetas().size(), 3);
    ventana.reset();

    // What is installed changes between two starts: the kept cards show it as it is now.
    ASSERT_TRUE (gestor::borrarArbol (gestor::carpetaVst3().getChildFile ("P2.vst3")).wasOk());

    // Checks that the cards show the given texts and that nothing on them, nor the button for
    // updating all, can be pressed. The size is asserted first because the loop indexes the cards
    // by the number of texts.
    const auto comprobarInactiva = [] (AccesoVentana& v, const juce::StringArray& textos)
    {
        ASSERT_EQ (v.tarjetas().size(), textos.size());

        for (int i = 0; i < textos.size(); ++i)
        {
            EXPECT_EQ (v.boton (i).getButtonText(), textos[i]);
            EXPECT_FALSE (v.boton (i).isEnabled());
        }

        EXPECT_FALSE (v.todo().isEnabled());
    };
    const juce::StringArray guardadas { "INSTALL 2.0", "UPDATE TO 2.0", "INSTALL 2.0" };

    // A catalog server that never answers: the cards are there at once, with nothing to press.
    servidor->averiar ("cat/catalogo.json", "mudo");
    // Made directly because its check stays pending for as long as the window lives. The cards
    // seen here can therefore come only from the kept catalog.
    ventana = std::make_unique<Ventana> (direccion);
    AccesoVentana callada (*ventana);
    ASSERT_TRUE (esperarConMensajes ([&] { return callada.tarjetas().size() == guardadas.size(); }, (int) msEnSeguida));
    comprobarInactiva (callada, guardadas);
    ASSERT_TRUE (esperarConMensajes ([&] { return callada.aviso() == juce::String::fromUTF8 ("Checking versions…"); }));
    // Checked a second time now that the check has announced itself: its first notice must not
    // enable the buttons, as only an accepted catalog does.
    comprobarInactiva (callada, guardadas);
    const auto inicio = juce::Time::getMillisecondCounter();
    ventana.reset();
    EXPECT_LT (juce::Time::getMillisecondCounter() - inicio, msEnSeguida);

    // No server at all: the cards stay with the notice, and no install starts, even when asked.
    servidor.reset();
    const auto rechazada = juce::String::fromUTF8 ("Conexión rechazada: 127.0.0.1:") + juce::String (puerto);
    auto fuera = abrir (direccion);
    EXPECT_EQ (fuera.aviso(), rechazada);
    EXPECT_TRUE (fuera.avisoError());
    comprobarInactiva (fuera, guardadas);
    // The handlers are called directly to get past the disabled buttons, so it is the handlers
    // themselves that must refuse to install from a catalog this start has not accepted.
    fuera.boton (0).onClick();
    fuera.todo().onClick();
    EXPECT_FALSE (fuera.ocupada());
    EXPECT_EQ (gestor::versionInstalada ("P0").texto(), "");

    // Once this start's check accepts a catalog, its buttons work.
    servidor.emplace (sitio.carpeta, puerto);
    comprobarDeNuevo (fuera);
    EXPECT_TRUE (fuera.aviso().startsWith ("Checked at "));
    EXPECT_TRUE (fuera.boton (0).isEnabled());
    EXPECT_TRUE (fuera.todo().isEnabled());

    // Another origin never shows these cards, and a kept file that is damaged shows nothing.
    EXPECT_EQ (abrir (sitio.carpeta.getChildFile ("otro/catalogo.json").getFullPathName()).tarjetas().size(), 0);
    servidor.reset();
    const auto guardado = gestor::catalogoGuardado (gestor::Origen (direccion));
    // Cutting the last ten characters leaves JSON that does not close. The server is down at this
    // point, so no cards can come from anywhere else, and the notice must be the one for the
    // refused connection and not one about the damaged file.
    ASSERT_TRUE (guardado.replaceWithText (guardado.loadFileAsString().dropLastCharacters (10)));
    auto danado = abrir (direccion);
    EXPECT_EQ (danado.tarjetas().size(), 0);
    EXPECT_EQ (danado.aviso(), rechazada);
}

// Tells two failures apart. When no route leads to the host, the window asks whether the user is
// online; when a host answers but refuses the connection, that question would mislead, so the host
// and port are named instead.
TEST_F (VentanaPrueba, SoloUnaRedQueNoRespondeHacePreguntarPorLaConexion)
{
    // Outside a network of its own the test only hands itself over to be run again in one, and the
    // checks below are left to that run. On an ordinary network the first address could fail in
    // some other way or only after a long wait.
    if (! enRedPropia())
        return repetirEnRedPropia();

    // The test's network is the loopback alone: no route leads to this address.
    auto v = abrir ("http://192.0.2.1/descargas/catalogo.json");
    EXPECT_EQ (v.aviso(), juce::String::fromUTF8 ("Could not read the catalog. Are you online?"));
    EXPECT_TRUE (v.avisoError());

    PuertoCerrado cerrado;
    auto w = abrir (cerrado.direccion ("catalogo.json"));
    EXPECT_EQ (w.aviso(), juce::String::fromUTF8 ("Conexión rechazada: ") + juce::URL (cerrado.direccion ("")).getDomain() + ":"
                              + juce::String (juce::URL (cerrado.direccion ("")).getPort()));
}

// A local path can lead to something that blocks or never ends. Each check must finish promptly,
// with the same notice for each kind of obstacle, and must leave the cards of the last good
// catalog.
TEST_F (VentanaPrueba, UnCatalogoLocalQueNoSePuedeLeerSeNombraSinQuedarseEsperando)
{
    auto v = abrirCon (plugins (3));
    const auto ruta = catalogo.getFullPathName();
    // Points into the text held by `ruta`, so it is valid only while that string lives and stays
    // unchanged; the cases below use it until the end of the test.
    const auto* r = ruta.toRawUTF8();

    // Each puts something other than a readable catalog at the catalog's path.
    struct Caso { const char* que; std::function<bool()> poner; };
    // Opening a pipe to read normally waits for a writer, and reading /dev/zero never reaches an
    // end, so the window has to look at what kind of file it has before reading it whole.
    // "missing" does nothing because the loop has already cleared the path. The HTML text gives
    // the plain notice here and not the sign-in one, which is for answers from the web.
    const std::vector<Caso> casos {
        { "missing", [] { return true; } },
        { "a folder", [&] { return catalogo.createDirectory().wasOk(); } },
        { "a pipe nobody writes to", [&] { return ::mkfifo (r, 0600) == 0; } },
        { "a link to an endless device", [&] { return ::symlink ("/dev/zero", r) == 0; } },
        { "not JSON", [&] { return catalogo.replaceWithText ("<html>"); } },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.que);
        // Clears whatever the case before left at the path, which may be a folder, a pipe or a
        // link, none of which the next case could be put on top of.
        ASSERT_TRUE (gestor::borrarArbol (catalogo).wasOk());
        ASSERT_TRUE (caso.poner());

        const auto inicio = juce::Time::getMillisecondCounter();
        comprobarDeNuevo (v);
        EXPECT_LT (juce::Time::getMillisecondCounter() - inicio, msEnSeguida);
        EXPECT_EQ (v.aviso(), "Could not read the catalog " + ruta);
        EXPECT_TRUE (v.avisoError());
        EXPECT_EQ (v.tarjetas().size(), 3);
    }

    // Changes the shared flag directly, without a button or the settings, so that just this check
    // words its notice in Spanish. It has to be set back, because windows opened later in the same
    // process share it.
    ingles = false;
    comprobarDeNuevo (v);
    ingles = true;
    EXPECT_EQ (v.aviso(), juce::String::fromUTF8 ("No se puede leer el catálogo ") + ruta);

    ASSERT_TRUE (gestor::borrarArbol (catalogo).wasOk());
    escribirCatalogo (catalogo, plugins (2));
    comprobarDeNuevo (v);
    EXPECT_FALSE (v.avisoError());
    EXPECT_EQ (v.tarjetas().size(), 2);
}

TEST_F (VentanaPrueba, UnCatalogoMalEscritoSeNombraConSuLugarYConservaLasTarjetas)
{
    ServidorPrueba servidor (sitio.carpeta);
    escribirCatalogo (catalogo, plugins (3));
    const auto direccion = servidor.direccion ("cat/catalogo.json");
    auto v = abrir (direccion);
    ASSERT_EQ (v.tarjetas().size(), 3);

    // The refusals are the program's failure texts, in Spanish whatever the window's language.
    struct Caso { const char* que; std::string bytes; const char* aviso; };
    const std::vector<Caso> casos {
        { "a missing comma", "{ \"plugins\": [\n  { \"id\": \"a\" }\n  { \"id\": \"b\" } ] }", "línea 3, columna 3" },
        { "a version as a number", R"({ "plugins": [ { "id": "raz", "sistemas": { "Linux": { "version": 1.10, "bundle": "Raz" } } } ] })",
          "versión de raz sin comillas" },
        { "Windows-1252", "{ \"plugins\": [], \"notas\": \"Caf\xe9\" }", "texto no UTF-8 en la línea 1, columna 31" },
        { "an array", "[]", "una lista, no un objeto" },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.que);
        // Written as raw bytes with an explicit length, since going through a juce::String would
        // re-encode the byte that is not UTF-8 and remove the very thing being tested.
        ASSERT_TRUE (catalogo.replaceWithData (caso.bytes.data(), caso.bytes.size()));
        comprobarDeNuevo (v);
        EXPECT_EQ (v.aviso(), juce::String::fromUTF8 ("Catálogo no válido (") + juce::String::fromUTF8 (caso.aviso) + "): " + direccion);
        EXPECT_TRUE (v.avisoError());
        EXPECT_EQ (v.tarjetas().size(), 3);
    }

    // A local file is named by the path as it was given.
    const auto ruta = catalogo.getParentDirectory().getFullPathName() + "/./catalogo.json";
    ASSERT_TRUE (catalogo.replaceWithText ("{ \"plugins\": [\n  { \"id\": \"a\" }\n  { \"id\": \"b\" } ] }"));
    ventana.reset();
    auto local = abrir (ruta);
    EXPECT_EQ (local.aviso(), juce::String::fromUTF8 ("Catálogo no válido (línea 3, columna 3): ") + ruta);
    EXPECT_TRUE (local.avisoError());

    escribirCatalogo (catalogo, plugins (2));
    comprobarDeNuevo (local);
    EXPECT_FALSE (local.avisoError());
    EXPECT_EQ (local.tarjetas().size(), 2);
}

// Closes the window at once with a slow check under way and a notice already posted, so that both
// have something left to deliver to a window that no longer exists.
TEST_F (VentanaPrueba, UnAvisoTrasCerrarNoLlegaANada)
{
    ServidorPrueba servidor (sitio.carpeta);
    escribirCatalogo (catalogo, plugins (3));
    ventana = std::make_unique<Ventana> (servidor.direccion ("_/lento/100/cat/catalogo.json"));
    ventana->aviso ("tarde", true);
    ventana.reset();
    // What the check and the notice post arrives after the window is gone: the sanitizers are the check.
    dejarPasarConMensajes();
}

// An update of the program leaves the old executable beside the new one with ".old" added, and
// opening a window removes it. Here the executable is the test program itself. The second half
// puts a folder with a file in it at the same path, which can go only if its content is deleted
// too.
TEST_F (VentanaPrueba, BorraElRestoDeUnaAutoactualizacion)
{
    const auto ejecutable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto resto = ejecutable.getSiblingFile (ejecutable.getFileName() + ".old");

    ASSERT_TRUE (resto.replaceWithText ("ejecutable viejo"));
    abrirCon (plugins (1));
    EXPECT_FALSE (resto.exists());
    ventana.reset();

    ASSERT_TRUE (resto.getChildFile ("dentro/archivo").create().wasOk());
    abrirCon (plugins (1));
    EXPECT_FALSE (resto.exists());
}

namespace
{
    struct CasoDisposicion { int ancho; int alto; int columnas; int anchoColumna; };
}

TEST_F (VentanaPrueba, ColocaCadaCosaSegunElTamano)
{
    auto v = abrirCon (plugins (7), "1.2", "Gestor.zip");
    ASSERT_TRUE (v.gestor().isVisible());

    // The list is 48 narrower than the window, and a column is at least 330 wide. At 707 there are
    // 659 for the cards, not enough for two columns, while 708 gives 660 and so exactly two of
    // 330. At 1037, 989 make two of 494, and one more pixel makes three of 330. At 4000, 3952 make
    // eleven of 359, with the remainder left unused.
    const std::vector<CasoDisposicion> casos {
        { 380, 480, 1, 332 }, { 380, 2000, 1, 332 }, { 707, 760, 1, 659 }, { 708, 760, 2, 330 }, { 708, 480, 2, 330 },
        { 1038, 760, 3, 330 }, { 1037, 760, 2, 494 }, { 1100, 760, 3, 350 }, { 1100, 1600, 3, 350 }, { 4000, 3000, 11, 359 },
    };

    for (const auto& c : casos)
    {
        SCOPED_TRACE (juce::String (c.ancho) + "x" + juce::String (c.alto));
        ventana->setSize (c.ancho, c.alto);
        const auto W = c.ancho;
        const auto H = c.alto;

        EXPECT_EQ (v.idioma().getBounds(), juce::Rectangle<int> (W - 46, 12, 36, 32));
        EXPECT_EQ (v.gestor().getBounds(), juce::Rectangle<int> (W - 232, 12, 172, 32));
        EXPECT_EQ (v.comprobar().getBounds(), juce::Rectangle<int> (20, 68, 120, 36));
        // UPDATE ALL keeps its distance from CHECK, narrower at the narrowest window.
        const auto anchoTodo = juce::jmin (220, W - 40 - 120 - 8);
        EXPECT_EQ (v.todo().getBounds(), juce::Rectangle<int> (W - 20 - anchoTodo, 68, anchoTodo, 36));
        EXPECT_EQ (v.visor().getBounds(), juce::Rectangle<int> (20, 116, W - 40, H - 150));

        // Rounds up, so a last row that is not full still counts: seven cards in three columns
        // take three rows, and the list is 3 * 364 + 1 = 1093 high.
        const auto filas = (7 + c.columnas - 1) / c.columnas;
        EXPECT_EQ (v.lista().getWidth(), W - 48);
        EXPECT_EQ (v.lista().getHeight(), filas * 364 + 1);

        // Only the cards in view exist: the rows that the viewport's height reaches.
        const auto filasALaVista = (H - 150 + 363) / 364;
        ASSERT_EQ (v.tarjetas().size(), juce::jmin (7, filasALaVista * c.columnas));

        for (int i = 0; i < v.tarjetas().size(); ++i)
        {
            EXPECT_EQ (v.tarjetas()[i]->mostrado().nombre, "P" + juce::String (i));
            EXPECT_EQ (v.tarjetas()[i]->getBounds(),
                       juce::Rectangle<int> ((i % c.columnas) * c.anchoColumna, (i / c.columnas) * 364, c.anchoColumna, 364)) << i;
        }
    }
}

// Coming to the front reads the installed versions again but not the catalog: the buttons change
// during the call itself, with no check and no wait.
TEST_F (VentanaPrueba, AlVolverAlFrenteLeeDeNuevoLoInstalado)
{
    auto v = abrirCon ({ { "P0", "2.0" }, { "P1", "2.0", "1.0" } });
    ASSERT_EQ (v.boton (0).getButtonText(), "INSTALL 2.0");

    // Another manager installs both meanwhile; this window shows it once it comes to the front.
    escribirCatalogo (catalogo, { { "P0", "2.0", "2.0" }, { "P1", "2.0", "2.0" } });
    EXPECT_EQ (v.boton (0).getButtonText(), "INSTALL 2.0");
    ventana->activada();
    EXPECT_EQ (v.catalogo().plugins[0].instalada.texto(), "2.0");
    EXPECT_EQ (v.boton (0).getButtonText(), "INSTALLED");
    EXPECT_EQ (v.boton (1).getButtonText(), "INSTALLED");
    EXPECT_FALSE (v.todo().isEnabled()) << "nothing left to update";
}

// The header's texts are drawn by the window and its buttons are separate components on top, so a
// text that runs too far would show between or behind them. The test tries both languages, since
// their texts differ in length, at three widths, with and without the manager's button.
TEST_F (VentanaPrueba, EnUnaVentanaEstrechaNadaSeDibujaDebajoDeOtraCosa)
{
    // What the window draws itself, without its buttons over it.
    const auto propio = [this]
    {
        juce::Image imagen (juce::Image::RGB, ventana->getWidth(), ventana->getHeight(), true);
        juce::Graphics g (imagen);
        ventana->paint (g);
        return imagen;
    };
    // Demands the exact background colour at each pixel of the area, so even the faint edge of a
    // letter counts as something drawn.
    const auto soloFondo = [] (const juce::Image& imagen, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (imagen.getPixelAt (x, y) != col::fondo)
                    return false;

        return true;
    };

    for (const auto conGestor : { true, false })
    {
        auto v = abrirCon (plugins (3), conGestor ? "1.2" : "1.0", "Gestor.zip");
        ASSERT_EQ (v.gestor().isVisible(), conGestor);

        for (const auto* idioma : { "en", "es" })
        {
            // The button only toggles, so it is pressed just when the language is not yet the
            // wanted one. The second window may start in either language, depending on what the
            // first one stored.
            if (juce::String (idioma) != (ingles ? "en" : "es"))
                v.idioma().onClick();

            for (const auto ancho : { 380, 560, 1100 })
            {
                SCOPED_TRACE (juce::String (ancho) + " " + idioma + (conGestor ? " with NEW MANAGER" : ""));
                ventana->setSize (ancho, 760);
                const auto imagen = propio();

                // A hidden button is skipped because the window may draw in the space it leaves
                // free.
                for (auto* boton : { &v.idioma(), &v.gestor(), &v.comprobar(), &v.todo() })
                    EXPECT_TRUE (! boton->isVisible() || soloFondo (imagen, boton->getBounds())) << boton->getButtonText();

                // Where there is room the subtitle shows whole, between the divider and the buttons.
                EXPECT_TRUE (ancho < 1100 || contieneColor (imagen, { 230, 0, 300, 56 }, col::tenue));

                EXPECT_GE (v.todo().getX() - v.comprobar().getRight(), 8);
            }
        }

        ventana.reset();
    }
}

// At 30 by 100 the margins alone take more than the window has. Widths and heights must stop at
// zero: CHECK would have 30 - 40 = -10 and the view 100 - 150 = -50, and both end at 0. The view's
// top moves up to 66, where the foot begins, which is 34 above the bottom.
TEST_F (VentanaPrueba, NingunaMedidaBajaDeCero)
{
    auto v = abrirCon ({}, "1.2", "Gestor.zip");
    ventana->setSize (30, 100);

    EXPECT_EQ (v.idioma().getBounds(), juce::Rectangle<int> (10, 12, 10, 32));
    EXPECT_EQ (v.comprobar().getBounds(), juce::Rectangle<int> (20, 68, 0, 0));
    EXPECT_EQ (v.visor().getBounds(), juce::Rectangle<int> (20, 66, 0, 0));
    EXPECT_EQ (v.lista().getHeight(), 1) << "no cards: one pixel";

    // Painted at that size, the header's line and the foot's still cross the window's colour.
    const auto imagen = pintar (*ventana);
    EXPECT_TRUE (parecido (imagen.getPixelAt (5, 30), col::fondo));
    EXPECT_TRUE (parecido (imagen.getPixelAt (5, 56), col::linea));
    EXPECT_TRUE (parecido (imagen.getPixelAt (5, 66), col::linea));
}

// The points follow from the layout at 1100 by 760: the header's line is at 56, the foot's at 760
// - 34 = 726, and the single row of cards ends at 116 + 364 = 480, so 600 is well below it. The
// divider at x 210 does not reach the top of the header, hence the background at y 8.
TEST_F (VentanaPrueba, PintaCabeceraPieYAviso)
{
    auto v = abrirCon (plugins (2));
    auto imagen = pintar (*ventana);

    EXPECT_TRUE (parecido (imagen.getPixelAt (5, 300), col::fondo));
    EXPECT_TRUE (parecido (imagen.getPixelAt (600, 600), col::fondo)) << "below the last row of cards";
    EXPECT_TRUE (parecido (imagen.getPixelAt (5, 56), col::linea));
    EXPECT_TRUE (parecido (imagen.getPixelAt (1095, 56), col::linea));
    EXPECT_TRUE (parecido (imagen.getPixelAt (5, 726), col::linea));
    EXPECT_TRUE (parecido (imagen.getPixelAt (210, 30), col::linea));
    EXPECT_TRUE (parecido (imagen.getPixelAt (210, 8), col::fondo));
    EXPECT_TRUE (contieneColor (imagen, { 20, 727, 300, 33 }, col::tenue));
    EXPECT_FALSE (contieneColor (imagen, { 20, 727, 1060, 33 }, col::error, 30));
    EXPECT_TRUE (contieneColor (imagen, { 20, 0, 190, 56 }, col::tinta));

    // The catalog is a local file, so text that is not JSON gives an error notice. Only the left
    // of the foot may take the error colour; the version on the right keeps its own.
    catalogo.replaceWithText ("no es json");
    comprobarDeNuevo (v);
    ASSERT_TRUE (v.avisoError());
    imagen = pintar (*ventana);

    EXPECT_TRUE (contieneColor (imagen, { 20, 727, 400, 33 }, col::error));
    EXPECT_TRUE (contieneColor (imagen, { 1000, 727, 80, 33 }, col::tenue)) << "the version stays secondary text";
    EXPECT_FALSE (contieneColor (imagen, { 1000, 727, 80, 33 }, col::error, 30));
}

TEST_F (VentanaPrueba, DibujaSieteTarjetasEnLosTresEstadosAlTamanoInicialYAlMinimo)
{
    // Writes both pictures into the build folder, for anyone to look at.
    const juce::File carpetaCapturas (QUORVEL_CAPTURAS_PRUEBA);
    ASSERT_TRUE (carpetaCapturas.createDirectory().wasOk());

    std::vector<PluginPrueba> siete;
    const juce::Colour colores[] { juce::Colour (0xFFB0483A), juce::Colour (0xFF3A7AB0), juce::Colour (0xFF5AA05A), juce::Colour (0xFF8A5AB0) };

    for (int i = 0; i < 7; ++i)
    {
        // The even cards have a picture and the odd ones none, so both ways of drawing a card
        // appear in the result. Four pictures, for indexes 0, 2, 4 and 6, use the four colours
        // through i / 2.
        const auto direccion = i % 2 == 0 ? "https://www.quorvel.example/descargas/img/p" + juce::String (i) + ".png" : juce::String();

        if (direccion.isNotEmpty())
        {
            juce::Image foto (juce::Image::RGB, 1600, 900, false);
            juce::Graphics g (foto);
            g.setGradientFill (juce::ColourGradient (colores[i / 2], 0, 0, colores[i / 2].darker (0.8f), 1600, 900, false));
            g.fillAll();
            // The picture is put where the program keeps the one for that address, so it is found
            // on disk and no server is needed. The stream closes at the end of this block, before
            // the window opens, and the file is complete by then.
            const auto f = gestor::imagenGuardada (direccion);
            ASSERT_TRUE (f.getParentDirectory().createDirectory().wasOk());
            juce::FileOutputStream salida (f);
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (foto, salida));
        }

        // The installed version runs through absent, older and current as i % 3 goes from 0 to 2,
        // which gives the cards their three states.
        siete.push_back ({ "Plugin " + juce::String (i + 1), "2.1.0", i % 3 == 0 ? "" : i % 3 == 1 ? "2.0.0" : "2.1.0", direccion });
    }

    auto v = abrirCon (siete, "1.2.0", "Gestor-linux.zip");
    ASSERT_EQ (v.tarjetas().size(), 6) << "the third row is below the view";

    // The pictures come from the picture thread, a moment after the cards.
    ASSERT_TRUE (esperarFotos());

    struct Tamano { int ancho; int alto; int columnas; };
    for (const auto& t : { Tamano { 1100, 760, 3 }, Tamano { 380, 480, 1 } })
    {
        ventana->setSize (t.ancho, t.alto);
        // Taken at twice the size, so each position looked up in this image has to be doubled too.
        const auto imagen = ventana->createComponentSnapshot (ventana->getLocalBounds(), true, 2.0f);
        const auto archivo = carpetaCapturas.getChildFile ("ventana-" + juce::String (t.ancho) + "x" + juce::String (t.alto) + ".png");
        // A JUCE file stream opened on an existing file adds to its end, so a picture from an
        // earlier run has to be deleted first. The inner block closes the stream, and so writes
        // out what it still holds, before the checks go on.
        archivo.deleteFile();
        {
            juce::FileOutputStream salida (archivo);
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (imagen, salida));
        }

        EXPECT_EQ (imagen.getWidth(), t.ancho * 2);
        EXPECT_EQ (v.lista().getHeight(), (7 + t.columnas - 1) / t.columnas * 364 + 1);
        // The first card's picture, top left of the grid, above its fade.
        EXPECT_TRUE (parecido (imagen.getPixelAt ((20 + 2) * 2, (116 + 40) * 2), colores[0], 40));
    }
}

// The home folder is once a path that does not exist and once an ordinary file. In both cases the
// window must say so and stay inert, without creating the missing folder or touching the file.
TEST_F (VentanaPrueba, SinCarpetaPersonalSoloLoDiceYNoEscribeNada)
{
    escribirCatalogo (catalogo, plugins (2));
    // "~" is turned into the full path here, while HOME still names the test's own folder, so the
    // comparisons below keep looking at the real place after HOME has changed.
    const juce::File hogar ("~");
    const auto unArchivo = hogar.getChildFile ("un archivo");
    ASSERT_TRUE (unArchivo.replaceWithText ("x"));

    for (const auto& otro : { hogar.getChildFile ("no existe"), unArchivo })
    {
        SCOPED_TRACE (otro.getFullPathName());
        // The desktop's caches change beside any window (JUCE asks the desktop's settings for its scale).
        const juce::StringArray fuera { ".cache", "tmp" };
        const auto antes = huella (hogar, fuera);

        {
            const VariableEntorno home ("HOME", otro.getFullPathName().toRawUTF8());
            ventana = std::make_unique<Ventana> (catalogo.getFullPathName());
            AccesoVentana v (*ventana);
            dejarPasarConMensajes();

            EXPECT_EQ (v.aviso(), "No hay carpeta personal");
            EXPECT_TRUE (v.avisoError());
            EXPECT_FALSE (v.comprobar().isEnabled());

            // Neither a check asked for nor a language picked writes anything.
            v.comprobar().onClick();
            v.idioma().triggerClick();
            dejarPasarConMensajes();
            EXPECT_FALSE (v.ocupada());
            EXPECT_TRUE (v.tarjetas().isEmpty());
            EXPECT_EQ (v.aviso(), "No hay carpeta personal");
            // Destroyed while HOME still points to the bad place, so anything the window might
            // write on closing is included in the comparison that follows.
            ventana.reset();
        }

        EXPECT_EQ (huella (hogar, fuera), antes);
        EXPECT_FALSE (hogar.getChildFile ("no existe").exists());
        EXPECT_EQ (unArchivo.loadFileAsString(), "x");
    }
}
