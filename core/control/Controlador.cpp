#include "Controlador.h"
#include <autoactualizacion/Autoactualizacion.h>
#include <base/Fecha.h>
#include <base/Idioma.h>
#include <base/Programa.h>
#include <base/Version.h>
#include <catalogo/CatalogoGuardado.h>
#include <catalogo/Comprobacion.h>
#include <catalogo/Registro.h>
#include <catalogo/Versiones.h>
#include <control/AvisoDescarga.h>
#include <control/Limpieza.h>
#include <disco/CarpetasUsuario.h>
#include <disco/Lugares.h>
#include <disco/Nombres.h>
#include <imagenes/Imagenes.h>
#include <instalacion/Instalacion.h>
#include <instalacion/Retirada.h>
#include <sistema/Procesos.h>

namespace gestor
{

namespace
{
    // While a job of another manager of this account runs, a job of this one waits for it.
    juce::String esperandoOtroGestor()
    {
        return texto ("Waiting for another Quorvel manager…", "Esperando a otro gestor de Quorvel…");
    }

    // Only a network that answers nothing at all, or with a login page of its own, is worth asking
    // about, and a publication half done worth waiting for; every other failure is named as it is,
    // and a local file that cannot be read by its path.
    juce::String textoDelFallo (const Resultado& r, const Origen& origen)
    {
        if (r.es (Resultado::Tipo::sinConexion))
            return texto ("Could not read the catalog. Are you online?", "No se pudo leer el catálogo. ¿Hay conexión a internet?");

        if (r.es (Resultado::Tipo::portal))
            return texto ("The network asks you to sign in (portal): open the browser", "La red pide iniciar sesión (portal): abre el navegador");

        if (r.es (Resultado::Tipo::publicando))
            return texto ("The maker is publishing; try again in a few minutes", "El fabricante está publicando; prueba dentro de unos minutos");

        if (r.es (Resultado::Tipo::claveDesconocida))
            return texto ("Catalog signed with a key this manager does not know: download the manager again from the maker's website",
                          "Catálogo firmado con una clave que este gestor no conoce: descarga el gestor de nuevo desde la web del fabricante");

        if (r.es (Resultado::Tipo::ilegible) && ! origen.esWeb())
            return texto ("Could not read the catalog ", "No se puede leer el catálogo ") + origen.archivo().getFullPathName();

        return r.getErrorMessage();
    }

    // The setting that keeps the user's answer for a Trash on another disk: "borrar" or "conservar".
    const char* const clavePapelera = "papelera en otro disco";

    juce::String segunIdioma (const juce::String& en, const juce::String& es)
    {
        return ingles ? en : es;
    }

    // The libraries of a plugin's bundles in the VST3 folder now: its own and those the record says
    // came with it.
    std::vector<ArchivoMapeado> bibliotecasDelPlugin (const Plugin& p)
    {
        const auto vst3 = carpetaVst3().getLinkedTarget();
        juce::StringArray nombres { p.bundle + ".vst3" };

        const auto registro = Registro::leer (archivoRegistro());

        if (const auto* c = registro.de (p.id))
            for (const auto& b : c->bundles)
                nombres.addIfNotAlreadyThere (b.nombre);

        std::vector<ArchivoMapeado> todas;

        for (const auto& n : nombres)
            if (esNombreSimple (n))
                for (const auto& a : bibliotecasDe (hijo (vst3, n)))
                    todas.push_back (a);

        return todas;
    }

