#include "Ventana.h"
#include "AvisoDescarga.h"
#include "Estilo.h"
#include "Idioma.h"
#include "Medidas.h"
#include "Paleta.h"
#include <autoactualizacion/Autoactualizacion.h>
#include <base/Programa.h>
#include <base/Version.h>
#include <catalogo/CatalogoGuardado.h>
#include <catalogo/Comprobacion.h>
#include <catalogo/Versiones.h>
#include <disco/CarpetasUsuario.h>
#include <disco/Lugares.h>
#include <imagenes/Imagenes.h>
#include <instalacion/Instalacion.h>

namespace
{
    // While a job of another manager of this account runs, a job of this one waits for it.
    juce::String esperandoOtroGestor()
    {
        return texto ("Waiting for another Quorvel manager…", "Esperando a otro gestor de Quorvel…");
    }

    // Without a home folder the settings are read as usual and never written: the file's path would
    // lead into a folder that is not the user's.
    juce::PropertiesFile::Options opcionesAjustes (bool sinHogar)
    {
        juce::PropertiesFile::Options opciones;
        opciones.doNotSave = sinHogar;
        return opciones;
    }
}

Ventana::Ventana (const juce::String& rutaCatalogo)
    : juce::Thread ("gestor"),
      origenCatalogo (rutaCatalogo.isNotEmpty() ? gestor::Origen (rutaCatalogo) : gestor::Origen::delFabricante()),
      sinHogar (gestor::carpetaPersonal() == juce::File()),
      lista (catalogo.plugins),
      ajustes (gestor::archivoAjustes(), opcionesAjustes (sinHogar)),
      captura (*this)
{
    ingles = ajustes.getValue ("idioma", idiomaDelSistema()) == "en";

    for (auto* boton : { &botonComprobar, &botonTodo, &botonIdioma, &botonGestor })
        addAndMakeVisible (boton);

    estiloBoton (botonComprobar, false, {});
    estiloBoton (botonTodo, true, {});
    estiloBoton (botonIdioma, false, {});
    estiloBoton (botonGestor, false, col::oro);
    botonGestor.setVisible (false);

    botonComprobar.onClick = [this] { cargar(); };
    botonTodo.onClick = [this]
    {
        const auto porActualizar = gestor::desactualizados (catalogo);

        if (! porActualizar.isEmpty())
            instalar (porActualizar);
    };
    botonIdioma.onClick = [this] { cambiarIdioma(); };
    botonGestor.onClick = [this] { autoactualizar(); };

    lista.alPulsar = [this] (const gestor::Plugin& plugin) { instalar ({ plugin }); };
    visor.alMoverse = [this] { mostrarTarjetas (false); };
    visor.setViewedComponent (&lista, false);
    visor.setScrollBarsShown (true, false, false, false);
    addAndMakeVisible (visor);

    gestor::borrarEjecutableViejo (juce::File::getSpecialLocation (juce::File::currentExecutableFile));

    addListener (&corte);
    setSize (1100, 760);

    // Every job writes below the home folder (the plugins, the pictures, the settings), so without
    // one the window only says why it does nothing.
    if (sinHogar)
    {
        textoAviso = "No hay carpeta personal";
        avisoError = true;
        refrescar();
        return;
    }

    cargar();
}

Ventana::~Ventana()
{
    recogida.reset();
    stopThread (8000);
    removeListener (&corte);
}

void Ventana::capturarEn (const juce::File& archivo)
{
    captura.pedirEn (archivo);
}

void Ventana::cargar()
{
    const auto ultimo = ajustes.getValue (claveDelPublicado());
    empezar ([this, ultimo, guardado = ! aceptado] { comprobar (ultimo, guardado); });
}

// The setting that keeps the newest publication time accepted from the catalog's address, which no
// later catalog from there may undercut.
juce::String Ventana::claveDelPublicado() const
{
    return "publicado " + origenCatalogo.texto();
}

void Ventana::instalar (const juce::Array<gestor::Plugin>& plugins)
{
    if (! aceptado)
        return;

    // The catalog is copied here, on the message thread, where it changes.
    empezar ([this, plugins, copia = catalogo] { instalarEnSegundoPlano (plugins, copia); });
}

