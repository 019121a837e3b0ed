#pragma once

#include <juce_core/juce_core.h>

namespace gestor
{

// How the user gets a system library that a plugin needs, said after its name: " (paquete
// libsndfile1; en Fedora y Arch, libsndfile)", Debian's package first, since Ubuntu, Mint and the
// other distributions made from it share its names, and Fedora's and Arch's where they differ from
// it. Empty for a library the program knows no package of: a wrong name would send the user looking
// for nothing.
juce::String paqueteDe (const juce::String& biblioteca);

} // namespace gestor