    // A word about the running programs of this user (a DAW) that still have loaded a library of
    // the plugin that the job replaced or removed: the names of the processes, from antes, the
    // libraries before the job. version: the one now in place; empty after an uninstall. Empty
    // when no program holds one.
    juce::String palabraSobreDaws (const Plugin& p, const std::vector<ArchivoMapeado>& antes, const juce::String& version)
    {
        const auto ahora = bibliotecasDelPlugin (p);
        std::vector<ArchivoMapeado> idas;

        for (const auto& a : antes)
            if (std::find (ahora.begin(), ahora.end(), a) == ahora.end())
                idas.push_back (a);

        const auto procesos = procesosQueCargan (idas);

        if (procesos.isEmpty())
            return {};

        const auto quien = procesos.joinIntoString (", ");
        const auto varios = procesos.size() > 1;

        if (version.isEmpty())
            return segunIdioma (quien + (varios ? " have " : " has ") + p.nombre + (varios ? " loaded: restart them to stop using it" : " loaded: restart it to stop using it"),
                                quien + (varios ? " tienen cargado " : " tiene cargado ") + p.nombre
                                    + juce::String::fromUTF8 (varios ? ": reinícialos para que dejen de usarlo" : ": reinícialo para que deje de usarlo"));

        return segunIdioma (quien + (varios ? " have " : " has ") + p.nombre + (varios ? " loaded: restart them to use " : " loaded: restart it to use ") + version,
                            quien + (varios ? " tienen cargado " : " tiene cargado ") + p.nombre
                                + juce::String::fromUTF8 (varios ? ": reinícialos para usar " : ": reinícialo para usar ") + version);
    }

    // How many plugins of an update-all were installed, before those that were not are named.
    juce::String cuantosInstalados (int n)
    {
        if (n == 0)
            return texto ("None installed", "Ninguno instalado");

        return juce::String (n) + (n == 1 ? texto (" installed", " instalado") : texto (" installed", " instalados"));
    }

    // What an install leaves of a plugin that only a system folder held before it: a copy of the
    // user's, which hosts load before the system's, as the notice says ("Raz 2.1.0 instalado para ti:
    // tu copia se usa antes que la del sistema (1.0.0)."). Empty when no plugin went that way.
    juce::String instaladoParaTi (const Catalogo& antes, const Catalogo& despues)
    {
        for (const auto& p : despues.plugins)
        {
            for (const auto& a : antes.plugins)
            {
                if (a.id != p.id || estadoDe (a) != EstadoPlugin::delSistema || ! p.instalada.hay())
                    continue;

                const auto version = a.delSistema.legible() ? " (" + a.delSistema.version() + ")" : juce::String();
                return p.nombre + " " + p.instalada.texto()
                     + texto (" installed for you: your copy is used before the system's", " instalado para ti: tu copia se usa antes que la del sistema")
                     + version + ". ";
            }
        }

        return {};
    }

