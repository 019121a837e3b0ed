/*
 * Lays out, paints and wires the main window, and turns clicks and keys into calls on the
 * controller. State comes back the other way: when the controller reports a change, refrescar
 * rereads it, sets the buttons, lays the window out again, refills the cards in view and asks any
 * question that waits. Layout and painting share finCabecera, which resized computes and paint
 * uses to keep the title clear of the header's buttons. Scrolling and resizing pass through
 * mostrarTarjetas too, without a refill. Keyboard focus travels by position in the catalog rather
 * than by existing components, and scrolls to a card before handing over its button.
 */
#include "Ventana.h"
#include "Estilo.h"
#include "Medidas.h"
#include "Paleta.h"
#include "Tarjeta.h"
#include <base/Idioma.h>
#include <base/Programa.h>
#include <catalogo/Versiones.h>
#include <disco/CarpetasUsuario.h>
#include <disco/Lugares.h>
#include <sistema/Lanzamiento.h>

#include <algorithm>
#include <cmath>

// Members are built in the order the class declares them, not the order written here: ajustes
// comes before controlador, which keeps using it, and controlador before lista, which reads the
// controller's own plugin array. Moving those declarations would hand out references to objects
// not yet built. The lambda gives the controller a way to post work to the message thread, where
// components may be touched.
Ventana::Ventana (const juce::String& rutaCatalogo)
    : ajustes (gestor::archivoAjustes(), gestor::carpetaPersonal() != juce::File()),
      controlador (gestor::Origen::pedido (rutaCatalogo), gestor::conjuntoDeLaCompilacion (gestor::numeroClaves, gestor::clavesPublicas, gestor::clavesReserva), ajustes, *this, [] (std::function<void()> f) { juce::MessageManager::callAsync (std::move (f)); }),
      lista (controlador.catalogo().plugins),
      captura (*this)
{
    ingles = idiomaElegido (ajustes) == "en";

    for (auto* boton : { &botonComprobar, &botonTodo, &botonIdioma, &botonGestor })
        addAndMakeVisible (boton);

    estiloBoton (botonComprobar, false, {});
    estiloBoton (botonIdioma, false, {});
    estiloBoton (botonGestor, false, col::oro);
    // Hidden until refrescar learns from the controller that there is a newer manager; resized
    // gives it room in the header just while it is visible.
    botonGestor.setVisible (false);

    botonComprobar.onClick = [this] { cargar(); };
    // The role is decided by the controller's state at the moment of the click, not by the label
    // the button happens to show.
    botonTodo.onClick = [this]
    {
        if (controlador.actualizandoTodo())
            controlador.cancelar();
        else
            controlador.actualizarTodo();
    };
    botonIdioma.onClick = [this] { cambiarIdioma(); };
    botonGestor.onClick = [this] { autoactualizar(); };

    // While a plugin is being installed on its own, its card's button cancels. The check for an
    // empty id matters because instalandoSolo is empty when there is no such install, and a plugin
    // without an id would otherwise match it and cancel instead of installing.
    lista.alPulsar = [this] (const gestor::Plugin& plugin)
    {
        if (plugin.id.isNotEmpty() && plugin.id == controlador.instalandoSolo())
            controlador.cancelar();
        else
            instalar ({ plugin });
    };
    lista.alElegir = [this] (const gestor::Plugin& plugin, Eleccion eleccion) { elegir (plugin, eleccion); };
    visor.alMoverse = [this] { mostrarTarjetas (false); };
    // The false keeps ownership here: lista is a member, and a viewport that owned it would delete
    // it a second time.
    visor.setViewedComponent (&lista, false);
    visor.setWantsKeyboardFocus (false);   // its keys scroll; the keyboard's stops are the buttons
    visor.setScrollBarsShown (true, false, false, false);
    addAndMakeVisible (visor);

    // Calls resized at once, so it comes after the viewport has its content and its callback.
    setSize (1100, 760);

    // Without a home folder no job starts, and the window only says why.
    if (controlador.sinHogar())
        refrescar();
    else
        cargar();
}

