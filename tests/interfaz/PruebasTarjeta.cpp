/*
 * Checks a plugin card and its menu: the texts and state of the button, where clicks land, the
 * menu entries, the notes and the painted pixels. A gestor::Plugin made by plugin() goes into a
 * Tarjeta through poner, or straight into the functions that compose texts and menu entries.
 * Language is the shared global ingles, which IdiomaFijo sets for a scope and puts back. Tests of
 * clicks and menus must let messages run before they look at the outcome. Painting tests share a
 * fixture that empties the home folder and waits for the picture thread before it takes the image.
 * Coordinates are written for a card 364 high, at widths given in each test.
 */
#include "AccesoVentana.h"
#include "Pixeles.h"
#include <Catalogos.h>
#include <Estilo.h>
#include <Hogar.h>
#include <Paleta.h>
#include <Plazos.h>
#include <Tarjeta.h>
#include <base/Idioma.h>
#include <disco/Lugares.h>
#include <imagenes/Imagenes.h>

namespace
{
    // instalada as a card shows it, or "sistema " and that of a copy only a system folder holds.
    gestor::Plugin plugin (const juce::String& instalada, const juce::String& version = "2.0")
    {
        gestor::Plugin p;
        p.id = "eco";
        p.nombre = "Raz";
        p.descripcionEs = "Un eco";
        p.descripcionEn = "An echo";
        // Must stay equal to colorPlugin below, which the painting tests compare pixels with.
        p.color = "#3366CC";
        p.version = version;
        // The prefix decides which of the two versions is filled, so never both: "1.9" gives
        // instalada 1.9 and an empty delSistema, while "sistema 1.0" gives an empty instalada and
        // delSistema 1.0.
        const auto delSistema = instalada.startsWith ("sistema ");
        p.instalada = instaladaDe (delSistema ? juce::String() : instalada);
        p.delSistema = instaladaDe (delSistema ? instalada.fromFirstOccurrenceOf (" ", false, false) : juce::String());
        return p;
    }

    // Sets the interface language for a scope. The old value is saved before the body changes
    // ingles and comes back in the destructor, so a test may assign ingles directly after creating
    // one of these and the next test still finds the language it had.
    struct IdiomaFijo
    {
        explicit IdiomaFijo (bool en) : antes (ingles) { ingles = en; }
        ~IdiomaFijo() { ingles = antes; }
        bool antes;
    };

    const auto colorPlugin = juce::Colour (0xFF3366CC);

    // Writes a picture of one colour into the cache under the address.
    void guardarImagen (const juce::String& direccion, juce::Colour color, int ancho = 400, int alto = 300)
    {
        // The last argument leaves the pixels uninitialised, which is fine because clear then
        // fills the whole image.
        juce::Image imagen (juce::Image::RGB, ancho, alto, false);
        imagen.clear (imagen.getBounds(), color);
        const auto f = gestor::imagenGuardada (direccion);
        // A failed ASSERT leaves only this helper, not the test that called it, which goes on
        // without the picture.
        ASSERT_TRUE (f.getParentDirectory().createDirectory().wasOk());
        // juce::FileOutputStream appends to a file that exists. Without the deletion a second
        // picture for the same address would land behind the first, and a reader would still find
        // the old one.
        f.deleteFile();
        juce::FileOutputStream salida (f);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (imagen, salida));
    }
}

TEST (Tarjeta, ElBotonSigueAlEstadoYAlIdioma)
{
    // activo is the expected state while no job runs; a running job disables the button in every
    // case but changes neither its text nor its primary look.
    struct Caso { const char* instalada; const char* en; const char* es; bool primario; bool activo; };
    // The catalog offers 2.0 throughout. An unreadable "?" counts as outdated, 2.0.0 equals 2.0,
    // and a newer 2.1 is left as installed rather than offered a downgrade. With a system copy the
    // button offers an own install whatever that copy's version, even 3.0.
    const std::vector<Caso> casos {
        { "", "INSTALL 2.0", "INSTALAR 2.0", true, true },
        { "1.9", "UPDATE TO 2.0", "ACTUALIZAR A 2.0", true, true },
        { "?", "UPDATE TO 2.0", "ACTUALIZAR A 2.0", true, true },
        { "2.0", "INSTALLED", "INSTALADO", false, false },
        { "2.0.0", "INSTALLED", "INSTALADO", false, false },
        { "2.1", "INSTALLED", "INSTALADO", false, false },
        { "sistema 1.0.0", "INSTALL FOR ME 2.0", "INSTALAR PARA MÍ 2.0", true, true },
        { "sistema 3.0", "INSTALL FOR ME 2.0", "INSTALAR PARA MÍ 2.0", true, true },
        { "sistema ?", "INSTALL FOR ME 2.0", "INSTALAR PARA MÍ 2.0", true, true },
    };

    // One card serves every combination, so each poner also has to replace all that the previous
    // case left on the button.
    Tarjeta tarjeta;

    for (const auto& caso : casos)
    {
        for (const auto en : { true, false })
        {
            for (const auto ocupado : { false, true })
            {
                SCOPED_TRACE (juce::String (caso.instalada) + (en ? " en" : " es") + (ocupado ? " ocupado" : ""));
                IdiomaFijo idioma (en);
                tarjeta.poner (plugin (caso.instalada), ocupado);

                // Decoded as UTF-8 because of the accent in "PARA MÍ".
                EXPECT_EQ (botonDe (tarjeta).getButtonText(), juce::String::fromUTF8 (en ? caso.en : caso.es));
                EXPECT_EQ (botonDe (tarjeta).isEnabled(), caso.activo && ! ocupado);
                EXPECT_EQ (esPrimario (botonDe (tarjeta)), caso.primario);
            }
        }
    }
}

