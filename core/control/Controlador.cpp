#include "Controlador.h"
#include <autoactualizacion/Autoactualizacion.h>
#include <base/Fecha.h>
#include <base/Idioma.h>
#include <base/Programa.h>
#include <base/Version.h>
#include <catalogo/CatalogoGuardado.h>
#include <catalogo/Comprobacion.h>
#include <catalogo/Versiones.h>
#include <control/AvisoDescarga.h>
#include <control/Limpieza.h>
#include <disco/CarpetasUsuario.h>
#include <disco/Lugares.h>
#include <imagenes/Imagenes.h>
#include <instalacion/Instalacion.h>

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

    // How many plugins of an update-all were installed, before those that were not are named.
    juce::String cuantosInstalados (int n)
    {
        if (n == 0)
            return texto ("None installed", "Ninguno instalado");

        return juce::String (n) + (n == 1 ? texto (" installed", " instalado") : texto (" installed", " instalados"));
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
    pedirInstalacion ({ plugins, false });
}

void Controlador::actualizarTodo()
{
    if (const auto porActualizar = desactualizados (actual); ! porActualizar.isEmpty())
        pedirInstalacion ({ porActualizar, true });
}

void Controlador::pedirInstalacion (const InstalacionPedida& pedida)
{
    if (! aceptado)
        return;

    // The catalog is copied here, on the owner's thread, where it changes. Of the plugins that
    // update-all chose, one that cannot be installed holds back no other.
    empezar ([this, plugins = pedida.plugins, aparte = pedida.todos && pedida.plugins.size() > 1, copia = actual, tras = reintentos]
             { instalarEnSegundoPlano (plugins, aparte, copia, tras); },
             pedida);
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

    juce::StringArray apartados;
    const auto resultado = instalarPlugins (plugins, como, copia, corte, cadaUnoAparte ? &apartados : nullptr);

    entregar ([copia = std::move (copia), resultado, pedidos = plugins.size(), apartados] (Controlador& c) mutable
    {
        c.acabarInstalacion (std::move (copia), resultado, pedidos, apartados);
    });
}

void Controlador::acabarInstalacion (Catalogo nuevo, const Resultado& resultado, int pedidos, const juce::StringArray& apartados)
{
    actual = std::move (nuevo);

    if (resultado.es (Resultado::Tipo::cancelado))
        ultimoAviso = { texto ("Installation cancelled.", "Instalación cancelada."), false };
    else if (resultado.wasOk() && ! apartados.isEmpty())
        ultimoAviso = { cuantosInstalados (pedidos - apartados.size()) + "; " + apartados.joinIntoString ("; "), true };
    else
        ultimoAviso = { resultado.failed() ? resultado.getErrorMessage()
                                           : texto ("Installed. ", pedidos == 1 ? "Instalado. " : "Instalados. ")
                                                 + texto ("If your DAW was open, rescan your plugins.",
                                                          "Si tu DAW estaba abierto, vuelve a escanear los plugins."),
                        resultado.failed() };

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
