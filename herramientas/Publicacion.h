#pragma once

#include <juce_core/juce_core.h>

// What quorvel-publicar does to the maker's draft catalog before it signs it.
namespace publicacion
{

// The oldest C library the manager itself starts on (Ubuntu 22.04's; Debian 12 has 2.36).
constexpr const char* glibcDelGestor = "2.35";

// The name of the manager's executable in its archive.
constexpr const char* nombreEjecutable = "Quorvel";

// How long the manager of an archive may take to tell its version.
constexpr int msMaximoVersion = 10000;

// Checks every archive the draft names against what the manager will make of it, with the
// manager's own extraction, bundle walk and version probe, in a work folder of its own under
// trabajo: no plugin nor the manager lacks the system "Linux" while naming one that differs from it
// only in case ("linux"), each plugin's Linux archive is in carpeta and holds exactly one bundle, named as the
// catalog says, of the catalog's version, with a library for Linux x86-64 (gestor::comprobarArquitectura);
// the manager's archive holds its executable, which, run with --version in trabajo, says the
// catalog's version; every picture is an https address or none; the draft's own "publicado", if
// any, is not later than ahora. Fills in "bytes" and "sha256" of every archive, the manager's
// "firma" by claveSecreta, and "publicado" (ahora) and "caduca" (ahora + dias). Gives one line per
// problem, each naming the plugin's id (or "gestor", or catalogo.json) and the file; the draft may
// be half filled when there is any. trabajo must be a folder of this user's alone: the manager found
// there is run. informe gets, for each plugin checked, the newest GLIBC version its libraries ask
// for ("raz: Raz.so necesita GLIBC_2.34"), followed by a line beginning "aviso: " when that is newer
// than glibcDelGestor.
juce::StringArray completar (juce::var& catalogo, const juce::File& carpeta, const juce::File& trabajo,
                             const juce::MemoryBlock& claveSecreta, juce::int64 ahora, int dias, juce::StringArray& informe);

} // namespace publicacion