// The version line of a plugin only a system folder holds, before the catalog's version.
TEST (Tarjeta, UnPluginDelSistemaLoDiceConSuVersion)
{
    struct Caso { const char* delSistema; const char* en; const char* es; };
    // An unreadable version is left out of the sentence instead of being shown as "?".
    const std::vector<Caso> casos {
        { "1.0.0", "installed by the system 1.0.0", "instalado por el sistema 1.0.0" },
        { "?", "installed by the system", "instalado por el sistema" },
    };

    for (const auto& caso : casos)
    {
        for (const auto en : { true, false })
        {
            SCOPED_TRACE (juce::String (caso.delSistema) + (en ? " en" : " es"));
            IdiomaFijo idioma (en);
            EXPECT_EQ (textoDelSistema (plugin (juce::String ("sistema ") + caso.delSistema)), juce::String (en ? caso.en : caso.es));
        }
    }
}

// Three clicks, one call: the first comes before alPulsar is set and must do no harm, the second
// is reported with the plugin on the card, and the third falls on a button disabled by a running
// job.
TEST (Tarjeta, ElBotonLlamaConSuPlugin)
{
    Tarjeta tarjeta;
    tarjeta.poner (plugin ("1.0"), false);
    botonDe (tarjeta).triggerClick();
    // triggerClick only posts a message, so the click happens while messages are being handled.
    // Without this wait the first click could arrive after alPulsar is set and be counted.
    dejarPasarConMensajes (50);

    juce::StringArray pulsados;
    tarjeta.alPulsar = [&] (const gestor::Plugin& p) { pulsados.add (p.id + " " + p.instalada.texto()); };
    botonDe (tarjeta).triggerClick();
    dejarPasarConMensajes (50);
    tarjeta.poner (plugin ("1.0"), true);
    botonDe (tarjeta).triggerClick();
    dejarPasarConMensajes (50);

    EXPECT_EQ (pulsados.joinIntoString (","), "eco 1.0");
}

TEST (Tarjeta, UnClicAlPieDeLaTarjetaDaEnSuBotonOEnElDeSuMenu)
{
    Tarjeta tarjeta;
    // getComponentAt finds nothing in a component that is not visible, even when it has no window.
    tarjeta.setVisible (true);

    for (const auto ancho : { 350, 332 })   // the cards of a window 1100 and 380 wide
    {
        SCOPED_TRACE (ancho);
        tarjeta.setSize (ancho, 364);

        // Row 331 is the middle of the button row, 314 to 348. In a card 350 wide these points are
        // 20, 175 and 290, the menu button is probed at 302 and 330, and the gap at 297.
        for (const auto x : { 20, ancho / 2, ancho - 60 })
            EXPECT_EQ (tarjeta.getComponentAt (x, 331), &botonDe (tarjeta)) << x;

        for (const auto x : { ancho - 48, ancho - 20 })
            EXPECT_EQ (tarjeta.getComponentAt (x, 331), &botonMenuDe (tarjeta)) << x;

        EXPECT_EQ (tarjeta.getComponentAt (ancho - 53, 331), &tarjeta);   // the gap between them

        // Two points above the button row, one in the left margin and one below the row: there the
        // card itself must be hit, not a button.
        for (const juce::Point<int> fuera : { juce::Point<int> (ancho / 2, 100), { ancho / 2, 250 }, { 5, 331 }, { ancho / 2, 360 } })
            EXPECT_EQ (tarjeta.getComponentAt (fuera), &tarjeta) << fuera.toString();
    }
}

// Each entry as "text", or "(text)" when it cannot be chosen now, joined by " | ".
static juce::String menuDe (const gestor::Plugin& p, bool ocupado)
{
    juce::StringArray entradas;

    for (const auto& o : opcionesDe (p, ocupado))
        entradas.add (o.activa ? o.texto : "(" + o.texto + ")");

    return entradas.joinIntoString (" | ");
}

