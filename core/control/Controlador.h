#pragma once

#include <base/Corte.h>
#include <base/Resultado.h>
#include <catalogo/Catalogo.h>
#include <catalogo/ConjuntoClaves.h>
#include <catalogo/Origen.h>
#include <imagenes/RecogidaImagenes.h>
#include <red/Reanudacion.h>
#include <juce_core/juce_core.h>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace gestor
{

// The notice at the foot of the window: its text and whether it tells of a failure.
struct Aviso
{
    juce::String texto;
    bool error = false;
};

// The program's state and its jobs, apart from the window that shows them: the catalog shown,
// whether this start's check has accepted it, the notice, and the one background thread, "gestor",
// that runs one job at a time (the catalog check, an installation, the self-update). Every call is
// made on the owner's thread (the window's message thread), where the state lives; a job copies what
// it needs when it starts, never touches that state, and hands everything back through entrega,
// which runs a closure on the owner's thread later and drops it once the owner is gone. What
// changed is then told to the oyente there.
class Controlador : private juce::Thread
{
public:
    struct Oyente
    {
        virtual ~Oyente() = default;

        // The catalog, the notice or the busy state changed.
        virtual void cambiado() = 0;

        // A picture of the catalog reached the cache; after the last one, imagenesTraidas.
        virtual void imagenLlegada() = 0;
        virtual void imagenesTraidas() = 0;

        // The new manager is in place and started: this one is to end.
        virtual void gestorNuevoIniciado() = 0;
    };

    using Entrega = std::function<void (std::function<void()>)>;

    // claves: the set of keys the program was built with, one of which a catalog from the web must
    // be signed with, and one of its backup keys a new manager (none: no signature is asked of a
    // catalog, and no new manager is accepted); a later set this user's managers have accepted
    // stands for it, and one a catalog's check walks to is kept. ajustes keeps, between starts, the
    // newest publication time accepted from the origin. Without a usable home folder no job ever
    // starts and the notice says why. What a self-update left of the manager it replaced goes now.
    Controlador (const Origen& origen, const ConjuntoClaves& claves, juce::PropertySet& ajustes, Oyente& oyente, Entrega entrega);
    ~Controlador() override;

    // Job starts; each is dropped silently while another job runs and always without a home folder,
    // and an install or a self-update also until this start's check has accepted a catalog.
    // actualizarTodo installs every outdated plugin that can be installed and leaves each other one
    // as it was: its notice then says how many were installed and names each that was not and why
    // ("3 instalados; ZamEQ2 2.0 necesita un Linux más nuevo que este (GLIBC_2.38)").
    void comprobar();
    void instalar (const juce::Array<Plugin>& plugins);
    void actualizarTodo();

    // Installs plugins named together, as a terminal names them: as with actualizarTodo, one that
    // cannot be installed holds back no other, and the notice names each that was not.
    void instalarCadaUno (const juce::Array<Plugin>& plugins);
    void autoactualizar();

    // Uninstalls a plugin this program installed (Plugin::instaladoPorElGestor): its bundles go to
    // the desktop's Trash, and the card then shows it not installed. Where the Trash is on another
    // disk than the VST3 folder, the user is asked once whether to delete it for good instead
    // (papeleraPorConfirmar), and the answer is kept in the settings.
    void desinstalar (const juce::String& id);

    // Puts back the version an update of the plugin kept (Plugin::versionAnterior).
    void volver (const juce::String& id);

    // The id of the plugin whose uninstall waits for the user's answer, since the Trash is on
    // another disk (empty when none), the question as the window asks it, and the answer: true
    // deletes the bundles for good, now and at every later uninstall; false leaves the plugin
    // installed, and later uninstalls then only say why they cannot use the Trash.
    const juce::String& papeleraPorConfirmar() const noexcept { return porConfirmar; }
    juce::String preguntaPapelera() const;
    void responderPapelera (bool borrarDelTodo);

    // Stops the install that runs, at once: its work folder goes, the plugins are left as they were,
    // what its download brought is kept for the next install to resume, and the notice says that it
    // was cancelled. Nothing happens when no install runs.
    void cancelar();

    // The id of the plugin whose install alone runs, as its card asks for it (empty when none), and
    // whether the job that runs updates every outdated plugin: the button that started either then
    // stops it.
    juce::String instalandoSolo() const;
    bool actualizandoTodo() const;

    // How an install's download that broke is tried again; an install copies it as it starts.
    Reintentos reintentos;

    // Whether an accepted catalog's pictures are fetched for its cards; a run without cards wants none.
    bool traerImagenes = true;

    // Reads again what the VST3 folder holds of the catalog shown, as another manager may have
    // installed meanwhile, and tells the oyente when that changed. Nothing while a job runs: each
    // reads it as it ends.
    void releerInstaladas();

    // Posts a notice; callable from any thread.
    void avisar (const juce::String& texto, bool error);

    const Origen& origen() const noexcept { return origenCatalogo; }
    const Catalogo& catalogo() const noexcept { return actual; }
    const Aviso& aviso() const noexcept { return ultimoAviso; }
    bool sinHogar() const noexcept { return faltaHogar; }

    // A job runs.
    bool ocupado() const { return isThreadRunning(); }

    // Whether the install and update buttons are off: while a job runs, and until this start's
    // check has accepted a catalog, since one kept from an earlier start may since have expired or
    // been withdrawn.
    bool botonesInactivos() const { return ocupado() || ! aceptado; }

    // The outdated plugins of the catalog shown, and whether it offers a manager newer than this one.
    int pendientes() const;
    bool hayGestorNuevo() const;

private:
    // What an install was asked for: its plugins, whether by update-all, and whether each plugin
    // that cannot be installed is left aside for the others.
    struct InstalacionPedida
    {
        juce::Array<Plugin> plugins;
        bool todos = false;
        bool cadaUnoAparte = false;
    };

    void run() override;
    void empezar (std::function<void()> trabajo, std::optional<InstalacionPedida> instalacion = {});
    void pedirInstalacion (const InstalacionPedida& pedida);
    void comprobarEnSegundoPlano (const juce::String& ultimoPublicado, bool mostrarGuardado);
    void instalarEnSegundoPlano (const juce::Array<Plugin>& plugins, bool cadaUnoAparte, Catalogo copia, const Reintentos& tras);
    void autoactualizarEnSegundoPlano (const Catalogo& copia);
    void aplicar (Catalogo nuevo, juce::StringArray porTraer);
    void empezarRetirada (const juce::String& id, bool desinstalando);
    void retirarEnSegundoPlano (const Plugin& plugin, bool desinstalando, bool borrarSiLejos, Catalogo copia);
    void acabarRetirada (Catalogo nuevo, const Plugin& plugin, const Resultado& resultado, const juce::String& aviso);
    void acabarInstalacion (Catalogo nuevo, const Resultado& resultado, int pedidos, int puestos, const juce::StringArray& apartados,
                            const juce::StringArray& cargados);
    void poner (const Aviso& nuevo);

    // Runs cambio on the owner's thread, later, unless the controller is gone by then.
    void entregar (std::function<void (Controlador&)> cambio);

    // The setting that keeps the newest publication time accepted from the origin.
    juce::String claveDelPublicado() const;

    const Origen origenCatalogo;
    const ConjuntoClaves claves;
    juce::PropertySet& ajustes;
    Oyente& oyente;
    const Entrega entrega;
    const bool faltaHogar;
    Catalogo actual;
    bool aceptado = false;
    Aviso ultimoAviso;
    juce::String porConfirmar;
    std::function<void()> tarea;
    std::optional<InstalacionPedida> instalacionEnCurso;   // of the job that runs or ran last, when an install
    std::unique_ptr<RecogidaImagenes> recogida;
    std::atomic<bool> tareaAcabada { false };
    Corte corte;   // cut when the thread is asked to stop

    // Closures posted to the owner hold a copy of yo, made here on the owner's thread, and do nothing
    // once the controller is gone.
    JUCE_DECLARE_WEAK_REFERENCEABLE (Controlador)
    const juce::WeakReference<Controlador> yo { this };

    JUCE_DECLARE_NON_COPYABLE (Controlador)
};

} // namespace gestor