Ventana::~Ventana()
{
    // A button that goes with the focus hands it on through the window's stops, which read members
    // already gone by then.
    if (hasKeyboardFocus (true))
        giveAwayKeyboardFocus();
}

void Ventana::capturarEn (const juce::File& archivo)
{
    captura.pedirEn (archivo);
}

void Ventana::cargar()
{
    controlador.comprobar();
}

void Ventana::instalar (const juce::Array<gestor::Plugin>& plugins)
{
    controlador.instalar (plugins);
}

void Ventana::autoactualizar()
{
    controlador.autoactualizar();
}

void Ventana::aviso (const juce::String& mensaje, bool error)
{
    controlador.avisar (mensaje, error);
}

void Ventana::activada()
{
    controlador.releerInstaladas();
}

// Asks the application to quit the way the system would, which leaves the decision and the closing
// steps to its own handler.
void Ventana::gestorNuevoIniciado()
{
    if (auto* aplicacion = juce::JUCEApplicationBase::getInstance())
        aplicacion->systemRequestedQuit();
}

void Ventana::cambiarIdioma()
{
    // The language changes in memory first, so it holds for this session even when writing the
    // setting fails; the failure notice is then already in the new language.
    ingles = ! ingles;
    ajustes.setValue ("idioma", ingles ? "en" : "es");

    if (const auto& guardado = ajustes.guardado(); guardado.failed())
        aviso (texto ("The language will not be kept: ", "El idioma no se guardará: ") + guardado.getErrorMessage(), true);

    refrescar();
}

void Ventana::elegir (const gestor::Plugin& plugin, Eleccion eleccion)
{
    switch (eleccion)
    {
        case Eleccion::instalar:
            instalar ({ plugin });
            break;

        case Eleccion::volver:
            controlador.volver (plugin.id);
            break;

        case Eleccion::desinstalar:
            controlador.desinstalar (plugin.id);
            break;

        case Eleccion::mostrarCarpeta:
            if (auto r = gestor::abrirConElEscritorio (gestor::carpetaDeSuBundle (plugin)); r.failed())
                aviso (r.getErrorMessage(), true);
            break;

        case Eleccion::verNotas:
            mostrarNotas (plugin);
            break;
    }
}

void Ventana::mostrarNotas (const gestor::Plugin& plugin)
{
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::NoIcon)
                                      .withTitle (plugin.nombre + " " + plugin.version)
                                      .withMessage (notasDeLaVersion (plugin))
                                      .withButton (texto ("Close", "Cerrar"))
                                      .withAssociatedComponent (this),
                                  [] (int) {});   // without a callback the window would be shown modally, stopping the window behind it
}

// An uninstall whose bundles cannot go to the Trash, which is on another disk, waits for the user to
// say whether to delete them for good.
void Ventana::preguntarPorLaPapelera()
{
    // Every refresh comes through here, and many can happen while the dialog is open; the flag
    // keeps a second copy of the question from opening.
    if (preguntando || controlador.papeleraPorConfirmar().isEmpty())
        return;

    // Raised before showAsync, which returns at once and delivers the answer later through the
    // callback.
    preguntando = true;
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                      .withTitle (texto ("Uninstall", "Desinstalar"))
                                      .withMessage (controlador.preguntaPapelera())
                                      .withButton (texto ("Delete for good", "Borrar para siempre"))
                                      .withButton (texto ("Cancel", "Cancelar"))
                                      .withAssociatedComponent (this),
                                  [ventana = juce::Component::SafePointer<Ventana> (this)] (int boton)
                                  {
                                      // The window may have been destroyed while the question was
                                      // open; the SafePointer is then null and the answer is
                                      // dropped.
                                      if (ventana == nullptr)
                                          return;

                                      // Lowered before the answer is passed on, so that a refresh
                                      // set off by the answer can ask again if something still
                                      // waits.
                                      ventana->preguntando = false;
                                      // Just the result 1, the delete button, counts as consent;
                                      // any other result answers no.
                                      ventana->controlador.responderPapelera (boton == 1);
                                  });
}