TEST (MenuTarjeta, OfreceLoQueSePuedeHacerConElPluginSegunSuEstado)
{
    struct Caso { const char* instalada; const char* anterior; bool delGestor; const char* en; const char* es; };
    // delGestor adds the uninstall entry and a non-empty anterior the one that goes back. Showing
    // the folder needs an installed copy, and for a system copy also a bundle that is still there.
    const std::vector<Caso> casos {
        { "", "", false, "Install 2.0 | (Show in file manager) | Release notes of 2.0",
          "Instalar 2.0 | (Mostrar en el gestor de archivos) | Notas de la versión 2.0" },
        { "1.9", "", false, "Update to 2.0 | Show in file manager | Release notes of 2.0",
          "Actualizar a 2.0 | Mostrar en el gestor de archivos | Notas de la versión 2.0" },
        { "?", "", true, "Update to 2.0 | Uninstall | Show in file manager | Release notes of 2.0",
          "Actualizar a 2.0 | Desinstalar | Mostrar en el gestor de archivos | Notas de la versión 2.0" },
        { "2.0", "1.9", true, "Reinstall 2.0 | Go back to 1.9 | Uninstall | Show in file manager | Release notes of 2.0",
          "Reinstalar 2.0 | Volver a 1.9 | Desinstalar | Mostrar en el gestor de archivos | Notas de la versión 2.0" },
        { "sistema 1.0", "", false, "Install for me 2.0 | Show in file manager | Release notes of 2.0",
          "Instalar para mí 2.0 | Mostrar en el gestor de archivos | Notas de la versión 2.0" },
        // Gone from the system folder since it was read.
        { "sistema 1.0 (ya no)", "", false, "Install for me 2.0 | (Show in file manager) | Release notes of 2.0",
          "Instalar para mí 2.0 | (Mostrar en el gestor de archivos) | Notas de la versión 2.0" },
    };

    vaciarHogar();
    // Only "Raz" exists in the system folder, so a plugin whose bundle is "Otro" plays the part of
    // a system copy that has vanished.
    ponerBundle (gestor::carpetasVst3DelSistema()[0], "Raz", "1.0");

    for (const auto& caso : casos)
    {
        for (const auto en : { true, false })
        {
            SCOPED_TRACE (juce::String (caso.instalada) + (en ? " en" : " es"));
            IdiomaFijo idioma (en);
            // Drops the remark that tells the two system cases apart: "sistema 1.0 (ya no)"
            // becomes "sistema 1.0", so they differ only in the bundle name set next.
            auto p = plugin (juce::String (caso.instalada).upToFirstOccurrenceOf (" (", false, false));
            p.bundle = juce::String (caso.instalada) == "sistema 1.0" ? "Raz" : "Otro";
            p.versionAnterior = caso.anterior;
            p.instaladoPorElGestor = caso.delGestor;
            const auto libre = juce::String::fromUTF8 (en ? caso.en : caso.es);

            EXPECT_EQ (menuDe (p, false), libre);

            // While a job runs, nothing that writes can be chosen.
            auto ocupado = libre;

            // Derives the busy menu from the free one: "Reinstall 2.0 | Go back to 1.9 | Uninstall
            // | Show in file manager" becomes "(Reinstall 2.0) | (Go back to 1.9) | (Uninstall) |
            // Show in file manager". Entries are read from libre, not from the text being changed,
            // and each starts with at most one of these words, so none is wrapped twice. A new
            // entry that writes needs its first word here in both languages.
            for (const auto* escribe : { "Install", "Update", "Reinstall", "Go back", "Uninstall", "Instalar", "Actualizar", "Reinstalar", "Volver", "Desinstalar" })
                for (const auto& entrada : juce::StringArray::fromTokens (libre, "|", ""))
                    if (entrada.trim().startsWith (escribe) && ! entrada.contains ("("))
                        ocupado = ocupado.replace (entrada.trim(), "(" + entrada.trim() + ")");

            EXPECT_EQ (menuDe (p, true), ocupado);
        }
    }
}

namespace
{
    // Builds a single right click at the centre of c, in c's own coordinates. The press position
    // and time equal the current ones and the drag flag is false, so it reads as a plain click.
    juce::MouseEvent clicDerecho (juce::Component& c)
    {
        const auto p = c.getLocalBounds().getCentre().toFloat();
        const auto ahora = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &c, &c, ahora, p, ahora, 1, false };
    }

    // A menu stays open only while a window of the program has the keyboard focus, as the user's
    // window has when they click in it.
    void enPantallaConFoco (juce::Component& c)
    {
        // The component becomes a window of its own, without style flags. Focus arrives through
        // messages, hence the wait; if it never comes the expectation fails but the test
        // continues.
        c.addToDesktop (0);
        c.setVisible (true);
        c.toFront (true);
        EXPECT_TRUE (esperarConMensajes ([] { return juce::Process::isForegroundProcess(); }));
    }

}

