#pragma once

#include <base/Corte.h>
#include <base/Resultado.h>
#include <catalogo/Catalogo.h>
#include <disco/Lugares.h>
#include <functional>

namespace gestor
{

// What uninstalling a plugin or going back to its kept version needs besides the plugin.
struct Retirada
{
    // The account's lock, held for the whole job, as an installation holds it.
    juce::File cerrojo = archivoCerrojo();
    std::function<void()> esperando;

    // The Trash the bundles go to, and whether they are removed for good instead where it is on
    // another disk than the VST3 folder, as the user chose.
    juce::File papelera = carpetaPapelera();
    bool borrarSiPapeleraEnOtroDisco = false;
};

// Uninstalls a plugin this program installed: the bundles the record says it placed, and which are
// still the ones it placed, leave the VST3 folder whole for the Trash (see Papelera), the version
// kept for going back goes, and so does the record's entry. A bundle the user put there by hand is
// never touched: a plugin whose own bundle is one fails. Where the Trash is on another disk, it
// fails with Resultado::Tipo::papeleraEnOtroDisco before anything changes, unless
// borrarSiPapeleraEnOtroDisco: they are then removed for good, and borrados is set.
// Whatever happened, the installed versions of catalogo are read again.
Resultado desinstalarPlugin (const Plugin& plugin, const Retirada& como, Catalogo& catalogo, Corte& corte, bool* borrados = nullptr);

// Puts back the version an update of this plugin kept (see Plugin::versionAnterior): each kept
// bundle is swapped into the VST3 folder whole, as an installation places one, the bundles of the
// newer version that the kept one lacks go, and the record then names the kept version. Whatever
// happened, the installed versions of catalogo are read again.
Resultado volverAAnterior (const Plugin& plugin, const Retirada& como, Catalogo& catalogo, Corte& corte);

// Ends what an uninstall or a going back that died left half done, as its record says: called with
// the account's lock held, before anything else tidies the VST3 folder (a going back cut in its
// swap has a kept bundle, its only copy, at a hidden name there).
void acabarRetiradas (const Retirada& como);

} // namespace gestor
