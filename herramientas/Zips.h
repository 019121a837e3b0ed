#pragma once

#include <juce_core/juce_core.h>
#include <vector>

// Zip archives made by the demo builder, the tests and the benchmarks: any names, modes and links,
// hostile ones included.
namespace zips
{

struct Entrada
{
    enum class Tipo { archivo, carpeta, enlace };

    juce::String nombre;
    juce::MemoryBlock contenido;
    int modo = 0644;
    Tipo tipo = Tipo::archivo;
    juce::String destino;   // of a link
};

Entrada archivo (const juce::String& nombre, const juce::String& contenido, int modo = 0644);
Entrada carpeta (const juce::String& nombre, int modo = 0755);
Entrada enlace (const juce::String& nombre, const juce::String& destino);

// A real x86-64 shared object that needs nothing but the C library, made by the build.
juce::MemoryBlock bibliotecaMinima();

// The entries of a VST3 bundle NOMBRE.vst3 whose version files say `version`: its shared library
// (bibliotecaMinima, executable), moduleinfo.json and Info.plist, under `prefijo` (a folder path ending in "/", or empty).
std::vector<Entrada> bundle (const juce::String& nombre, const juce::String& version, const juce::String& prefijo = {});

// The archive, deflated (or stored when comprimir is false).
juce::MemoryBlock crear (const std::vector<Entrada>& entradas, bool comprimir = true);

// The same bytes with what entry i declares of itself changed (in its central directory record and
// in its data descriptor, which the deflated entries made here have).
juce::MemoryBlock conTamanoDeclarado (const juce::MemoryBlock& zip, int i, juce::uint32 tamano);
juce::MemoryBlock conCrcDeclarado (const juce::MemoryBlock& zip, int i, juce::uint32 crc);

bool guardar (const juce::File& archivo, const juce::MemoryBlock& datos);

} // namespace zips