TEST (MenuTarjeta, UnClicDerechoEnLaTarjetaOEnSuBotonYElBotonDelMenuLoAbrenSinInstalar)
{
    Tarjeta tarjeta;
    tarjeta.setSize (350, 364);
    enPantallaConFoco (tarjeta);
    tarjeta.poner (plugin ("1.0"), false);

    int pulsados = 0;
    // Counts installs over all three ways of opening the menu; it has to remain at zero.
    tarjeta.alPulsar = [&] (const gestor::Plugin&) { ++pulsados; };

    const std::vector<std::pair<const char*, std::function<void()>>> modos {
        { "clic derecho en la tarjeta", [&] { tarjeta.mouseDown (clicDerecho (tarjeta)); } },
        { "clic derecho en su boton", [&]
          {
              // juce::Button makes its mouse handlers protected, while they are public in
              // juce::Component. Calling through the base reference compiles and still runs the
              // button's own override.
              juce::Component& boton = botonDe (tarjeta);
              boton.mouseDown (clicDerecho (boton));
              // A button fires its click on release, so the release is needed to show that a right
              // click does not install.
              boton.mouseUp (clicDerecho (boton));
          } },
        { "boton del menu", [&] { botonMenuDe (tarjeta).triggerClick(); } },
    };

    for (const auto& [nombre, abrir] : modos)
    {
        SCOPED_TRACE (nombre);
        abrir();
        dejarPasarConMensajes (100);

        // Returns true only if a menu was open, so this is the proof that the action opened one.
        // It also closes it, so that the next way starts with none.
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        dejarPasarConMensajes (50);
    }

    EXPECT_EQ (pulsados, 0);
}

TEST (MenuTarjeta, LaEntradaElegidaLlegaConElPluginParaElQueSeAbrio)
{
    Tarjeta tarjeta;
    tarjeta.setSize (350, 364);
    enPantallaConFoco (tarjeta);
    tarjeta.poner (plugin ("1.0"), false);

    juce::StringArray elegidas;
    tarjeta.alElegir = [&] (const gestor::Plugin& p, Eleccion e) { elegidas.add (p.instalada.texto() + " " + juce::String ((int) e)); };

    auto& escritorio = juce::Desktop::getInstance();
    // The menu opens as one more desktop window. With antes windows before it, the new one is
    // expected last, at index antes.
    const auto antes = escritorio.getNumComponents();
    tarjeta.abrirMenu (false);
    dejarPasarConMensajes (100);
    ASSERT_EQ (escritorio.getNumComponents(), antes + 1);
    auto* menu = escritorio.getComponent (antes);

    // The card shows another plugin before the choice is made.
    tarjeta.poner (plugin ("2.0"), false);

    // For 1.0, without an earlier version or the uninstall entry, the menu is update, show in file
    // manager, notes; the third press down reaches the notes. Another entry above them would
    // change this count.
    for (int i = 0; i < 3; ++i)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));

    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    dejarPasarConMensajes (100);

    // The choice carries 1.0, the plugin the menu was opened for, although the card shows 2.0 by
    // now.
    EXPECT_EQ (elegidas.joinIntoString (","), "1.0 " + juce::String ((int) Eleccion::verNotas));
}

// The notes of the catalog's version, in full, for the card's menu.
TEST (Novedades, ElMenuDaLasNotasDeLaVersionDelCatalogoEnteras)
{
    // With 2.1 in the catalog, the note of 2.0 is left out, 2.1.0 counts as the same version, and
    // the repeated "Nuevo filtro" appears once. The rest keeps its order, one note to a line.
    auto p = plugin ("1.0", "2.1");
    p.novedades.add ({ "2.1", "Nuevo filtro", "New filter" });
    p.novedades.add ({ "2.0", "Viejo", "Old" });
    p.novedades.add ({ "2.1.0", "Menos CPU, mucho menos, tanto que no cabe en una tarjeta", "Less CPU" });
    p.novedades.add ({ "2.1", "Nuevo filtro", "New filter" });

    IdiomaFijo es (false);
    EXPECT_EQ (notasDeLaVersion (p), "Nuevo filtro\nMenos CPU, mucho menos, tanto que no cabe en una tarjeta");
    // Changes the language in mid-test; the guard es still restores the value from before the
    // test.
    ingles = true;
    EXPECT_EQ (notasDeLaVersion (p), "New filter\nLess CPU");

    // With no notes left the general sentence takes their place, in English because ingles is
    // still true.
    p.novedades.clearQuick();
    EXPECT_EQ (notasDeLaVersion (p), "Bug fixes and quality-of-life improvements");
}

