/*
 * Builds a card's menu entries from its plugin's state. An entry that does not apply is left out,
 * while one that a running job blocks stays in view, disabled.
 */
#include "MenuTarjeta.h"
#include <base/Idioma.h>
#include <catalogo/Versiones.h>

namespace
{
    using Estado = gestor::EstadoPlugin;

    juce::String textoInstalar (const gestor::Plugin& plugin)
    {
        switch (gestor::estadoDe (plugin))
        {
            case Estado::noInstalado:  return texto ("Install ", "Instalar ") + plugin.version;
            case Estado::actualizable: return texto ("Update to ", "Actualizar a ") + plugin.version;
            case Estado::delSistema:   return texto ("Install for me ", "Instalar para mí ") + plugin.version;
            // Leaves the switch for the reinstall text below.
            case Estado::alDia:        break;
        }

        return texto ("Reinstall ", "Reinstalar ") + plugin.version;
    }
}

std::vector<Opcion> opcionesDe (const gestor::Plugin& plugin, bool ocupado)
{
    // Enabled for an up-to-date plugin too, whose card button is disabled, so reinstalling is
    // reached from here.
    std::vector<Opcion> opciones { { Eleccion::instalar, textoInstalar (plugin), ! ocupado } };

    if (plugin.versionAnterior.isNotEmpty())
        opciones.push_back ({ Eleccion::volver, texto ("Go back to ", "Volver a ") + plugin.versionAnterior, ! ocupado });

    if (plugin.instaladoPorElGestor)
        opciones.push_back ({ Eleccion::desinstalar, texto ("Uninstall", "Desinstalar"), ! ocupado });

    // These two ignore ocupado. The folder entry is disabled when carpetaDeSuBundle gives an empty
    // File.
    const std::vector<Opcion> siempre {
        { Eleccion::mostrarCarpeta, texto ("Show in file manager", "Mostrar en el gestor de archivos"), gestor::carpetaDeSuBundle (plugin) != juce::File() },
        { Eleccion::verNotas, texto ("Release notes of ", "Notas de la versión ") + plugin.version, true },
    };

    opciones.insert (opciones.end(), siempre.begin(), siempre.end());
    return opciones;
}
