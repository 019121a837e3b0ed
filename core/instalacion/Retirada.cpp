#include "Retirada.h"
#include <catalogo/Registro.h>
#include <catalogo/Versiones.h>
#include <disco/Cerrojo.h>
#include <disco/Colocacion.h>
#include <disco/Disco.h>
#include <disco/Nombres.h>
#include <disco/Papelera.h>

namespace gestor
{

namespace
{
    juce::File vst3Seguida()
    {
        return carpetaVst3().getLinkedTarget();
    }

    // The folder of a plugin's kept version; none where nothing can be kept.
    juce::File guardadaDe (const juce::File& vst3, const juce::String& id)
    {
        const auto anteriores = carpetaAnteriores (vst3);
        return anteriores == juce::File() ? juce::File() : hijo (anteriores, id);
    }

    // A dead job's entry marks what it was doing before it began, so that the next start finishes it.
    Resultado marcar (Registro& registro, Colocado c, Colocado::Retirada retirada)
    {
        c.retirada = retirada;
        registro.poner (c);
        return registro.guardar (archivoRegistro());
    }

    // Entries are taken by value: the record they came from changes under them.

    // The bundles of the entry that leave the VST3 folder: those still the ones it placed.
    Resultado quitarBundles (const Colocado& c, const juce::File& vst3, const Retirada& como, bool borrar)
    {
        const Carpeta dentro (vst3, Carpeta::SiEsEnlace::rechazar);
        const Papelera papelera (como.papelera);

        for (const auto& b : c.bundles)
        {
            if (! Registro::esSuyo (c, vst3, b.nombre))
                continue;

            const auto bundle = hijo (vst3, b.nombre);

            if (auto r = borrar ? borrarArbolEn (dentro, bundle) : papelera.echar (dentro, bundle); r.failed())
                return r;
        }

        return Resultado::ok();
    }

    Resultado acabarDesinstalacion (Registro& registro, const Colocado c, const juce::File& vst3, const Retirada& como)
    {
        if (auto r = quitarBundles (c, vst3, como, c.retirada == Colocado::Retirada::borrar); r.failed())
            return r;

        borrarArbol (guardadaDe (vst3, c.id));
        registro.quitar (c.id);
        return registro.guardar (archivoRegistro());
    }

    // The kept version's bundles swapped in one by one, each moved out of the kept folder as it
    // goes in, so that a second run after a kill goes on with those left; then the newer version's
    // bundles the kept one lacks go, the kept folder goes, and the record names the kept version.
    Resultado acabarVuelta (Registro& registro, const Colocado c, const juce::File& vst3, const Corte& corte)
    {
        const auto suya = guardadaDe (vst3, c.id);
        const auto guardada = suya == juce::File() ? juce::File() : hijo (suya, c.versionVuelta);
        const Carpeta dentro (vst3, Carpeta::SiEsEnlace::rechazar);

        // A kept bundle is moved, not copied, to its hidden name in the VST3 folder before the swap:
        // one a kill left there goes back to the kept folder before anything tidies hidden names
        // away, and the placement then starts again from there.
        {
            const Carpeta guardados (guardada, Carpeta::SiEsEnlace::rechazar);

            for (const auto& n : c.bundlesVuelta)
                if (const auto oculto = copiaOcultaDe (vst3, n); guardados.abierta() && ! guardados.existe (n.toRawUTF8()) && oculto.isNotEmpty())
                    dentro.moverA (oculto.toRawUTF8(), guardados, n.toRawUTF8());
        }

        limpiarRestos (vst3);

        for (const auto& n : c.bundlesVuelta)
            if (guardada != juce::File() && hijo (guardada, n).isDirectory())
                if (auto r = colocarBundle (hijo (guardada, n), vst3, Traslado::mover, corte); r.failed())
                    return r;

        for (const auto& b : c.bundles)
            if (! c.bundlesVuelta.contains (b.nombre) && Registro::esSuyo (c, vst3, b.nombre))
                borrarArbolEn (dentro, hijo (vst3, b.nombre));

        Colocado vuelto;
        vuelto.id = c.id;
        vuelto.version = c.versionVuelta;
        vuelto.hora = juce::Time::getCurrentTime().toISO8601 (true);

        for (const auto& n : c.bundlesVuelta)
            if (const auto identidad = identidadDe (hijo (vst3, n)); identidad != Identidad())
                vuelto.bundles.push_back ({ n, identidad });

        // The kept folder goes before the record changes: a second run finds the bundles' names in
        // the entry that still says what it was doing.
        if (auto r = borrarArbol (suya); r.failed())
            return r;

        registro.poner (vuelto);

        if (vuelto.bundles.empty())
            registro.quitar (c.id);

        return registro.guardar (archivoRegistro());
    }