    // How many of the plugins asked for stand in another version than they did: those that a
    // failure ending an update-all found placed already.
    int cuantosCambiaron (const juce::Array<Plugin>& pedidos, const Catalogo& despues)
    {
        int n = 0;

        for (const auto& p : pedidos)
            for (const auto& q : despues.plugins)
                if (q.id == p.id && q.instalada != p.instalada)
                    ++n;

        return n;
    }
}

Controlador::Controlador (const Origen& o, const ConjuntoClaves& k, juce::PropertySet& a, Oyente& oy, Entrega e)
    : juce::Thread ("gestor"),
      origenCatalogo (o),
      claves (k),
      ajustes (a),
      oyente (oy),
      entrega (std::move (e)),
      faltaHogar (carpetaPersonal() == juce::File())
{
    addListener (&corte);

    // A self-update that started this manager waits to hear that it runs, and keeps the manager it
    // replaced beside it until then.
    avisarArranque();
    borrarEjecutableViejo (juce::File::getSpecialLocation (juce::File::currentExecutableFile));

    // Every job writes below the home folder (the plugins, the pictures, the settings), so without
    // one the window only says why it does nothing.
    if (faltaHogar)
        ultimoAviso = { "No hay carpeta personal", true };
}

Controlador::~Controlador()
{
    recogida.reset();
    stopThread (8000);
    removeListener (&corte);
}

void Controlador::comprobar()
{
    const auto ultimo = ajustes.getValue (claveDelPublicado());
    empezar ([this, ultimo, guardado = ! aceptado] { comprobarEnSegundoPlano (ultimo, guardado); });
}

void Controlador::instalar (const juce::Array<Plugin>& plugins)
{
    pedirInstalacion ({ plugins, false, false });
}

void Controlador::actualizarTodo()
{
    if (const auto porActualizar = desactualizados (actual); ! porActualizar.isEmpty())
        pedirInstalacion ({ porActualizar, true, true });
}

void Controlador::instalarCadaUno (const juce::Array<Plugin>& plugins)
{
    pedirInstalacion ({ plugins, false, true });
}

void Controlador::pedirInstalacion (const InstalacionPedida& pedida)
{
    if (! aceptado)
        return;

    // The catalog is copied here, on the owner's thread, where it changes.
    empezar ([this, plugins = pedida.plugins, aparte = pedida.cadaUnoAparte && pedida.plugins.size() > 1, copia = actual, tras = reintentos]
             { instalarEnSegundoPlano (plugins, aparte, copia, tras); },
             pedida);
}

void Controlador::desinstalar (const juce::String& id)
{
    empezarRetirada (id, true);
}

void Controlador::volver (const juce::String& id)
{
    empezarRetirada (id, false);
}

void Controlador::empezarRetirada (const juce::String& id, bool desinstalando)
{
    if (faltaHogar)
        return;

    // The user pressed for it, so a refusal is told.
    if (ocupado())
    {
        poner ({ texto ("Wait for what is running to finish", "Espera a que acabe lo que está en marcha"), false });
        return;
    }

    for (const auto& p : actual.plugins)
        if (p.id == id)
        {
            porConfirmar = {};
            empezar ([this, plugin = p, desinstalando, borrar = ajustes.getValue (clavePapelera) == "borrar", copia = actual]
                     { retirarEnSegundoPlano (plugin, desinstalando, borrar, copia); });
            return;
        }
}

juce::String Controlador::preguntaPapelera() const
{
    const auto* p = std::find_if (actual.plugins.begin(), actual.plugins.end(), [this] (const Plugin& x) { return x.id == porConfirmar; });
    const auto nombre = p != actual.plugins.end() ? p->nombre : porConfirmar;

    return segunIdioma ("The Trash is on another disk than the VST3 folder: delete " + nombre + " for good?",
                        juce::String::fromUTF8 ("La Papelera está en otro disco que la carpeta VST3: ¿borrar ") + nombre
                            + juce::String::fromUTF8 (" para siempre?"));
}

void Controlador::responderPapelera (bool borrarDelTodo)
{
    if (porConfirmar.isEmpty())
        return;

    const auto id = std::exchange (porConfirmar, {});
    ajustes.setValue (clavePapelera, borrarDelTodo ? "borrar" : "conservar");

    if (borrarDelTodo)
        desinstalar (id);
    else
        poner ({ texto ("Nothing was uninstalled.", "No se ha desinstalado nada."), false });
}


void Controlador::cancelar()
{
    if (ocupado() && instalacionEnCurso.has_value())
        corte.cortar();
}

juce::String Controlador::instalandoSolo() const
{
    if (! ocupado() || ! instalacionEnCurso.has_value() || instalacionEnCurso->todos || instalacionEnCurso->plugins.size() != 1)
        return {};

    return instalacionEnCurso->plugins.getReference (0).id;
}

bool Controlador::actualizandoTodo() const
{
    return ocupado() && instalacionEnCurso.has_value() && instalacionEnCurso->todos;
}

void Controlador::autoactualizar()
{
    if (! aceptado)
        return;

    empezar ([this, copia = actual] { autoactualizarEnSegundoPlano (copia); });
}

void Controlador::avisar (const juce::String& texto, bool error)
{
    entregar ([nuevo = Aviso { texto, error }] (Controlador& c) { c.poner (nuevo); });
}

void Controlador::releerInstaladas()
{
    if (isThreadRunning() || faltaHogar)
        return;

    const auto antes = actual.plugins;
    leerInstaladas (actual);

    for (int i = 0; i < antes.size(); ++i)
    {
        if (antes.getReference (i).instalada != actual.plugins.getReference (i).instalada)
        {
            oyente.cambiado();
            return;
        }
    }
}

int Controlador::pendientes() const
{
    return desactualizados (actual).size();
}

bool Controlador::hayGestorNuevo() const
{
    return actual.archivoGestor.isNotEmpty() && compararVersiones (versionPrograma, actual.versionGestor) < 0;
}

void Controlador::empezar (std::function<void()> trabajo, std::optional<InstalacionPedida> instalacion)
{
    if (isThreadRunning() || faltaHogar)
        return;

    tarea = std::move (trabajo);
    instalacionEnCurso = std::move (instalacion);
    tareaAcabada = false;
    corte.reanudar();
    startThread();
    oyente.cambiado();
}

void Controlador::run()
{
    if (tarea)
        tarea();

    // A job's last notice or completion can reach the owner a moment before this thread has ended,
    // and would then still show it busy: once the thread is gone, show the idle state again. A job
    // started in between clears the flag, and its own start has already shown it.
    tareaAcabada = true;
    entregar ([] (Controlador& c)
    {
        if (c.tareaAcabada)
        {
            c.waitForThreadToExit (-1);
            c.oyente.cambiado();
        }
    });
}

void Controlador::entregar (std::function<void (Controlador&)> cambio)
{
    entrega ([suyo = yo, cambio = std::move (cambio)]
    {
        if (auto* c = suyo.get())
            cambio (*c);
    });
}

void Controlador::poner (const Aviso& nuevo)
{
    ultimoAviso = nuevo;
    oyente.cambiado();
}

juce::String Controlador::claveDelPublicado() const
{
    return "publicado " + origenCatalogo.texto();
}

void Controlador::comprobarEnSegundoPlano (const juce::String& ultimoPublicado, bool mostrarGuardado)
{
    avisar (texto ("Checking versions…", "Comprobando versiones…"), false);

    // Until a catalog is accepted, the plugins of the last one accepted from the same origin show at
    // once, before any network answer, and stay when this check fails.
    if (mostrarGuardado)
        if (auto guardado = catalogoGuardadoDe (origenCatalogo); ! guardado.plugins.isEmpty())
            entregar ([guardado = std::move (guardado)] (Controlador& c) mutable
            {
                if (! c.aceptado)
                {
                    c.actual = std::move (guardado);
                    c.oyente.cambiado();
                }
            });

    // What dead jobs left goes before this start's first job of its own: until a catalog is
    // accepted, no other can have started.
    if (mostrarGuardado)
        limpiarRestosDeTrabajos (juce::File::getSpecialLocation (juce::File::currentExecutableFile));

    Catalogo nuevo;
    Aceptado comprobado;
    const auto conjunto = conjuntoGuardado (claves);

    if (const auto r = comprobarCatalogo (origenCatalogo, nuevo, corte, { conjunto, ultimoPublicado }, &comprobado); r.failed())
    {
        if (! r.es (Resultado::Tipo::cancelado))
            avisar (textoDelFallo (r, origenCatalogo), true);

        return;
    }

    // A set that cannot be kept is walked to again at the next check.
    if (comprobado.conjunto.numero > conjunto.numero)
        guardarConjunto (comprobado.conjunto);

    // Kept for the next start before it shows, as its publication time is; one that cannot be kept
    // only leaves that start showing less and asking for more.
    guardarCopia (origenCatalogo, comprobado.copia);

    auto porTraer = imagenesPorTraer (nuevo, origenCatalogo, comprobado.nuevo, segundosAhora());

    entregar ([nuevo = std::move (nuevo), porTraer = std::move (porTraer)] (Controlador& c) mutable
    {
        c.aplicar (std::move (nuevo), std::move (porTraer));
    });
}

void Controlador::aplicar (Catalogo nuevo, juce::StringArray porTraer)
{
    actual = std::move (nuevo);
    aceptado = true;

    // Kept at once, and whole: the settings file is written beside itself and renamed into place.
    if (actual.firmado)
        ajustes.setValue (claveDelPublicado(), actual.publicado);

    ultimoAviso = { texto ("Checked at ", "Comprobado a las ") + juce::Time::getCurrentTime().formatted ("%H:%M")
                        + juce::String::fromUTF8 ("  ·  ") + origenCatalogo.nombre(),
                    false };
    oyente.cambiado();

    // The pictures come after the cards, each card's as it arrives.
    recogida.reset();

    if (! traerImagenes)
        return;

    recogida = std::make_unique<RecogidaImagenes> (
        std::move (porTraer),
        [this] (const juce::String&) { entregar ([] (Controlador& c) { c.oyente.imagenLlegada(); }); },
        [this] { entregar ([] (Controlador& c) { c.oyente.imagenesTraidas(); }); });
}

void Controlador::instalarEnSegundoPlano (const juce::Array<Plugin>& plugins, bool cadaUnoAparte, Catalogo copia, const Reintentos& tras)
{
    AvisoDescarga descarga ([this] (const juce::String& t) { avisar (t, false); });

    Instalacion como;
    como.origen = origenCatalogo;
    como.carpetaTrabajo = carpetaTrabajoInstalacion();
    como.reintentos = tras;
    como.progreso = [&descarga] (const juce::String& t) { descarga.empezar (texto ("Downloading ", "Descargando ") + t + juce::String::fromUTF8 ("…")); };
    como.avance = [&descarga] (juce::int64 recibidos, juce::int64 total) { descarga.avanzar (recibidos, total); };
    como.instalando = [&descarga] (const juce::String& nombre)
    {
        descarga.empezar (texto ("Installing ", "Instalando ") + nombre + juce::String::fromUTF8 ("…"));
    };
    como.exigirSumas = copia.firmado;
    como.esperando = [&descarga] { descarga.empezar (esperandoOtroGestor()); };

    std::vector<std::vector<ArchivoMapeado>> antes;

    for (const auto& p : plugins)
        antes.push_back (bibliotecasDelPlugin (p));

    juce::StringArray apartados;
    const auto resultado = instalarPlugins (plugins, como, copia, corte, cadaUnoAparte ? &apartados : nullptr);
    const auto puestos = cuantosCambiaron (plugins, copia);
    juce::StringArray cargados;

    // Plugins placed before a failure that ended the job were replaced all the same.
    for (int i = 0; i < plugins.size(); ++i)
        if (const auto palabra = palabraSobreDaws (plugins.getReference (i), antes[(size_t) i], plugins.getReference (i).version); palabra.isNotEmpty())
            cargados.add (palabra);

    entregar ([copia = std::move (copia), resultado, pedidos = plugins.size(), puestos, apartados, cargados] (Controlador& c) mutable
    {
        c.acabarInstalacion (std::move (copia), resultado, pedidos, puestos, apartados, cargados);
    });
}

void Controlador::acabarInstalacion (Catalogo nuevo, const Resultado& resultado, int pedidos, int puestos, const juce::StringArray& apartados,
                                     const juce::StringArray& cargados)
{
    const auto paraTi = pedidos == 1 && resultado.wasOk() ? instaladoParaTi (actual, nuevo) : juce::String();
    actual = std::move (nuevo);

    // Plugins are placed one after the other: a failure that ends the job may come after some.
    auto nombrados = apartados;

    if (resultado.failed())
        nombrados.add (resultado.getErrorMessage());

    // A DAW known to hold a replaced library is named in place of the general word.
    const auto rescan = cargados.isEmpty() ? texto ("If your DAW was open, rescan your plugins.", "Si tu DAW estaba abierto, vuelve a escanear los plugins.")
                                           : cargados.joinIntoString ("; ");

    if (resultado.es (Resultado::Tipo::cancelado))
        ultimoAviso = { texto ("Installation cancelled.", "Instalación cancelada."), false };
    else if (resultado.wasOk() && ! apartados.isEmpty())
        ultimoAviso = { cuantosInstalados (pedidos - apartados.size()) + "; " + apartados.joinIntoString ("; ")
                            + (cargados.isEmpty() ? juce::String() : "; " + rescan),
                        true };
    else if (resultado.failed() && puestos > 0)
        ultimoAviso = { cuantosInstalados (puestos) + "; " + nombrados.joinIntoString ("; ")
                            + (cargados.isEmpty() ? juce::String() : "; " + rescan),
                        true };
    else
        ultimoAviso = { resultado.failed() ? resultado.getErrorMessage()
                                           : (paraTi.isNotEmpty() ? paraTi : texto ("Installed. ", pedidos == 1 ? "Instalado. " : "Instalados. ")) + rescan,
                        resultado.failed() };

    oyente.cambiado();
}

void Controlador::retirarEnSegundoPlano (const Plugin& plugin, bool desinstalando, bool borrarSiLejos, Catalogo copia)
{
    Retirada como;
    como.esperando = [this] { avisar (esperandoOtroGestor(), false); };
    como.borrarSiPapeleraEnOtroDisco = borrarSiLejos;

    const auto antes = bibliotecasDelPlugin (plugin);
    auto borrados = false;
    const auto resultado = desinstalando ? desinstalarPlugin (plugin, como, copia, corte, &borrados) : volverAAnterior (plugin, como, copia, corte);
    juce::String aviso;

    if (resultado.wasOk())
    {
        if (! desinstalando)
            aviso = segunIdioma (plugin.nombre + " is back at " + plugin.versionAnterior + ".", plugin.nombre + " ha vuelto a " + plugin.versionAnterior + ".");
        else if (borrados)
            aviso = segunIdioma (plugin.nombre + " uninstalled: deleted for good.", plugin.nombre + juce::String::fromUTF8 (" desinstalado: borrado para siempre."));
        else
            aviso = segunIdioma (plugin.nombre + " uninstalled: it is in the Trash.", plugin.nombre + juce::String::fromUTF8 (" desinstalado: está en la Papelera."));

        if (const auto palabra = palabraSobreDaws (plugin, antes, desinstalando ? juce::String() : plugin.versionAnterior); palabra.isNotEmpty())
            aviso << " " << palabra;
    }

    entregar ([copia = std::move (copia), plugin, resultado, aviso] (Controlador& c) mutable
    {
        c.acabarRetirada (std::move (copia), plugin, resultado, aviso);
    });
}

void Controlador::acabarRetirada (Catalogo nuevo, const Plugin& plugin, const Resultado& resultado, const juce::String& aviso)
{
    actual = std::move (nuevo);

    if (resultado.es (Resultado::Tipo::papeleraEnOtroDisco))
    {
        // Asked once: the answer kept says what every later uninstall does.
        if (ajustes.getValue (clavePapelera) != "conservar")
        {
            porConfirmar = plugin.id;
            ultimoAviso = { preguntaPapelera(), false };
        }
        else
        {
            ultimoAviso = { segunIdioma ("The Trash is on another disk than the VST3 folder: " + plugin.nombre + " is still installed",
                                         juce::String::fromUTF8 ("La Papelera está en otro disco que la carpeta VST3: ") + plugin.nombre
                                             + " sigue instalado"),
                            true };
        }
    }
    else if (! resultado.es (Resultado::Tipo::cancelado))
    {
        ultimoAviso = { resultado.failed() ? resultado.getErrorMessage() : aviso, resultado.failed() };
    }

    oyente.cambiado();
}

void Controlador::autoactualizarEnSegundoPlano (const Catalogo& copia)
{
    AvisoDescarga descarga ([this] (const juce::String& t) { avisar (t, false); });
    const auto descargando = texto ("Downloading the new manager…", "Descargando el gestor nuevo…");
    descarga.empezar (descargando);
    auto esperado = false;

    Autoactualizacion como;
    como.base = webDescargas;
    como.archivo = copia.archivoGestor;
    como.version = copia.versionGestor;
    como.firma = copia.firmaGestor;
    como.firmas = copia.firmasGestor;
    como.sha256 = copia.sumaGestor;
    como.exigirSuma = copia.firmado;
    como.conjunto = conjuntoGuardado (claves);
    como.carpetaTrabajo = carpetaTrabajoAutoactualizacion();
    como.ejecutable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    como.esperando = [&]
    {
        descarga.empezar (esperandoOtroGestor());
        esperado = true;
    };
    como.avance = [&] (juce::int64 recibidos, juce::int64 total)
    {
        // The wait is over once the download moves.
        if (std::exchange (esperado, false))
            descarga.empezar (descargando);

        descarga.avanzar (recibidos, total);
    };

    if (const auto resultado = actualizarGestor (como, corte); resultado.failed())
    {
        if (! resultado.es (Resultado::Tipo::cancelado))
            avisar (resultado.getErrorMessage(), true);

        return;
    }

    entregar ([] (Controlador& c) { c.oyente.gestorNuevoIniciado(); });
}

} // namespace gestor