// Which notes an update brings is the catalog's rule; the card joins them, or says something general.
TEST (Novedades, LaTarjetaUneLasNotasOPoneUnaFraseGeneral)
{
    struct Caso { const char* nombre; const char* instalada; std::vector<gestor::Novedad> notas; const char* es; const char* en; };
    // From 1.0 to 2.0 the notes of 2.0 and 1.5 both apply and keep the catalog's order, while 0.9
    // is older than the installed version and leaves only the general sentence. A note with empty
    // text still counts, so the result is empty, not general. The space after \xb7 also ends the
    // escape: an "a" directly behind it would be read as another hex digit.
    const std::vector<Caso> casos {
        { "orden del catalogo", "1.0", { { "2.0", "b", "B" }, { "1.5", "a", "A" } }, "b \xc2\xb7 a", "B \xc2\xb7 A" },
        { "sin notas", "1.0", {}, "Corrección de errores y mejoras de uso", "Bug fixes and quality-of-life improvements" },
        { "ninguna aplica", "1.0", { { "0.9", "x", "x" } }, "Corrección de errores y mejoras de uso", "Bug fixes and quality-of-life improvements" },
        { "texto vacio cuenta", "1.0", { { "2.0", "", "" } }, "", "" },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        auto p = plugin (caso.instalada);
        for (const auto& n : caso.notas)
            p.novedades.add (n);

        IdiomaFijo es (false);
        EXPECT_EQ (textoNovedades (p), juce::String::fromUTF8 (caso.es));
        ingles = true;
        EXPECT_EQ (textoNovedades (p), juce::String::fromUTF8 (caso.en));
    }
}

// GoogleTest creates a new fixture for each test, so a picture held by the card never passes to
// another test. Within one test the card stays the same between calls to pintada, which the tests
// on reloading pictures depend on.
class PinturaTarjeta : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vaciarHogar();
        tarjeta.setSize (350, 364);
    }

    // The card filled and painted once its picture thread has done what the picture needs and the
    // card has been told.
    juce::Image pintada (const gestor::Plugin& p)
    {
        tarjeta.poner (p, false);

        // Painting earlier could catch the card before its picture has arrived. A timeout is
        // reported here, and the image is still taken.
        EXPECT_TRUE (esperarFotos());

        return pintar (tarjeta);
    }

    Tarjeta tarjeta;
};

TEST_F (PinturaTarjeta, PanelBandaBarraYContorno)
{
    const auto imagen = pintada (plugin ("1.0"));

    // Column 340 lies inside the outline and right of the content margin, where only the
    // background is painted.
    EXPECT_TRUE (parecido (imagen.getPixelAt (340, 250), col::panel));       // beside the badge
    EXPECT_TRUE (parecido (imagen.getPixelAt (100, 32), colorPlugin));        // colour band, two rows
    EXPECT_TRUE (parecido (imagen.getPixelAt (100, 33), colorPlugin));
    EXPECT_FALSE (parecido (imagen.getPixelAt (100, 34), colorPlugin));
    EXPECT_TRUE (parecido (imagen.getPixelAt (17, 206), colorPlugin));        // accent bar, 196 to 216
    // Two rows above the bar, and on the next line just to its right, the panel must show: this
    // fixes the bar's extent, not just its colour.
    EXPECT_TRUE (parecido (imagen.getPixelAt (17, 194), col::panel));
    EXPECT_TRUE (parecido (imagen.getPixelAt (21, 206), col::panel));
    EXPECT_TRUE (parecido (imagen.getPixelAt (0, 250), col::linea));          // outline, over everything
    EXPECT_TRUE (parecido (imagen.getPixelAt (349, 100), col::linea));
    EXPECT_TRUE (parecido (imagen.getPixelAt (200, 0), col::linea));
    EXPECT_TRUE (parecido (imagen.getPixelAt (200, 363), col::linea));
}

TEST_F (PinturaTarjeta, SinImagenTineElHuecoConElColor)
{
    // Without a picture the space is the panel with 8% of the plugin's colour over it.
    const auto tinte = col::panel.overlaidWith (colorPlugin.withAlpha (0.08f));
    const auto imagen = pintada (plugin ("1.0"));

    EXPECT_TRUE (parecido (imagen.getPixelAt (30, 60), tinte));
    EXPECT_TRUE (parecido (imagen.getPixelAt (300, 170), tinte));
    // Looks for a stronger 70% tone anywhere in a square around the card's centre line, so the
    // exact shape drawn there is left open.
    EXPECT_TRUE (contieneColor (imagen, { 125, 60, 100, 100 }, tinte.overlaidWith (colorPlugin.withAlpha (0.7f))));
}

