#include "Instalacion.h"
#include <base/Resultado.h>
#include <base/Version.h>
#include <catalogo/Registro.h>
#include <catalogo/Versiones.h>
#include <disco/CarpetaTrabajo.h>
#include <disco/Causas.h>
#include <disco/Colocacion.h>
#include <disco/Disco.h>
#include <disco/Lugares.h>
#include <disco/Nombres.h>
#include <instalacion/Retirada.h>
#include <red/Descarga.h>
#include <sistema/Carga.h>
#include <zip/Extraccion.h>
#include <zip/NombresDeEntrada.h>

#include <algorithm>

namespace gestor
{

namespace
{
    Resultado nombresValidos (const Plugin& p)
    {
        for (const auto& nombre : { p.archivo, p.id })
            if (! esNombreSimple (nombre))
                return Resultado::fallo (juce::String::fromUTF8 ("Nombre no válido: ") + nombre);

        return Resultado::ok();
    }

    // Failures that would stop every plugin of the list alike, so that going on would only wait
    // out each download's retries again or write into a full disk: they end the job even when each
    // plugin stands on its own. Every other failure is of the plugin's own archive or names.
    bool acabaConTodo (const Resultado& r)
    {
        using T = Resultado::Tipo;
        return r.es (T::cancelado) || r.es (T::sinConexion) || r.es (T::interrumpido) || r.es (T::portal) || r.es (T::discoLleno)
            || r.es (T::sinEscritura);
    }

    // A plugin's failure as the user reads it beside the others': it names the plugin by its card's
    // name, as the load check's failures already do.
    juce::String conSuNombre (const Plugin& p, const Resultado& r)
    {
        const auto& texto = r.getErrorMessage();
        return texto.startsWith (p.nombre) ? texto : p.nombre + ": " + texto;
    }

    bool esBundle (const juce::File& f)
    {
        return f.hasFileExtension ("vst3;aaxplugin");
    }

    // A bundle is the Finder's metadata when it or a folder it lies in is: a "._" folder holds no plugin.
    bool enLaSombraDelFinder (const juce::File& f, const juce::File& raiz)
    {
        for (auto c = f; c != raiz && c.isAChildOf (raiz); c = c.getParentDirectory())
            if (esDelFinder (c.getRelativePathFrom (raiz)))
                return true;

        return false;
    }

    // A second bundle of the same folder name would land on the first one's target.
    Resultado sinRepetidos (const juce::Array<juce::File>& bundles)
    {
        juce::StringArray vistos;

        for (const auto& b : bundles)
        {
            if (vistos.contains (b.getFileName()))
                return Resultado::fallo ("El zip trae dos veces " + b.getFileName());

            vistos.add (b.getFileName());
        }

        return Resultado::ok();
    }

    // Bundles of other names may come with the plugin's own, but not in its place: the plugin's
    // installed version is read from its bundle. An archive with no bundle at all says so later.
    Resultado traeSuBundle (const juce::Array<juce::File>& bundles, const Plugin& p)
    {
        const auto suyo = p.bundle + ".vst3";

        if (bundles.isEmpty() || std::any_of (bundles.begin(), bundles.end(), [&] (const juce::File& b) { return b.getFileName() == suyo; }))
            return Resultado::ok();

        return Resultado::fallo ("El zip no trae " + suyo + ": " + p.archivo);
    }

    // Every bundle must load in the user's DAW before any is placed: a plugin that would not is
    // no update. The user knows a plugin by its card's name and the version it would get; another
    // bundle of the archive by its own name. The plugin's own bundle is checked first, so that its
    // name leads the notice when all fail alike, and what the headers alone tell of every bundle
    // before the loader lists any, so that a newer Linux is named before a library that would not
    // be enough.
    Resultado cargan (juce::Array<juce::File> bundles, const Plugin& p)
    {
        const auto suyo = p.bundle + ".vst3";
        std::stable_partition (bundles.begin(), bundles.end(), [&] (const juce::File& b) { return b.getFileName() == suyo; });
        const auto quien = [&] (const juce::File& b) { return b.getFileName() == suyo ? p.nombre + " " + p.version : b.getFileNameWithoutExtension(); };

        for (auto* comprobar : { &comprobarSistema, &comprobarCarga })
            for (const auto& b : bundles)
                if (auto r = comprobar (b, quien (b)); r.failed())
                    return r;

        return Resultado::ok();
    }

    // The catalog's size of an archive goes before the one its server announces.
    Avance avanceDe (const Plugin& p, const Instalacion& como)
    {
        if (! como.avance)
            return {};

        return [&como, tamano = p.bytes] (juce::int64 recibidos, juce::int64 anunciados)
        {
            como.avance (recibidos, tamano > 0 ? tamano : anunciados);
        };
    }

    void anunciarInstalacion (const Plugin& p, const Instalacion& como)
    {
        if (como.instalando)
            como.instalando (p.nombre);
    }