void Ventana::refrescar()
{
    const auto ocupado = controlador.ocupado();
    const auto inactivos = controlador.botonesInactivos();
    const auto pendientes = controlador.pendientes();
    const auto& catalogo = controlador.catalogo();

    botonComprobar.setButtonText (texto ("CHECK", "COMPROBAR"));
    // The label names the language a click switches to, not the current one, and the tooltip is
    // written in that language.
    botonIdioma.setButtonText (ingles ? "ES" : "EN");
    botonIdioma.setTooltip (juce::String::fromUTF8 (ingles ? "Cambiar a español" : "Switch to English"));
    const auto cancelaTodo = controlador.actualizandoTodo();
    botonTodo.setButtonText (cancelaTodo ? texto ("CANCEL", "CANCELAR") : texto ("UPDATE ALL", "ACTUALIZAR TODO") + " (" + juce::String (pendientes) + ")");
    estiloBoton (botonTodo, ! cancelaTodo, {});
    // As a cancel button it stays enabled even though a job is running. Otherwise it needs at
    // least one pending update and no job that blocks the buttons.
    botonTodo.setEnabled (cancelaTodo || (pendientes > 0 && ! inactivos));
    botonComprobar.setEnabled (! ocupado && ! controlador.sinHogar());
    botonGestor.setVisible (controlador.hayGestorNuevo());
    botonGestor.setEnabled (! inactivos);
    botonGestor.setButtonText (texto ("NEW MANAGER ", "NUEVO GESTOR ") + catalogo.versionGestor);

    // Called by hand because showing or hiding botonGestor does not change the window's size, so
    // JUCE would not lay it out again. It has to follow setVisible above, which it reads.
    resized();
    mostrarTarjetas (true);
    repaint();
    preguntarPorLaPapelera();
}

void Ventana::resized()
{
    auto resto = getLocalBounds();
    auto cabecera = resto.removeFromTop (medida::altoCabecera);
    botonIdioma.setBounds (cabecera.removeFromRight (56).reduced (10, 12));

    if (botonGestor.isVisible())
        botonGestor.setBounds (cabecera.removeFromRight (180).reduced (4, 12));

    // With a window 1100 wide, the language button's strip spans 1044 to 1100 and its inset of 10
    // gives 1054. With the manager button visible, its strip starts at 864 and the inset of 4
    // gives 868.
    finCabecera = (botonGestor.isVisible() ? botonGestor : botonIdioma).getX();

    resto.removeFromBottom (medida::altoPie);
    auto fila = resto.removeFromTop (medida::altoFilaBotones).reduced (medida::margenVentana, 12);
    botonComprobar.setBounds (fila.removeFromLeft (120));
    fila.removeFromLeft (medida::separacion);
    botonTodo.setBounds (fila.removeFromRight (220));
    visor.setBounds (resto.reduced (medida::margenVentana, 0));

    // The scroll bar's width is kept free whether it shows or not, so cards never move when it appears.
    lista.colocar (juce::jmax (0, visor.getWidth() - visor.getScrollBarThickness()));
    // Setting the viewport's bounds may already have shown cards by the previous layout; this pass
    // uses the cells lista.colocar has just placed.
    mostrarTarjetas (false);
}

// The keyboard's way through the window. The card list holds only the cards in view, so the way to a
// card out of view goes through the catalog and scrolls the card into view.
struct Ventana::Recorrido : juce::ComponentTraverser
{
    explicit Recorrido (Ventana& v) : ventana (v) {}

    juce::Component* getDefaultComponent (juce::Component*) override { return ventana.paradaTras (nullptr, true); }
    juce::Component* getNextComponent (juce::Component* actual) override { return ventana.paradaTras (actual, true); }
    juce::Component* getPreviousComponent (juce::Component* actual) override { return ventana.paradaTras (actual, false); }

