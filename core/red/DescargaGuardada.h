#pragma once

#include <base/Resultado.h>
#include <red/Red.h>
#include <juce_core/juce_core.h>

namespace gestor
{

// The kept downloads of a folder are held to this many bytes altogether: room for a few archives
// of the largest plugins, and little next to a disk.
constexpr juce::int64 maximoDescargasGuardadas = (juce::int64) 2 << 30;

// One download kept in a folder between tries and between jobs: the bytes that came of the body at
// an address (archivo), and beside them a record of what they are: the address, the sum and the
// size that the catalog gives the whole (either may be unknown: empty, 0), and the validators of the
// answer that began them, with whether it offered parts. The record is written as a whole body
// begins, after its file was made anew and before any byte of it, so that no bytes ever stand
// beside another body's record. Both are the program's own files, reached through their folder and
// never through a link; the record is replaced whole by the disk layer.
class DescargaGuardada
{
public:
    // The download of direccion kept in carpeta, which is made when missing. Whatever is kept there
    // of it for another sum or size, or without a record that can be read, is removed now.
    DescargaGuardada (const juce::File& carpeta, const juce::URL& direccion, const juce::String& sha256, juce::int64 bytes);

    // The file of the bytes, whether or not any are there yet.
    const juce::File& archivo() const noexcept { return contenido; }

    // How many bytes a transfer may go on from: those archivo holds, when the answer that began
    // them offered parts and named its version exactly (Validadores::deSusBytes); else 0.
    juce::int64 reanudable() const;
    const Validadores& validadores() const noexcept { return registrado.validadores; }

    // The answer whose body now begins in archivo: a whole body's is recorded; the rest of the body
    // the record names changes nothing.
    Resultado anotar (const Respuesta& respuesta);

    // Removes the bytes and the record.
    void descartar();

    // What a record says.
    struct Registro
    {
        juce::String direccion;
        juce::String sha256;
        juce::int64 bytes = 0;
        Validadores validadores;
        bool porPartes = false;
    };

private:
    const juce::File carpeta;
    const juce::File contenido;
    const juce::File registro;
    Registro registrado;

    JUCE_DECLARE_NON_COPYABLE (DescargaGuardada)
};

// The file where carpeta keeps the bytes of the download of direccion.
juce::File archivoGuardado (const juce::File& carpeta, const juce::URL& direccion);

// Holds the downloads kept in carpeta to limite bytes in all, the least recently written removed
// first, and removes what is no kept download: bytes without a record that can be read, a record
// without its bytes, what a writer of a record left half done. Other names are left alone.
void podarDescargasGuardadas (const juce::File& carpeta, juce::int64 limite);

} // namespace gestor
