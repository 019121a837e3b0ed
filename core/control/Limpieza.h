#pragma once

#include <juce_core/juce_core.h>

namespace gestor
{

// What jobs of this account that died (a kill, a power cut) left behind, tidied when the program
// starts and before any job of its own, while no other manager of the account works (otherwise
// nothing, since that one's leftovers are its own): an interrupted placement in the VST3 folder
// or in the kept versions (its hidden copies removed, a missing bundle whose set-aside copy is
// there put back), an uninstall or a going back that died (finished), the work
// folders in the temporary folder, what cannot be a kept download in their folder (the downloads
// kept to be resumed stay, see podarDescargasGuardadas), and the hidden copy of a new manager beside
// ejecutable. Another account's leftovers and anything reached through a link stay.
void limpiarRestosDeTrabajos (const juce::File& ejecutable);

} // namespace gestor