TEST_F (PinturaTarjeta, LaImagenCubreElHuecoYSeFundeAbajo)
{
    const auto rojo = juce::Colour (0xFFE03020);
    auto p = plugin ("1.0");
    p.imagen = "https://www.quorvel.example/descargas/img/raz.png";
    // The picture is in the cache before the card is filled, so the card finds it there.
    guardarImagen (p.imagen, rojo);
    const auto imagen = pintada (p);

    EXPECT_TRUE (parecido (imagen.getPixelAt (30, 60), rojo));
    EXPECT_TRUE (parecido (imagen.getPixelAt (340, 125), rojo));             // above the fade
    // Wider tolerance, since the fade need not reach the panel colour exactly in its last row.
    EXPECT_TRUE (parecido (imagen.getPixelAt (30, 181), col::panel, 8));     // last row of the picture
    // Inside the fade the red value must be clearly between both ends: more than 40 above the
    // panel's and below 184, as the picture's red is 224.
    const auto medio = imagen.getPixelAt (30, 157);
    EXPECT_GT (medio.getRed(), col::panel.getRed() + 40);
    EXPECT_LT (medio.getRed(), rojo.getRed() - 40);
    EXPECT_TRUE (parecido (imagen.getPixelAt (100, 33), colorPlugin));        // band over the picture
}

TEST_F (PinturaTarjeta, UnaImagenQueNoSeDecodificaDejaElHueco)
{
    auto p = plugin ("1.0");
    p.imagen = "https://www.quorvel.example/descargas/img/rota.png";
    // create also makes the missing parent folders, which replaceWithText relies on here.
    ASSERT_TRUE (gestor::imagenGuardada (p.imagen).create().wasOk());
    ASSERT_TRUE (gestor::imagenGuardada (p.imagen).replaceWithText ("no es una imagen"));

    EXPECT_TRUE (parecido (pintada (p).getPixelAt (30, 60), col::panel.overlaidWith (colorPlugin.withAlpha (0.08f))));

    // Retried at the next fill, once the file is good.
    guardarImagen (p.imagen, juce::Colours::green);
    EXPECT_TRUE (parecido (pintada (p).getPixelAt (30, 60), juce::Colours::green));
}

TEST_F (PinturaTarjeta, UnaImagenCargadaNoSeVuelveALeer)
{
    auto p = plugin ("1.0");
    p.imagen = "https://www.quorvel.example/descargas/img/fija.png";
    guardarImagen (p.imagen, juce::Colours::green);
    // Painted only so that the card loads the green picture; the image itself is not needed.
    pintada (p);

    // The file changes under the same address, yet the card keeps the picture it has already
    // loaded.
    guardarImagen (p.imagen, juce::Colours::blue);
    EXPECT_TRUE (parecido (pintada (p).getPixelAt (30, 60), juce::Colours::green));

    // A different address must be read, which shows that the card does not simply hold on to its
    // first picture.
    p.imagen = "https://www.quorvel.example/descargas/img/otra.png";
    guardarImagen (p.imagen, juce::Colours::blue);
    EXPECT_TRUE (parecido (pintada (p).getPixelAt (30, 60), juce::Colours::blue));
}

TEST_F (PinturaTarjeta, LaInsigniaTomaElColorDelEstado)
{
    struct Caso { const char* instalada; juce::Colour color; };
    // A version newer than the catalog's looks like an up-to-date one, and a copy held only by the
    // system looks like none installed.
    const std::vector<Caso> casos { { "", col::tenue }, { "1.0", col::oro }, { "2.0", col::acero }, { "3.0", col::acero }, { "sistema 1.0", col::tenue } };

    for (const auto en : { true, false })
    {
        IdiomaFijo idioma (en);

        for (const auto& caso : casos)
        {
            SCOPED_TRACE (juce::String (caso.instalada) + (en ? " en" : " es"));
            const auto imagen = pintada (plugin (caso.instalada));

            // Left edge of the badge, 248 to 270, and its top edge.
            EXPECT_TRUE (parecido (imagen.getPixelAt (16, 259), caso.color));
            EXPECT_TRUE (parecido (imagen.getPixelAt (20, 248), caso.color));
            // Two rows above the badge the panel must still show, so the badge does not begin
            // higher.
            EXPECT_TRUE (parecido (imagen.getPixelAt (16, 246), col::panel));
        }
    }
}

