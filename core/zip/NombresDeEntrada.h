#pragma once

#include <juce_core/juce_core.h>
#include <optional>
#include <string>
#include <vector>

// The names of a zip archive's entries, as the tools that make archives write them.
namespace gestor
{

// The UTF-8 bytes of an archive entry's name, given its bytes as the archive stores them. A name in
// well-formed UTF-8 is taken as it is: the archive flags it so, or was made by a tool that stores the
// system's names unflagged (Info-ZIP's zip, the Finder). Any other is read in code page 437, the zip
// format's own, as Windows stores a name that is not ASCII; none when it then holds a control
// character, which no name on Windows has.
std::optional<std::string> nombreDeEntrada (const char* bytes);

// The pieces of an archive entry's name, separated by "/" or "\", as the bytes the archive gives;
// none for an absolute name, a broken UTF-8 one, one with a ".." piece, or one nested absurdly deep.
std::optional<std::vector<std::string>> piezasDeEntrada (const char* nombre);

// The Finder's metadata beside an archive's content: anything under a "__MACOSX" folder, a name that
// starts with "._", the companion the Finder writes beside the name that follows, and the
// ".DS_Store" it leaves in every folder it shows. ruta is relative to the archive's top, its pieces
// separated by "/".
bool esDelFinder (const juce::String& ruta);

} // namespace gestor
