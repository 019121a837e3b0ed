#include "Colocacion.h"
#include <base/Resultado.h>
#include <disco/Causas.h>
#include <disco/Disco.h>
#include <disco/Nombres.h>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace gestor
{

namespace
{
    // The folder that receives bundles, open, with its entries named as files in it.
    struct CarpetaDeBundles
    {
        explicit CarpetaDeBundles (const juce::File& f) : carpeta (f, Carpeta::SiEsEnlace::seguir) {}

        bool existe (const juce::File& entrada) const
        {
            return carpeta.existe (entrada.getFileName().toRawUTF8());
        }

        bool renombrar (const juce::File& de, const juce::File& a, unsigned int como = 0) const
        {
            return carpeta.renombrar (de.getFileName().toRawUTF8(), a.getFileName().toRawUTF8(), como);
        }

        void borrar (const juce::File& entrada) const
        {
            borrarArbolEn (carpeta, entrada);
        }

        const Carpeta carpeta;
    };
}

Resultado colocarBundle (const juce::File& nuevo, const juce::File& carpeta, Traslado traslado, const Corte& corte,
                         const juce::File& guardarViejoEn)
{
    const auto destino = hijo (carpeta, nuevo.getFileName());
    const auto noSePuedeCopiar = Resultado::fallo ("No se puede copiar en " + destino.getFullPathName());
    const CarpetaDeBundles dentro (carpeta);

    if (! dentro.carpeta.abierta())
        return falloAlEscribir (carpeta, errno, noSePuedeCopiar);

    // An old bundle with folders of another account (a `sudo` install) could be swapped out but
    // never emptied: it would stay behind under its set-aside name, so it is refused as it stands.
    if (auto r = arbolBorrable (destino); r.failed())
        return r;

    // Names of this placement's own: what another account left at a hidden name never stands in the way.
    const auto marca = "-" + marcaPropia();
    const auto oculta = hijo (carpeta, hermanoNuevo (destino).getFileName() + marca);
    const auto apartada = hijo (carpeta, hermanoViejo (destino).getFileName() + marca);

    const auto movida = traslado == Traslado::mover && dentro.carpeta.traer (nuevo, oculta.getFileName().toRawUTF8());

    if (auto copia = movida ? Resultado::ok() : copiarArbolEn (nuevo, dentro.carpeta, oculta, corte); copia.failed())
    {
        dentro.borrar (oculta);
        return copia.es (Resultado::Tipo::otro) ? noSePuedeCopiar : copia;
    }

    const auto habia = dentro.existe (destino);

    if (ponerEnSuSitio (dentro.carpeta, destino, oculta.getFileName(), apartada.getFileName()) == Puesta::hecha)
    {
        const auto guardarlo = [&]
        {
            const Carpeta guardados (guardarViejoEn.getParentDirectory(), Carpeta::SiEsEnlace::rechazar);
            return guardados.abierta()
                && dentro.carpeta.moverA (apartada.getFileName().toRawUTF8(), guardados, guardarViejoEn.getFileName().toRawUTF8());
        };

        if (habia && (guardarViejoEn == juce::File() || ! guardarlo()))
            dentro.borrar (apartada);

        return Resultado::ok();
    }

    dentro.borrar (oculta);

    if (! habia)
        return noSePuedeCopiar;

    return Resultado::fallo ("No se puede reemplazar " + destino.getFullPathName() + juce::String::fromUTF8 (" (¿está abierto el DAW?)"));
}

namespace
{
    // A placement's hidden names are the bundle's hidden siblings, with or without its mark.
    bool esHermano (const juce::String& nombre, const juce::File& hermano)
    {
        return nombre == hermano.getFileName() || nombre.startsWith (hermano.getFileName() + "-");
    }

    // The entry is this account's: what another account left is not this one's to touch.
    bool esPropia (const Carpeta& carpeta, const std::string& nombre)
    {
        struct stat st {};
        return carpeta.estado (nombre.c_str(), st) && st.st_uid == ::geteuid();
    }
}

void limpiarRestos (const juce::File& carpeta)
{
    const CarpetaDeBundles dentro (carpeta);

    if (! dentro.carpeta.abierta())
        return;

    for (const auto& n : dentro.carpeta.nombres())
    {
        const auto nombre = juce::String::fromUTF8 (n.c_str());
        const auto propio = nombre.substring (1).upToLastOccurrenceOf (".quorvel-", false, false);

        if (! nombre.startsWithChar ('.') || ! esNombreSimple (propio) || ! esPropia (dentro.carpeta, n))
            continue;

        const auto f = hijo (carpeta, nombre);
        const auto bundle = hijo (carpeta, propio);

        if (esHermano (nombre, hermanoNuevo (bundle)) || (esHermano (nombre, hermanoViejo (bundle)) && dentro.existe (bundle)))
            dentro.borrar (f);
        else if (esHermano (nombre, hermanoViejo (bundle)))
            dentro.renombrar (f, bundle);
    }
}

juce::String copiaOcultaDe (const juce::File& carpeta, const juce::String& bundle)
{
    if (! esNombreSimple (bundle))
        return {};

    const CarpetaDeBundles dentro (carpeta);
    const auto nuevo = hermanoNuevo (hijo (carpeta, bundle));

    for (const auto& n : dentro.carpeta.nombres())
        if (const auto nombre = juce::String::fromUTF8 (n.c_str()); esHermano (nombre, nuevo) && esPropia (dentro.carpeta, n))
            return nombre;

    return {};
}

} // namespace gestor
