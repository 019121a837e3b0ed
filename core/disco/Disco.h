#pragma once

#include <base/Corte.h>
#include <base/Resultado.h>
#include <disco/Carpeta.h>

#include <juce_core/juce_core.h>
#include <functional>
#include <vector>
#include <sys/types.h>

// The file operations the program trusts with folders it does not own alone (the system's temporary
// folder, the user's plugin folder, its own executable): none of them follows a symbolic link it
// did not make, and every write is checked.
namespace gestor
{

// The file at archivo, open for reading; not open when a symbolic link stands there.
Descriptor abrirParaLeer (const juce::File& archivo);

// The bytes of the regular file archivo, up to limite; none for anything else (a pipe or a device
// would keep the reader waiting for ever), for a longer one, and for a symbolic link unless
// siEsEnlace follows it. What is read is the file that was opened, looked at once open.
juce::MemoryBlock leerEntero (const juce::File& archivo, size_t limite, Carpeta::SiEsEnlace siEsEnlace);

// Removes a file or a whole folder tree. A link is removed itself, never followed; a missing entry
// is no failure.
Resultado borrarArbol (const juce::File& entrada);

// Copies the folder tree origen to destino, which must not exist yet: folders and files with their
// read, write and execute bits (the owner's read and write always; never a set-user-id,
// set-group-id or sticky bit). A link or a special file in origen is a failure. corte is asked
// before each file.
Resultado copiarArbol (const juce::File& origen, const juce::File& destino, const Corte& corte);

// The same two for an entry right inside the open folder carpeta, reached by its name through that
// folder: the path of a hidden sibling is longer than its entry's and may pass what the system
// takes, its name never does.
Resultado borrarArbolEn (const Carpeta& carpeta, const juce::File& entrada);
Resultado copiarArbolEn (const juce::File& origen, const Carpeta& carpeta, const juce::File& destino, const Corte& corte);

// Replaces destino whole: the new content is written to a hidden sibling (reached through its open
// folder, so its longer name never makes a path too long), forced to disk and then renamed onto
// destino, so destino holds either its old content or the new one, never a part of it. modo: the
// permission bits of the new file, less the user's umask.
Resultado reemplazarArchivo (const juce::File& destino, const juce::MemoryBlock& contenido, mode_t modo);
Resultado reemplazarConCopia (const juce::File& destino, const juce::File& origen, mode_t modo);

// Replaces several files of the folder carpeta together, so that the folder shows either all their old
// contents or all the new ones: what stands at each name is looked at first, and a folder or anything
// but a file or a link there fails before anything is written; every new content is then forced to
// disk in its hidden sibling, and only when all are there are they renamed into place, each swapped
// with its old content, which is put back should a later one fail. A link is replaced itself, as by
// reemplazarArchivo. The failure names the file that could not be written.
struct ArchivoNuevo
{
    juce::String nombre;
    juce::MemoryBlock contenido;
};

Resultado reemplazarJuntos (const juce::File& carpeta, const std::vector<ArchivoNuevo>& archivos, mode_t modo);

// The second half of that, for a file the caller wrote to the hidden sibling of destino itself:
// forced to disk, renamed onto destino, and the folder forced to disk after it. The hidden sibling
// is removed on failure.
Resultado ponerHermanoNuevo (const juce::File& destino);

// Only the first half of that: a copy of origen in the hidden sibling of destino (hermanoNuevo),
// forced to disk, for a caller that puts it in place itself.
Resultado copiarAHermanoNuevo (const juce::File& destino, const juce::File& origen, mode_t modo);

// How a new entry took its place.
enum class Puesta
{
    hecha,            // the new one stands at its name, and the old one (if any) at its set-aside name
    viejoSinApartar,  // nothing changed: the old one could not be set aside
    nuevoSinPoner     // nothing changed: the new one could not take the name
};

// Puts the hidden sibling of destino (hermanoNuevo), already whole, at destino's name in the open
// folder carpeta, and leaves what stood there at apartado, a name in the same folder (what stood
// at apartado before is removed), in the order that survives a power cut: the new entry's data is
// forced to disk first (a file by itself, a folder tree with its whole file system), then the
// names change, then the folder is forced to disk, so that the caller may remove the old entry.
// Where the file system swaps two entries in one step, that is the step; where it cannot, the old
// entry is first given the name apartado too (a second link, for a file, so that its name never goes
// empty) or moved there (a folder or a link, which is put back should the next step fail). An entry
// that did not exist is only taken if it is still free, also where the file system cannot rename on
// that condition. On failure nothing changed, and the hidden sibling is the caller's to remove.
Puesta ponerEnSuSitio (const Carpeta& carpeta, const juce::File& destino, const juce::String& apartado);

// The same for a new entry whole at the name oculto of carpeta rather than at destino's hidden sibling.
Puesta ponerEnSuSitio (const Carpeta& carpeta, const juce::File& destino, const juce::String& oculto, const juce::String& apartado);

// The hidden sibling of an entry that the program writes before renaming it into place, and the one
// where a replaced entry is set aside: their names never end like the entry's own (no DAW takes a
// ".Raz.vst3.quorvel-nuevo" for a bundle).
juce::File hermanoNuevo (const juce::File& entrada);
juce::File hermanoViejo (const juce::File& entrada);

} // namespace gestor