    // The plugin's entry, when the program placed the plugin's own bundle that stands there now.
    const Colocado* suyo (const Registro& registro, const Plugin& p, const juce::File& vst3)
    {
        const auto* c = registro.de (p.id);
        return c != nullptr && esNombreSimple (p.bundle) && Registro::esSuyo (*c, vst3, p.bundle + ".vst3") ? c : nullptr;
    }

    // Runs trabajo under the account's lock, the VST3 folder and the kept versions tidied first,
    // and reads the installed versions again after it, whatever happened.
    Resultado conCerrojo (const Retirada& como, Catalogo& catalogo, Corte& corte,
                          const std::function<Resultado (Registro&, const juce::File&)>& trabajo)
    {
        Cerrojo cerrojo;
        auto resultado = cerrojo.tomar (como.cerrojo, corte, como.esperando);

        if (resultado.wasOk())
        {
            const auto vst3 = vst3Seguida();
            acabarRetiradas (como);
            limpiarRestos (vst3);
            limpiarRestos (carpetaAnteriores (vst3));
            auto registro = Registro::leer (archivoRegistro());
            resultado = trabajo (registro, vst3);
        }

        leerInstaladas (catalogo);
        return resultado;
    }
}

Resultado desinstalarPlugin (const Plugin& plugin, const Retirada& como, Catalogo& catalogo, Corte& corte, bool* borrados)
{
    return conCerrojo (como, catalogo, corte, [&] (Registro& registro, const juce::File& vst3)
    {
        const auto* c = suyo (registro, plugin, vst3);

        if (c == nullptr)
            return Resultado::fallo (plugin.nombre + juce::String::fromUTF8 (" no lo instaló este gestor: no se toca"));

        auto borrar = false;

        if (auto r = Papelera (como.papelera).alcanzaA (Carpeta (vst3, Carpeta::SiEsEnlace::rechazar), vst3); r.failed())
        {
            if (! r.es (Resultado::Tipo::papeleraEnOtroDisco) || ! como.borrarSiPapeleraEnOtroDisco)
                return r;

            borrar = true;

            if (borrados != nullptr)
                *borrados = true;
        }

        const auto entrada = *c;

        if (auto r = marcar (registro, entrada, borrar ? Colocado::Retirada::borrar : Colocado::Retirada::papelera); r.failed())
            return r;

        return acabarDesinstalacion (registro, *registro.de (plugin.id), vst3, como);
    });
}

Resultado volverAAnterior (const Plugin& plugin, const Retirada& como, Catalogo& catalogo, Corte& corte)
{
    return conCerrojo (como, catalogo, corte, [&] (Registro& registro, const juce::File& vst3)
    {
        const auto* c = suyo (registro, plugin, vst3);

        if (c == nullptr || versionGuardada (carpetaAnteriores (vst3), plugin.id).isEmpty())
            return Resultado::fallo (plugin.nombre + juce::String::fromUTF8 (": no hay una versión anterior guardada"));

        auto entrada = *c;
        entrada.versionVuelta = versionGuardada (carpetaAnteriores (vst3), plugin.id);

        for (const auto& n : Carpeta (hijo (guardadaDe (vst3, plugin.id), entrada.versionVuelta), Carpeta::SiEsEnlace::rechazar).nombres())
            entrada.bundlesVuelta.add (juce::String::fromUTF8 (n.c_str()));

        if (auto r = marcar (registro, entrada, Colocado::Retirada::volver); r.failed())
            return r;

        return acabarVuelta (registro, *registro.de (plugin.id), vst3, corte);
    });
}

void acabarRetiradas (const Retirada& como)
{
    const auto vst3 = vst3Seguida();
    auto registro = Registro::leer (archivoRegistro());
    const Corte corte;

    const auto todos = registro.todos();

    for (const auto& entrada : todos)
    {
        if (entrada.retirada == Colocado::Retirada::volver)
            acabarVuelta (registro, entrada, vst3, corte);
        else if (entrada.retirada != Colocado::Retirada::ninguna)
            acabarDesinstalacion (registro, entrada, vst3, como);
    }
}

} // namespace gestor
