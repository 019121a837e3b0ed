#pragma once

#include <juce_core/juce_core.h>

// The user's own folders on a Linux desktop, found as the desktop finds them.
namespace gestor
{

// The home folder: $HOME when set, else the one the password database gives this user. Empty when
// there is none, or when it is not an absolute path to an existing folder: the program then writes
// nothing of the user's.
juce::File carpetaPersonal();

// Where the user's programs and menu entries go: $XDG_DATA_HOME when it is an absolute path, else
// ".local/share" in the home folder.
juce::File carpetaDatos (const juce::File& hogar);

// Where programs keep what they can make again: $XDG_CACHE_HOME when it is an absolute path, else
// ".cache" in the home folder.
juce::File carpetaCache (const juce::File& hogar);

// The user's desktop folder, as "user-dirs.dirs" in the configuration folder ($XDG_CONFIG_HOME when
// it is an absolute path, else ".config" in the home folder) names it; "Desktop" in the home folder
// when it names none. Empty when it names the home folder itself, which is how a user turns the
// desktop folder off.
juce::File carpetaEscritorio (const juce::File& hogar);

} // namespace gestor