    // One archive downloaded, unpacked into the folder of the plugin's id and its bundles checked;
    // "NAME (i/n)" is told first.
    Resultado desempacar (const Plugin& p, const juce::String& cuenta, const Instalacion& como, const juce::File& trabajo, Corte& corte)
    {
        if (auto r = nombresValidos (p); r.failed())
            return r;

        como.progreso (p.nombre + " (" + cuenta + ")");

        const auto carpeta = hijo (trabajo, p.id);
        const auto direccion = como.origen.direccionDe (p.archivo);
        DescargaGuardada guardada (como.descargas, direccion, p.sha256, p.bytes);

        if (auto r = descargarEntero ({ direccion, p.archivo, p.sha256, como.exigirSumas, p.bytes, avanceDe (p, como), como.reintentos },
                                      guardada, corte);
            r.failed())
            return r;

        // The last report of a transfer comes up to a quarter of a second before its end.
        if (como.avance)
        {
            const auto tamano = p.bytes > 0 ? p.bytes : guardada.archivo().getSize();
            como.avance (tamano, tamano);
        }

        anunciarInstalacion (p, como);

        // Whole and unpacked, or refused, the archive is needed no more.
        const auto extraido = extraerZip (guardada.archivo(), p.archivo, carpeta, corte);
        guardada.descartar();

        if (extraido.failed())
            return extraido;

        const auto bundles = bundlesEn (carpeta);

        if (bundles.isEmpty())
            return Resultado::fallo ("El zip no trae plugins: " + p.id);

        if (auto r = sinRepetidos (bundles); r.failed())
            return r;

        if (auto r = traeSuBundle (bundles, p); r.failed())
            return r;

        return cargan (bundles, p);
    }

    // A bundle that holds another one, or lies inside another, is copied: both must stay whole. Any
    // other is the job's to give away, and is moved, which costs nothing on the same disk.
    gestor::Traslado trasladoDe (const juce::File& bundle, const juce::Array<juce::File>& todos)
    {
        for (const auto& otro : todos)
            if (otro.isAChildOf (bundle) || bundle.isAChildOf (otro))
                return Traslado::copiar;

        return Traslado::mover;
    }

    // Where an update keeps what it replaces: the folder of the plugin's id in anteriores, made
    // whole beside it first. Only a version that can be named is kept, and never the one that comes
    // again: reinstalling keeps what was kept before.
    struct Guardado
    {
        Guardado (const Plugin& p, const juce::File& vst3)
            : anteriores (carpetaAnteriores (vst3)),
              suya (anteriores == juce::File() ? juce::File() : hijo (anteriores, p.id)),
              preparada (hermanoNuevo (suya))
        {
            Plugin antes = p;
            leerInstalada (antes, Registro::leer (archivoRegistro()), vst3);
            version = antes.instalada.version();

            if (anteriores == juce::File() || ! antes.instalada.legible() || ! esNombreSimple (version)
                || compararVersiones (version, p.version) == 0)
                version = {};

            if (version.isNotEmpty())
                borrarArbol (preparada);

            if (version.isNotEmpty() && ! hijo (preparada, version).createDirectory().wasOk())
                version = {};
        }

        // Where the old bundle of this name goes; nowhere when nothing is kept.
        juce::File para (const juce::File& bundle) const
        {
            return version.isEmpty() ? juce::File() : hijo (hijo (preparada, version), bundle.getFileName());
        }

        // Once every bundle is placed, what was kept takes the place of the generation kept before,
        // which goes; with nothing kept, the one kept before stays.
        void acabar() const
        {
            const Carpeta dentro (anteriores, Carpeta::SiEsEnlace::rechazar);
            const auto algo = version.isNotEmpty() && ! Carpeta (hijo (preparada, version), Carpeta::SiEsEnlace::rechazar).nombres().empty();

            if (algo && ponerEnSuSitio (dentro, suya, hermanoViejo (suya).getFileName()) == Puesta::hecha)
                borrarArbolEn (dentro, hermanoViejo (suya));
            else
                descartar();
        }

        // What was made for keeping goes, and the folder of kept versions too when it holds nothing.
        void descartar() const
        {
            if (version.isNotEmpty())
            {
                borrarArbol (preparada);
                Carpeta (anteriores.getParentDirectory(), Carpeta::SiEsEnlace::seguir).borrarCarpetaVacia (anteriores.getFileName().toRawUTF8());
            }
        }

        const juce::File anteriores, suya, preparada;
        juce::String version;
    };