void Ventana::autoactualizar()
{
    if (! aceptado)
        return;

    empezar ([this, copia = catalogo] { autoactualizarEnSegundoPlano (copia); });
}

void Ventana::empezar (std::function<void()> trabajo)
{
    if (isThreadRunning() || sinHogar)
        return;

    tarea = std::move (trabajo);
    tareaAcabada = false;
    corte.reanudar();
    startThread();
    refrescar();
}

void Ventana::run()
{
    if (tarea)
        tarea();

    // A job's last notice or completion can reach the window a moment before this thread has ended,
    // and would then still show it busy: once the thread is gone, show the idle state again. A job
    // started in between clears the flag, and its own start has already shown it.
    tareaAcabada = true;
    juce::MessageManager::callAsync ([p = punteroSeguro]
    {
        if (p != nullptr && p->tareaAcabada)
        {
            p->waitForThreadToExit (-1);
            p->refrescar();
        }
    });
}

void Ventana::aviso (const juce::String& mensaje, bool error)
{
    juce::MessageManager::callAsync ([p = punteroSeguro, mensaje, error]
    {
        if (p == nullptr)
            return;

        p->textoAviso = mensaje;
        p->avisoError = error;
        p->refrescar();
    });
}

void Ventana::comprobar (const juce::String& ultimoPublicado, bool mostrarGuardado)
{
    aviso (texto ("Checking versions…", "Comprobando versiones…"), false);

    // Until a catalog is accepted, the plugins of the last one accepted from the same origin show at
    // once, before any network answer, and stay when this check fails.
    if (mostrarGuardado)
        if (auto guardado = gestor::catalogoGuardadoDe (origenCatalogo); ! guardado.plugins.isEmpty())
            juce::MessageManager::callAsync ([p = punteroSeguro, guardado = std::move (guardado)]() mutable
            {
                if (p != nullptr && ! p->aceptado)
                {
                    p->ponerCatalogo (std::move (guardado));
                    p->refrescar();
                }
            });

    gestor::Catalogo nuevo;
    juce::MemoryBlock bytesAceptados;

    if (const auto r = gestor::comprobarCatalogo (origenCatalogo, nuevo, corte, { gestor::clavePublica, ultimoPublicado }, &bytesAceptados);
        r.failed())
    {
        if (corte.cortado())
            return;

        // Only a network that answers nothing at all is worth asking about; every other failure is
        // named as it is, and an unreadable file by its path.
        if (r.es (gestor::Resultado::Tipo::sinConexion))
            aviso (texto ("Could not read the catalog. Are you online?", "No se pudo leer el catálogo. ¿Hay conexión a internet?"), true);
        else if (r.es (gestor::Resultado::Tipo::ilegible) && ! origenCatalogo.esWeb())
            aviso (texto ("Could not read the catalog ", "No se puede leer el catálogo ") + origenCatalogo.archivo().getFullPathName(), true);
        else
            aviso (r.getErrorMessage(), true);
        return;
    }

    // Kept for the next start before it shows, as its publication time is; one that cannot be kept
    // only leaves that start showing less.
    gestor::guardarCatalogo (origenCatalogo, bytesAceptados);

    auto faltan = gestor::imagenesQueFaltan (nuevo, origenCatalogo);

    juce::MessageManager::callAsync ([p = punteroSeguro, nuevo = std::move (nuevo), faltan = std::move (faltan)]() mutable
    {
        if (p != nullptr)
            p->aplicar (std::move (nuevo), std::move (faltan));
    });
}

