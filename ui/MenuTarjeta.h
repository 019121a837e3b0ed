#pragma once

#include <catalogo/Catalogo.h>
#include <juce_core/juce_core.h>
#include <vector>

// What the menu of a card offers for its plugin.
enum class Eleccion { instalar, volver, desinstalar, mostrarCarpeta, verNotas };

// One entry of the menu: what it does, its text in the current language, and whether it can be
// chosen now.
struct Opcion
{
    Eleccion eleccion;
    juce::String texto;
    bool activa = true;
};

// The entries of a card's menu, in order: installing the catalog's version (as the card's button
// would, or again when the plugin is up to date), going back to the version an update kept (when
// one is kept), uninstalling (when this program installed the bundle that stands there), showing
// the folder that holds the bundle a host loads, and the release notes of the catalog's version.
// ocupado: a job runs, so nothing that writes can start.
std::vector<Opcion> opcionesDe (const gestor::Plugin& plugin, bool ocupado);