TEST_F (PinturaTarjeta, LaInsigniaMideSuTexto)
{
    // The right end of the badge's top edge.
    const auto derechaDeInsignia = [] (const juce::Image& imagen)
    {
        // Takes the badge's colour from its top left corner and walks right along the same row
        // until the colour changes. The result is the last column of the badge, included; 349 is
        // the last column of a card 350 wide.
        const auto color = imagen.getPixelAt (16, 248);
        int x = 16;
        while (x < 349 && parecido (imagen.getPixelAt (x + 1, 248), color))
            ++x;
        return x;
    };

    const auto anchoTexto = [] (const char* t)
    {
        juce::GlyphArrangement glifos;
        // Must be the same font, size and letter spacing as the badge uses, or the expected width
        // drifts from the painted one.
        glifos.addLineOfText (fuente (11.0f, true).withExtraKerningFactor (0.1f), juce::String::fromUTF8 (t), 0.0f, 0.0f);
        return (int) std::ceil (glifos.getBoundingBox (0, -1, true).getWidth());
    };

    IdiomaFijo es (false);
    // Left margin, text, 16 for the padding, and minus one because the last column is included: a
    // text 150 wide gives a badge 166 wide, from column 16 to 181.
    EXPECT_EQ (derechaDeInsignia (pintada (plugin ("1.0"))), 16 + anchoTexto ("ACTUALIZACIÓN DISPONIBLE") + 16 - 1);
    ingles = true;
    EXPECT_EQ (derechaDeInsignia (pintada (plugin (""))), 16 + anchoTexto ("NOT INSTALLED") + 16 - 1);
    EXPECT_EQ (derechaDeInsignia (pintada (plugin ("sistema 1.0"))), 16 + anchoTexto ("INSTALLED BY THE SYSTEM") + 16 - 1);
    ingles = false;
    EXPECT_EQ (derechaDeInsignia (pintada (plugin ("sistema 1.0"))), 16 + anchoTexto ("INSTALADO POR EL SISTEMA") + 16 - 1);

    // Never wider than the inside of the card.
    tarjeta.setSize (120, 364);
    ingles = false;
    // A card 120 wide has 120 - 32 = 88 inside its margins, less than this text needs, so the
    // badge ends at column 103.
    EXPECT_EQ (derechaDeInsignia (pintada (plugin ("1.0"))), 16 + 88 - 1);
}

TEST_F (PinturaTarjeta, LaLineaDeVersionLaEtiquetaYLasNotasSiguenAlEstado)
{
    // Painted at scale 2, so that the strokes of the small bold texts cover whole pixels.
    const juce::Rectangle<int> version (32, 0, 400, 64), etiqueta (520, 0, 148, 64), notas (32, 552, 636, 68);
    struct Caso { const char* instalada; bool gratis; bool colorEnVersion; juce::Colour colorEtiqueta; bool notasPintadas; };
    // An arrow to the catalog's version, in the plugin's colour, appears only when that version is
    // on offer, and notes only for an update of the user's own copy. The price tag depends on
    // gratis alone.
    const std::vector<Caso> casos {
        { "", true, true, col::acero, false },     // "not installed  2.0"
        { "?", false, true, col::oro, true },      // "?  →  2.0"
        { "1.0", false, true, col::oro, true },    // "1.0  →  2.0"
        { "2.0", true, false, col::acero, false }, // "2.0" alone
        { "3.0", false, false, col::oro, false },
        { "sistema 1.0", false, true, col::oro, false },  // "installed by the system 1.0  →  2.0"
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.instalada);
        auto p = plugin (caso.instalada);
        p.gratis = caso.gratis;
        tarjeta.poner (p, false);
        // The areas examined lie outside the picture's rows, so there is no need to wait for the
        // picture thread.
        const auto imagen = tarjeta.createComponentSnapshot (tarjeta.getLocalBounds(), true, 2.0f);

        EXPECT_EQ (contieneColor (imagen, version, colorPlugin, 12), caso.colorEnVersion);
        EXPECT_TRUE (contieneColor (imagen, version, col::tenue, 12));
        EXPECT_TRUE (contieneColor (imagen, etiqueta, caso.colorEtiqueta, 12));
        // The colour of the other price tag must be absent, so a tag painted for the wrong price
        // fails even if both colours are present.
        EXPECT_FALSE (contieneColor (imagen, etiqueta, caso.gratis ? col::oro : col::acero, 12));
        // No notes are added to these plugins, so what appears for an update is the general
        // sentence.
        EXPECT_EQ (contieneColor (imagen, notas, col::tinta, 12), caso.notasPintadas);
    }
}

namespace
{
    // The pixels where two paintings of a card differ: what one text drew.
    struct Diferencia
    {
        // primeraFuera is set only when fuera is above zero; it serves to name a place in the
        // failure message.
        int dentro = 0, fuera = 0;
        juce::Rectangle<int> primeraFuera;
    };

    // Walks the size of a, so both images must be equally large. Differences within a tolerance of
    // 6 are ignored.
    Diferencia diferencia (const juce::Image& a, const juce::Image& b, const juce::RectangleList<int>& cajas)
    {
        Diferencia d;

        for (int y = 0; y < a.getHeight(); ++y)
        {
            for (int x = 0; x < a.getWidth(); ++x)
            {
                if (parecido (a.getPixelAt (x, y), b.getPixelAt (x, y), 6))
                    continue;

                if (cajas.containsPoint ({ x, y }))
                    ++d.dentro;
                else if (d.fuera++ == 0)
                    d.primeraFuera = { x, y, 1, 1 };
            }
        }

        return d;
    }

    // Where the painting holds anything but the panel colour, within an area.
    juce::Rectangle<int> tinta (const juce::Image& imagen, juce::Rectangle<int> area)
    {
        juce::Rectangle<int> r;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (! parecido (imagen.getPixelAt (x, y), col::panel, 6))
                    r = r.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : r.getUnion ({ x, y, 1, 1 });

        return r;
    }
}