    // Those that exist: the cards in view.
    std::vector<juce::Component*> getAllComponents (juce::Component*) override
    {
        // Asks the list for buttons that exist and skips null ones. It must not go through
        // paradaTras, which scrolls the list as it looks for a stop.
        std::vector<juce::Component*> todas;

        for (auto* boton : ventana.botonesFijos())
            if (boton->isShowing() && boton->isEnabled())
                todas.push_back (boton);

        for (int i = 0; i < ventana.controlador.catalogo().plugins.size(); ++i)
            for (const auto delMenu : { false, true })
                if (auto* boton = ventana.lista.botonDe (i, delMenu); boton != nullptr && boton->isEnabled())
                    todas.push_back (boton);

        return todas;
    }

    Ventana& ventana;
};

std::unique_ptr<juce::ComponentTraverser> Ventana::createKeyboardFocusTraverser()
{
    return std::make_unique<Recorrido> (*this);
}

juce::Component* Ventana::paradaTras (const juce::Component* actual, bool adelante)
{
    const auto fijas = botonesFijos();
    const auto numeroFijas = (int) fijas.size();
    const auto& plugins = controlador.catalogo().plugins;

    // Each card has two stops: its button, when it acts, and its menu's, always.
    const auto total = numeroFijas + 2 * plugins.size();

    // Starts just outside the range, so that the first step lands on an end. With 4 fixed buttons
    // and 3 plugins total is 10: forwards, -1 leads to 0; backwards, 10 leads to 9. A component
    // that is no stop keeps this start.
    auto desde = adelante ? -1 : total;

    if (const auto f = (int) (std::find (fijas.begin(), fijas.end(), actual) - fijas.begin()); f < numeroFijas)
        desde = f;
    else if (const auto i = lista.indiceDe (actual); i >= 0)
        desde = numeroFijas + 2 * i + (actual == lista.botonDe (i, true) ? 1 : 0);

    // Runs a full round, so the last step comes back to the current stop: when it is the only one
    // that acts, focus stays there.
    for (int paso = 1; paso <= total; ++paso)
    {
        // The remainder of a negative number is negative in C++, hence the second one. Going back
        // from 0 with a total of 10, -1 becomes 9.
        const auto p = ((desde + (adelante ? paso : -paso)) % total + total) % total;

        if (p < numeroFijas)
        {
            if (fijas[(size_t) p]->isShowing() && fijas[(size_t) p]->isEnabled())
                return fijas[(size_t) p];

            continue;
        }

        // Undoes the numbering: with 4 fixed buttons, position 4 is card 0's own button, and
        // position 9 gives 5 / 2 = 2 with remainder 1, the menu button of card 2.
        const auto i = (p - numeroFijas) / 2;
        const auto delMenu = (p - numeroFijas) % 2 == 1;
        const auto& plugin = plugins.getReference (i);
        const auto& enCurso = controlador.instalandoSolo();

        // Worked out from the plugin's data, because a card out of view has no button to ask
        // whether it is enabled. Scrolling happens for the chosen stop alone, not for those passed
        // over.
        if (delMenu || Tarjeta::accionActiva (plugin, controlador.botonesInactivos(), enCurso.isNotEmpty() && plugin.id == enCurso))
            return mostrarPlugin (i, delMenu);
    }

    // Reached when no fixed button acts and the catalog is empty, since the menu stop of any card
    // ends the search.
    return nullptr;
}

juce::Button* Ventana::mostrarPlugin (int i, bool delMenu)
{
    const auto celda = lista.celda (i);
    const auto vista = visor.getViewArea();
    auto y = vista.getY();

    // Tested first: a card taller than the view is aligned by its bottom, where its buttons are,
    // and the top is cut off. A card from 0 to 500 in a view 300 high gives y = 200. The later
    // cases move just far enough, and a card wholly in view leaves y as it was.
    if (celda.getHeight() > vista.getHeight())
        y = celda.getBottom() - vista.getHeight();
    else if (celda.getY() < vista.getY())
        y = celda.getY();
    else if (celda.getBottom() > vista.getBottom())
        y = celda.getBottom() - vista.getHeight();

    // Has to come before botonDe: moving the view calls alMoverse, which shows the cards of the
    // new area, and until then a card out of view has no button to return.
    visor.setViewPosition (vista.getX(), y);
    return lista.botonDe (i, delMenu);
}

