#pragma once

#include <catalogo/Catalogo.h>

// The release notes a card shows, in the current language, each text once (an empty one too); a
// general sentence when there are none.

// What an update brings: notes newer than the installed version and not newer than the catalog's,
// on one line.
juce::String textoNovedades (const gestor::Plugin& plugin);

// The notes of the catalog's version in full, each on a line of its own.
juce::String notasDeLaVersion (const gestor::Plugin& plugin);