void Ventana::instalarEnSegundoPlano (const juce::Array<gestor::Plugin>& plugins, gestor::Catalogo copia)
{
    AvisoDescarga descarga ([this] (const juce::String& t) { aviso (t, false); });

    gestor::Instalacion como;
    como.origen = origenCatalogo;
    como.carpetaTrabajo = gestor::carpetaTrabajoInstalacion();
    como.progreso = [&descarga] (const juce::String& t) { descarga.empezar (texto ("Downloading ", "Descargando ") + t + juce::String::fromUTF8 ("…")); };
    como.avance = [&descarga] (juce::int64 recibidos, juce::int64 total) { descarga.avanzar (recibidos, total); };
    como.instalando = [&descarga] (const juce::String& nombre)
    {
        descarga.empezar (texto ("Installing ", "Instalando ") + nombre + juce::String::fromUTF8 ("…"));
    };
    como.exigirSumas = copia.firmado;
    como.esperando = [&descarga] { descarga.empezar (esperandoOtroGestor()); };

    const auto resultado = gestor::instalarPlugins (plugins, como, copia, corte);

    juce::MessageManager::callAsync ([p = punteroSeguro, copia, resultado, pedidos = plugins.size()]
    {
        if (p != nullptr)
            p->acabarInstalacion (copia, resultado, pedidos);
    });
}

void Ventana::acabarInstalacion (const gestor::Catalogo& nuevo, const gestor::Resultado& resultado, int pedidos)
{
    ponerCatalogo (nuevo);
    avisoError = resultado.failed();
    textoAviso = resultado.failed() ? resultado.getErrorMessage()
                                    : texto ("Installed. ", pedidos == 1 ? "Instalado. " : "Instalados. ")
                                          + texto ("If your DAW was open, rescan your plugins.",
                                                   "Si tu DAW estaba abierto, vuelve a escanear los plugins.");
    refrescar();
}

void Ventana::autoactualizarEnSegundoPlano (const gestor::Catalogo& copia)
{
    AvisoDescarga descarga ([this] (const juce::String& t) { aviso (t, false); });
    const auto descargando = texto ("Downloading the new manager…", "Descargando el gestor nuevo…");
    descarga.empezar (descargando);
    auto esperado = false;

    gestor::Autoactualizacion como;
    como.base = gestor::webDescargas;
    como.archivo = copia.archivoGestor;
    como.firma = copia.firmaGestor;
    como.sha256 = copia.sumaGestor;
    como.exigirSuma = copia.firmado;
    como.clave = gestor::clavePublica;
    como.carpetaTrabajo = gestor::carpetaTrabajoAutoactualizacion();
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

    const auto resultado = gestor::actualizarGestor (como, corte);

    if (resultado.failed())
    {
        if (! corte.cortado())
            aviso (resultado.getErrorMessage(), true);

        return;
    }

    juce::MessageManager::callAsync ([]
    {
        if (auto* aplicacion = juce::JUCEApplicationBase::getInstance())
            aplicacion->systemRequestedQuit();
    });
}

void Ventana::ponerCatalogo (gestor::Catalogo nuevo)
{
    catalogo = std::move (nuevo);
    pendientes = (int) std::count_if (catalogo.plugins.begin(), catalogo.plugins.end(), gestor::desactualizado);
}

void Ventana::aplicar (gestor::Catalogo nuevo, juce::StringArray imagenesQueFaltan)
{
    ponerCatalogo (std::move (nuevo));
    aceptado = true;

    // Kept at once, and whole: the settings file is written beside itself and renamed into place.
    if (catalogo.firmado)
    {
        ajustes.setValue (claveDelPublicado(), catalogo.publicado);
        ajustes.saveIfNeeded();
    }

    textoAviso = texto ("Checked at ", "Comprobado a las ") + juce::Time::getCurrentTime().formatted ("%H:%M")
               + juce::String::fromUTF8 ("  ·  ") + gestor::hostSitio();
    avisoError = false;
    refrescar();

    // The pictures come after the cards, each card's as it arrives; a screenshot waits for them.
    recogida.reset();
    recogida = std::make_unique<gestor::RecogidaImagenes> (
        std::move (imagenesQueFaltan),
        [p = punteroSeguro] (const juce::String&)
        {
            juce::MessageManager::callAsync ([p] { if (p != nullptr) p->mostrarTarjetas (true); });
        },
        [p = punteroSeguro]
        {
            juce::MessageManager::callAsync ([p] { if (p != nullptr) p->captura.empezar(); });
        });
}

void Ventana::cambiarIdioma()
{
    ingles = ! ingles;
    ajustes.setValue ("idioma", ingles ? "en" : "es");
    refrescar();
}