bool Ventana::keyPressed (const juce::KeyPress& tecla)
{
    // JUCE's buttons answer Return; Space presses them too, as on every desktop.
    auto* boton = dynamic_cast<juce::Button*> (juce::Component::getCurrentlyFocusedComponent());

    // Space is taken only without modifiers and for an enabled button inside this window;
    // returning false lets any other key carry on to whoever else handles it.
    if (tecla.getKeyCode() != juce::KeyPress::spaceKey || tecla.getModifiers().isAnyModifierKeyDown() || boton == nullptr
        || ! isParentOf (boton) || ! boton->isEnabled())
        return false;

    boton->triggerClick();
    return true;
}

void Ventana::mostrarTarjetas (bool rellenar)
{
    lista.mostrar (visor.getViewArea(), controlador.botonesInactivos(), controlador.instalandoSolo(), rellenar);
}

void Ventana::paint (juce::Graphics& g)
{
    const auto ancho = getWidth();
    const auto alto = getHeight();
    const auto cabecera = juce::jmin (medida::altoCabecera, alto);
    const auto margen = medida::margenVentana;
    // The title gets up to 190 pixels, less when the window or the header's buttons leave less,
    // and zero rather than a negative width in a very narrow window.
    const auto titulo = juce::jmin (190, juce::jmax (0, juce::jmin (ancho - 2 * margen, finCabecera - medida::separacion - margen)));
    const auto pie = juce::Rectangle<int> (margen, alto - juce::jmin (medida::altoPie, alto), juce::jmax (0, ancho - 2 * margen), juce::jmin (medida::altoPie, alto));

    g.fillAll (col::fondo);

    g.setColour (col::tinta);
    g.setFont (fuente (21.0f, true).withExtraKerningFactor (0.12f));
    g.drawText ("QUORVEL", margen, 0, titulo, cabecera, juce::Justification::centredLeft, true);

    // The divider and the subtitle only where the subtitle fits whole before the header's buttons.
    const auto subtitulo = texto ("PLUGIN MANAGER", "GESTOR DE PLUGINS");
    const auto letraSubtitulo = fuente (12.0f, true).withExtraKerningFactor (0.18f);
    const auto inicioSubtitulo = margen + titulo + 20;

    // The measured width is rounded up, so that a fraction of a pixel cannot clip the last letter;
    // the subtitle is drawn without an ellipsis.
    if (inicioSubtitulo + (int) std::ceil (anchoDe (letraSubtitulo, subtitulo)) <= finCabecera - medida::separacion)
    {
        g.setColour (col::linea);
        g.drawVerticalLine (margen + titulo, 12.0f, 44.0f);

        g.setColour (col::tenue);
        g.setFont (letraSubtitulo);
        g.drawText (subtitulo, inicioSubtitulo, 0, finCabecera - medida::separacion - inicioSubtitulo, cabecera, juce::Justification::centredLeft, false);
    }

    g.setColour (col::linea);
    g.drawHorizontalLine (medida::altoCabecera, 0.0f, (float) ancho);
    g.drawHorizontalLine (pie.getY(), 0.0f, (float) ancho);

    const auto& aviso = controlador.aviso();
    g.setColour (aviso.error ? col::error : col::tenue);
    g.setFont (fuente (12.5f, false));
    g.drawText (aviso.texto, pie, juce::Justification::centredLeft, true);

    g.setColour (col::tenue);
    g.drawText ("v" + gestor::versionPrograma, pie, juce::Justification::centredRight, true);
}
