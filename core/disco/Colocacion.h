#pragma once

#include <base/Corte.h>
#include <base/Resultado.h>
#include <juce_core/juce_core.h>

namespace gestor
{

// How a new bundle reaches its hidden sibling: copied, or moved when the caller gives it away (it is
// then copied all the same when it lies on another disk).
enum class Traslado { copiar, mover };

// Puts the bundle folder `nuevo` into `carpeta` under the bundle's own name, in place of whatever
// stood there, whole or not at all: the bundle is first copied or moved to a hidden sibling and then
// swapped in with one rename, and the old bundle (or the link to it: its target is never touched) is
// removed afterwards, or, with guardarViejoEn, moved there (a path on the same file system, where
// nothing stands yet) at no cost, for going back; where it cannot be moved there, it is removed. The
// hidden names carry a mark of this placement's own (marcaPropia), so that what another job left at
// them never stands in the way. An old bundle that this account could not remove whole (a folder of
// another account in it) is refused first, saying whose it is. On any failure, or when corte stops
// the copy, the old bundle stays as it was; a failure to write says its cause (falloAlEscribir).
Resultado colocarBundle (const juce::File& nuevo, const juce::File& carpeta, Traslado traslado, const Corte& corte,
                         const juce::File& guardarViejoEn = {});

// The hidden copy of the bundle of this name that an interrupted placement of this account left in
// carpeta before its swap, with or without its mark; empty when there is none. A bundle moved there
// to be placed, and not copied, has no other copy: it is to be taken back before limpiarRestos
// removes hidden copies.
juce::String copiaOcultaDe (const juce::File& carpeta, const juce::String& bundle);

// Tidies what an interrupted placement of this account left in carpeta (its hidden names, with or
// without their mark): hidden copies are removed,
// and a bundle that is missing while its set-aside copy is there is put back. Another account's
// leftovers stay.
void limpiarRestos (const juce::File& carpeta);

} // namespace gestor
