#pragma once

#include <catalogo/ConjuntoClaves.h>
#include <juce_core/juce_core.h>

#include <optional>

// What quorvel-publicar does to the maker's draft catalog before it signs it.
namespace publicacion
{

// The oldest systems the manager itself starts on, with the newest version of C's library (GLIBC_)
// and of C++'s (GLIBCXX_, GCC 12's in both) each one has: a library or a program that asks for a
// newer one does not load there.
struct SistemaMasViejo
{
    const char* nombre;
    const char* glibc;
    const char* glibcxx;
};

constexpr SistemaMasViejo sistemasMasViejos[] { { "Ubuntu 22.04", "2.35", "3.4.30" }, { "Debian 12", "2.36", "3.4.30" } };

// The name of the manager's executable in its archive.
constexpr const char* nombreEjecutable = "Quorvel";

// How long the manager of an archive may take to tell its version.
constexpr int msMaximoVersion = 10000;

// The signatures of the manager's archive the maker made apart, with a backup key kept offline, and
// the newest set of keys in the download folder, when there is one: managers that know sets take a
// new manager only by one of its backup keys.
struct FirmasDelGestor
{
    std::vector<gestor::FirmaDeClave> dadas;
    std::optional<gestor::ConjuntoClaves> ultimo;
};

// Checks every archive the draft names against what the manager will make of it, with the
// manager's own extraction, bundle walk and version probe, in a work folder of its own under
// trabajo: no two plugins share an id; no plugin nor the manager lacks the system "Linux" while
// naming one that differs from it only in case ("linux"); every archive is named with ASCII
// letters, digits, ".", "_" and "-" only, which a download address carries as they are; each
// plugin's Linux archive is in carpeta and holds exactly one bundle, named as the catalog says, of
// the catalog's version, with a library for Linux x86-64 (gestor::comprobarArquitectura);
// the manager's archive holds its executable, which, run with --version in trabajo, says the
// catalog's version; every picture is an https address or none; the draft's own "publicado", if
// any, is not later than ahora; each signature given for the manager's archive is that of its bytes
// by the key it names. Fills in "bytes" and "sha256" of every archive, the manager's "firma" by
// claveSecreta and its "firmas", the given ones and those of the draft that still are the
// archive's, and "publicado" (ahora) and "caduca" (ahora + dias). Gives one line per
// problem, each naming the plugin's id (or "gestor", or catalogo.json) and the file; the draft may
// be half filled when there is any. trabajo must be a folder of this user's alone: the manager found
// there is run. informe gets, for each plugin checked, the newest GLIBC version its libraries ask
// for ("raz: Raz.so necesita GLIBC_2.34", or that it asks for none) and the newest GLIBCXX version
// when they ask for one, and the same of the manager's executable ("gestor: Quorvel necesita
// GLIBC_2.35"), each followed by a line beginning "aviso: " that names the sistemasMasViejos
// lacking it, if any; then a warning when the manager's archive carries no signature by a backup
// key of the newest set, or, with no set in the folder, no signature but claveSecreta's.
juce::StringArray completar (juce::var& catalogo, const juce::File& carpeta, const juce::File& trabajo,
                             const juce::MemoryBlock& claveSecreta, const FirmasDelGestor& firmasGestor, juce::int64 ahora, int dias,
                             juce::StringArray& informe);

} // namespace publicacion
