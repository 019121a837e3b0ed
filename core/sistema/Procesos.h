#pragma once

#include <juce_core/juce_core.h>
#include <vector>

namespace gestor
{

// A file as the kernel names a mapping of it in /proc/PID/maps: its device and inode. These stay
// the same after the file is renamed or removed, when its path in maps no longer says which it was.
struct ArchivoMapeado
{
    unsigned int mayor = 0;
    unsigned int menor = 0;
    juce::uint64 nodo = 0;

    bool operator== (const ArchivoMapeado& o) const noexcept { return mayor == o.mayor && menor == o.menor && nodo == o.nodo; }
};

// The libraries of a bundle folder a DAW loads (every regular file below Contents), taken before the
// bundle is replaced or removed.
std::vector<ArchivoMapeado> bibliotecasDe (const juce::File& bundle);

// The names (/proc/PID/comm) of this user's processes, other than this one, that have one of the
// files mapped, each name once, in the order found. Reads /proc only.
juce::StringArray procesosQueCargan (const std::vector<ArchivoMapeado>& archivos);

// One line of /proc/PID/maps read as the file it maps; none for an anonymous mapping.
bool leerLineaDeMapas (const juce::String& linea, ArchivoMapeado& archivo);

} // namespace gestor
