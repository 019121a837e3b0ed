#include "Colocacion.h"
#include <base/Resultado.h>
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
    const auto oculta = hermanoNuevo (destino);
    const CarpetaDeBundles dentro (carpeta);

    if (! dentro.carpeta.abierta())
        return Resultado::fallo ("No se puede copiar en " + destino.getFullPathName());

    dentro.borrar (oculta);

    const auto movida = traslado == Traslado::mover && dentro.carpeta.traer (nuevo, oculta.getFileName().toRawUTF8());

    if (auto copia = movida ? Resultado::ok() : copiarArbolEn (nuevo, dentro.carpeta, oculta, corte); copia.failed())
    {
        dentro.borrar (oculta);
        if (copia.es (Resultado::Tipo::cancelado) || copia.es (Resultado::Tipo::discoLleno))
            return copia;

        return Resultado::fallo ("No se puede copiar en " + destino.getFullPathName());
    }

    const auto habia = dentro.existe (destino);

    if (ponerEnSuSitio (dentro.carpeta, destino, hermanoViejo (destino).getFileName()) == Puesta::hecha)
    {
        const auto guardarlo = [&]
        {
            const Carpeta guardados (guardarViejoEn.getParentDirectory(), Carpeta::SiEsEnlace::rechazar);
            return guardados.abierta()
                && dentro.carpeta.moverA (hermanoViejo (destino).getFileName().toRawUTF8(), guardados, guardarViejoEn.getFileName().toRawUTF8());
        };

        if (habia && (guardarViejoEn == juce::File() || ! guardarlo()))
            dentro.borrar (hermanoViejo (destino));

        return Resultado::ok();
    }

    dentro.borrar (oculta);

    if (! habia)
        return Resultado::fallo ("No se puede copiar en " + destino.getFullPathName());

    return Resultado::fallo ("No se puede reemplazar " + destino.getFullPathName() + juce::String::fromUTF8 (" (¿está abierto el DAW?)"));
}

void limpiarRestos (const juce::File& carpeta)
{
    const CarpetaDeBundles dentro (carpeta);

    if (! dentro.carpeta.abierta())
        return;

    for (const auto& n : dentro.carpeta.nombres())
    {
        const auto nombre = juce::String::fromUTF8 (n.c_str());
        const auto propio = nombre.substring (1).upToLastOccurrenceOf (".", false, false);
        struct stat st {};

        // What another account left is not this one's to remove.
        if (! nombre.startsWithChar ('.') || ! esNombreSimple (propio) || ! dentro.carpeta.estado (n.c_str(), st) || st.st_uid != ::geteuid())
            continue;

        const auto f = hijo (carpeta, nombre);

        const auto bundle = hijo (carpeta, propio);

        if (f == hermanoNuevo (bundle) || (f == hermanoViejo (bundle) && dentro.existe (bundle)))
            dentro.borrar (f);
        else if (f == hermanoViejo (bundle))
            dentro.renombrar (f, bundle);
    }
}

} // namespace gestor