void Ventana::refrescar()
{
    const auto ocupado = isThreadRunning();
    const auto inactivos = botonesInactivos();

    botonComprobar.setButtonText (texto ("CHECK", "COMPROBAR"));
    botonIdioma.setButtonText (ingles ? "ES" : "EN");
    botonIdioma.setTooltip (juce::String::fromUTF8 (ingles ? "Cambiar a español" : "Switch to English"));
    botonTodo.setButtonText (texto ("UPDATE ALL", "ACTUALIZAR TODO") + " (" + juce::String (pendientes) + ")");
    botonTodo.setEnabled (pendientes > 0 && ! inactivos);
    botonComprobar.setEnabled (! ocupado && ! sinHogar);
    botonGestor.setVisible (catalogo.archivoGestor.isNotEmpty()
                            && gestor::compararVersiones (gestor::versionPrograma, catalogo.versionGestor) < 0);
    botonGestor.setEnabled (! inactivos);
    botonGestor.setButtonText (texto ("NEW MANAGER ", "NUEVO GESTOR ") + catalogo.versionGestor);

    resized();
    mostrarTarjetas (true);
    repaint();
}

void Ventana::resized()
{
    auto resto = getLocalBounds();
    auto cabecera = resto.removeFromTop (medida::altoCabecera);
    botonIdioma.setBounds (cabecera.removeFromRight (56).reduced (10, 12));

    if (botonGestor.isVisible())
        botonGestor.setBounds (cabecera.removeFromRight (180).reduced (4, 12));

    resto.removeFromBottom (medida::altoPie);
    auto fila = resto.removeFromTop (medida::altoFilaBotones).reduced (medida::margenVentana, 12);
    botonComprobar.setBounds (fila.removeFromLeft (120));
    botonTodo.setBounds (fila.removeFromRight (220));
    visor.setBounds (resto.reduced (medida::margenVentana, 0));

    // The scroll bar's width is kept free whether it shows or not, so cards never move when it appears.
    lista.colocar (juce::jmax (0, visor.getWidth() - visor.getScrollBarThickness()));
    mostrarTarjetas (false);
}

void Ventana::mostrarTarjetas (bool rellenar)
{
    lista.mostrar (visor.getViewArea(), botonesInactivos(), rellenar);
}

bool Ventana::botonesInactivos() const
{
    return isThreadRunning() || ! aceptado;
}

void Ventana::paint (juce::Graphics& g)
{
    const auto ancho = getWidth();
    const auto alto = getHeight();
    const auto cabecera = juce::jmin (medida::altoCabecera, alto);
    const auto margen = medida::margenVentana;
    const auto titulo = juce::jmin (190, juce::jmax (0, ancho - 2 * margen));
    const auto pie = juce::Rectangle<int> (margen, alto - juce::jmin (medida::altoPie, alto), juce::jmax (0, ancho - 2 * margen), juce::jmin (medida::altoPie, alto));

    g.fillAll (col::fondo);

    g.setColour (col::tinta);
    g.setFont (fuente (21.0f, true).withExtraKerningFactor (0.12f));
    g.drawText ("QUORVEL", margen, 0, titulo, cabecera, juce::Justification::centredLeft, true);

    g.setColour (col::linea);
    g.drawVerticalLine (margen + titulo, 12.0f, 44.0f);

    g.setColour (col::tenue);
    g.setFont (fuente (12.0f, true).withExtraKerningFactor (0.18f));
    g.drawText (texto ("PLUGIN MANAGER", "GESTOR DE PLUGINS"), margen + titulo + 20, 0, juce::jmax (0, ancho - 2 * margen - titulo - 20), cabecera,
                juce::Justification::centredLeft, true);

    g.setColour (col::linea);
    g.drawHorizontalLine (medida::altoCabecera, 0.0f, (float) ancho);
    g.drawHorizontalLine (pie.getY(), 0.0f, (float) ancho);

    g.setColour (avisoError ? col::error : col::tenue);
    g.setFont (fuente (12.5f, false));
    g.drawText (textoAviso, pie, juce::Justification::centredLeft, true);

    g.setColour (col::tenue);
    g.drawText ("v" + gestor::versionPrograma, pie, juce::Justification::centredRight, true);
}