TEST_F (PinturaTarjeta, CadaTextoQuedaEnSuCaja)
{
    const auto largo = juce::String ("2.0.0-beta.20261216+build.9876543210-with-a-very-long-suffix");
    const auto conSaltos = juce::String ("A first line of the description\nA second line\r\nAnd a third one, long enough to run over the card");

    // Each case changes one text from a short form to a long one; every pixel that changes lies in
    // that text's box (the version also names the button), and the price tag stays as it was.
    struct Caso
    {
        const char* nombre;
        std::function<void (gestor::Plugin&)> corto, largo;
        // A width of 0 stands for the whole inner width, filled in once the card's size is known.
        std::vector<juce::Rectangle<int>> cajas;   // in a card of width W, inner width IW = W - 32
    };

    const auto cajaBoton = [] (int w) { return juce::Rectangle<int> (16, 314, w - 32, 34); };
    // The long installed version is "1.0-rc" followed by what comes after the first hyphen of
    // largo, so it is still older than the catalog's and the card keeps showing an update.
    const std::vector<Caso> casos {
        { "long version, not installed", [] (gestor::Plugin& p) { p.instalada = instaladaDe (""); },
          [&] (gestor::Plugin& p) { p.instalada = instaladaDe (""); p.version = largo; }, { { 16, 0, 0, 32 } } },
        { "long installed and catalog versions", [] (gestor::Plugin& p) { p.instalada = instaladaDe ("1.0"); },
          [&] (gestor::Plugin& p) { p.instalada = instaladaDe ("1.0-rc" + largo.fromFirstOccurrenceOf ("-", false, false)); p.version = largo; }, { { 16, 0, 0, 32 } } },
        { "long system and catalog versions, from not installed", [] (gestor::Plugin&) {},
          [&] (gestor::Plugin& p) { p.delSistema = instaladaDe ("1.0-rc" + largo.fromFirstOccurrenceOf ("-", false, false)); p.version = largo; }, { { 16, 0, 0, 32 }, { 16, 246, 0, 26 } } },   // the badge names the new state
        { "description with line breaks", [] (gestor::Plugin& p) { p.descripcionEn = p.descripcionEs = ""; },
          [&] (gestor::Plugin& p) { p.descripcionEn = p.descripcionEs = conSaltos; }, { { 16, 220, 0, 22 } } },
        { "name with a line break", [] (gestor::Plugin& p) { p.nombre = "R"; },
          [&] (gestor::Plugin& p) { p.nombre = "Raz\nwith a name far too long for any card"; }, { { 16, 192, 0, 28 } } },
        { "notes with line breaks", [] (gestor::Plugin& p) { p.instalada = instaladaDe ("1.0"); p.novedades.add ({ "2.0", "x", "x" }); },
          [&] (gestor::Plugin& p) { p.instalada = instaladaDe ("1.0"); p.novedades.add ({ "2.0", conSaltos + "\n" + conSaltos, conSaltos + "\n" + conSaltos }); },
          { { 16, 276, 0, 34 } } },
    };

    for (const auto ancho : { 350, 332 })   // the cards of a window 1100 and 380 wide
    {
        tarjeta.setSize (ancho, 364);

        for (const auto en : { true, false })
        {
            IdiomaFijo idioma (en);

            for (const auto& caso : casos)
            {
                SCOPED_TRACE (juce::String (caso.nombre) + (en ? " en " : " es ") + juce::String (ancho));
                // Both start as not installed, and each function sets whatever else its case
                // needs, so the two cards differ only in what the case changes.
                auto corto = plugin ("");
                auto conLargo = plugin ("");
                caso.corto (corto);
                caso.largo (conLargo);
                const auto a = pintada (corto);
                const auto b = pintada (conLargo);

                // The price tag, as painted beside the short text, at the right of the top row.
                const auto etiqueta = tinta (a, { ancho / 2, 1, ancho / 2 - 16, 31 }).expanded (1);
                juce::RectangleList<int> cajas;

                for (auto c : caso.cajas)
                    cajas.add (c.getWidth() > 0 ? c : c.withWidth (ancho - 32));

                // Allowed in every case because the version is also part of the button's text.
                cajas.add (cajaBoton (ancho));

                // A box in the top row spans the full inner width and so covers the price tag as
                // well. Cutting the tag out makes a long version that runs into it count as a
                // change outside.
                if (caso.cajas.front().getY() == 0)
                    cajas.subtract (etiqueta);

                const auto d = diferencia (a, b, cajas);
                // Without this a text that was never painted would pass, since nothing outside its
                // box would change either.
                EXPECT_GT (d.dentro, 20) << "the text shows";
                EXPECT_EQ (d.fuera, 0) << "first at " << d.primeraFuera.toString();
            }
        }
    }
}
