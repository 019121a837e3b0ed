#pragma once

#include <juce_core/juce_core.h>

namespace gestor
{

// The program's own version; a catalog naming a newer manager offers it.
extern const juce::String versionPrograma;

// The maker's download folder, an https address ending in "/descargas/"; the default catalog and the
// manager archives are fetched from it. Set when the program is built.
extern const juce::String webDescargas;

// The base64 public keys the maker signs with, the everyday one first and then the backup ones kept
// offline; a manager archive, and a catalog from the web, must carry a signature by one of them.
// None when the program was built without a key, and then no self-update is accepted. Set when the
// program is built, in the library quorvel_clave.
extern const juce::StringArray clavesPublicas;

// Those of them that are backup keys, which alone sign the next set of keys; none when the build was
// given no backup key. The number of the set of keys the program was built with.
extern const juce::StringArray clavesReserva;
extern const int numeroClaves;

// The host of the maker's site, shown in the status line after a check.
juce::String hostSitio();

} // namespace gestor
