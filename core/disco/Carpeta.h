#pragma once

#include <base/Descriptor.h>

#include <juce_core/juce_core.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace gestor
{

// A folder opened once, whose entries are then reached by their names through it: what stands at its
// path can no longer change under the program between two steps, and the name of a hidden sibling,
// longer than its entry's, never makes a path longer than the system takes. No entry is ever
// followed when it is a symbolic link: a link is looked at, renamed or removed itself.
class Carpeta
{
public:
    // What opening a folder by its path does when that path is itself a symbolic link.
    enum class SiEsEnlace
    {
        seguir,     // a folder the user names (the plugin folder, a settings folder) may be a link of theirs
        rechazar    // a folder the program reads or removes as its own
    };

    Carpeta (const juce::File& ruta, SiEsEnlace siEsEnlace);

    // The process's working folder, for a caller given a whole path rather than a folder and a name:
    // the path is then the name.
    static Carpeta actual();

    Carpeta (Carpeta&&) noexcept = default;
    Carpeta& operator= (Carpeta&&) noexcept = default;

    bool abierta() const;

    // The names in the folder, read whole before anything in it changes.
    std::vector<std::string> nombres() const;

    // What stands at nombre, itself; false when nothing does (errno tells why).
    bool estado (const char* nombre, struct stat& st) const;
    bool estadoPropio (struct stat& st) const;
    bool existe (const char* nombre) const;

    Carpeta abrirCarpeta (const char* nombre) const;

    // A file open for reading, without waiting for a pipe or a device to answer; a link of the
    // user's is followed only when siEsEnlace says so.
    Descriptor leerArchivo (const char* nombre, SiEsEnlace siEsEnlace = SiEsEnlace::rechazar) const;

    // A new file with the permission bits modo, less the user's umask; nothing that stands at nombre
    // is ever opened instead.
    Descriptor crearArchivo (const char* nombre, mode_t modo) const;

    // The file at nombre open for reading and writing, made with the bits modo when missing; never a
    // link.
    Descriptor abrirOCrear (const char* nombre, mode_t modo) const;

    // The file at nombre open for reading and for writing past its end; never a link, never made.
    Descriptor abrirAlFinal (const char* nombre) const;
    bool crearCarpeta (const char* nombre, mode_t modo) const;

    bool borrarArchivo (const char* nombre) const;
    bool borrarCarpetaVacia (const char* nombre) const;

    // como: 0, RENAME_NOREPLACE or RENAME_EXCHANGE; on failure errno tells why.
    bool renombrar (const char* de, const char* a, unsigned int como = 0) const;
    bool enlazar (const char* de, const char* a) const;

    // Moves the entry at origen, a whole path, to nombre in this folder.
    bool traer (const juce::File& origen, const char* nombre) const;

    // Moves the entry nombre of this folder to nuevo in the open folder otra, on the same file
    // system, only while nothing stands at nuevo.
    bool moverA (const char* nombre, const Carpeta& otra, const char* nuevo) const;

    // Forces the folder's own entries (a rename, a new name) to disk.
    bool sincronizar() const;

    // Forces everything written to the folder's file system to disk, a whole tree made in it at once.
    bool sincronizarDisco() const;

    // Locks the folder itself (flock) for as long as it stays open, without waiting; false when
    // another open folder holds it, in this process or another.
    bool bloquear() const;

private:
    explicit Carpeta (Descriptor abierto);

    Descriptor descriptor;

    JUCE_DECLARE_NON_COPYABLE (Carpeta)
};

} // namespace gestor