    // The installation of a plugin written into the record once its bundles are in place.
    Resultado registrar (const Plugin& p, const juce::Array<juce::File>& bundles, const juce::File& vst3)
    {
        Colocado c;
        c.id = p.id;
        c.version = p.version;
        c.sha256 = p.sha256;
        c.hora = juce::Time::getCurrentTime().toISO8601 (true);

        for (const auto& b : bundles)
            c.bundles.push_back ({ b.getFileName(), identidadDe (hijo (vst3, b.getFileName())) });

        auto registro = Registro::leer (archivoRegistro());
        registro.poner (c);
        return registro.guardar (archivoRegistro());
    }

    // The bundles of one unpacked and checked archive put into the VST3 folder, those they replace
    // kept for going back, and the installation recorded.
    Resultado colocarBundles (const Plugin& p, const juce::File& desempacada, const juce::File& vst3, const Corte& corte)
    {
        const auto bundles = bundlesEn (desempacada);
        const Guardado guardado (p, vst3);

        // Should a bundle fail, those placed before it stay, as the old ones they replaced go: a
        // kept version must be whole.
        for (const auto& b : bundles)
            if (auto r = colocarBundle (b, vst3, trasladoDe (b, bundles), corte, guardado.para (b)); r.failed())
            {
                guardado.descartar();
                return r;
            }

        guardado.acabar();
        return registrar (p, bundles, vst3);
    }

    // One plugin after the other, each downloaded, unpacked, checked and placed before the next is
    // fetched, and what is left of its archive removed: the work folder holds one plugin at a time.
    // With apartados, a plugin whose own archive fails is set aside there and the others go on.
    Resultado instalarEn (const juce::Array<Plugin>& lista, const Instalacion& como, const juce::File& trabajo, const juce::File& vst3,
                          Corte& corte, juce::StringArray* apartados)
    {
        for (int i = 0; i < lista.size(); ++i)
        {
            const auto& p = lista.getReference (i);

            if (auto r = desempacar (p, juce::String (i + 1) + "/" + juce::String (lista.size()), como, trabajo, corte); r.failed())
            {
                // A plugin whose names are not plain made nothing, and its id leads to no folder.
                if (esNombreSimple (p.id))
                    borrarArbol (hijo (trabajo, p.id));

                if (apartados == nullptr || acabaConTodo (r))
                    return r;

                apartados->add (conSuNombre (p, r));
                continue;
            }

            const auto desempacada = hijo (trabajo, p.id);
            const auto colocado = colocarBundles (p, desempacada, vst3, corte);
            borrarArbol (desempacada);

            if (colocado.failed())
                return colocado;
        }

        return Resultado::ok();
    }
}

juce::Array<juce::File> bundlesEn (const juce::File& desempacada)
{
    juce::Array<juce::File> bundles;

    for (const auto& e : juce::RangedDirectoryIterator (desempacada, true, "*.vst3;*.aaxplugin", juce::File::findDirectories,
                                                        juce::File::FollowSymlinks::no))
        if (! esBundle (e.getFile().getParentDirectory()) && e.getFile().hasFileExtension ("vst3")
            && ! enLaSombraDelFinder (e.getFile(), desempacada))
            bundles.add (e.getFile());

    return bundles;
}

Resultado instalarPlugins (const juce::Array<Plugin>& lista, const Instalacion& como, Catalogo& catalogo, Corte& corte,
                           juce::StringArray* apartados)
{
    // Unless each plugin stands on its own, one name that is not simple fails the job before
    // anything is fetched.
    auto resultado = Resultado::ok();

    if (apartados == nullptr)
        for (const auto& p : lista)
            if (resultado.wasOk())
                resultado = nombresValidos (p);

    Cerrojo cerrojo;

    if (resultado.wasOk())
        resultado = cerrojo.tomar (como.cerrojo, corte, como.esperando);

    // A VST3 folder that is a link (plugins kept on another disk) is followed here, once.
    if (resultado.wasOk())
        resultado = carpetaParaEscribir (carpetaVst3());

    const auto vst3 = carpetaVst3().getLinkedTarget();

    // What a killed uninstall or go-back left is finished first: its kept bundle may lie at a hidden
    // name that the tidying of placements would remove.
    if (resultado.wasOk())
    {
        acabarRetiradas ({});
        limpiarRestos (vst3);
        limpiarRestos (carpetaAnteriores (vst3));
    }

    // The work folder goes while the lock is still held. Beside the VST3 folder, on its disk, a
    // bundle is checked where it will live and placed with a rename; where no folder can be made
    // there, the temporary folder serves.
    {
        CarpetaTrabajo trabajo;

        if (resultado.wasOk() && trabajo.crear (como.carpetaTrabajo).failed())
            resultado = trabajo.crear (como.carpetaTrabajoDeReserva);

        if (resultado.wasOk())
            resultado = instalarEn (lista, como, trabajo.ruta(), vst3, corte, apartados);
    }

    if (cerrojo.tomado())
        podarDescargasGuardadas (como.descargas, como.guardadoMaximo);

    leerInstaladas (catalogo);

    return resultado;
}

} // namespace gestor
