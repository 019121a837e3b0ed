#pragma once

#include <base/Resultado.h>
#include <juce_core/juce_core.h>

namespace gestor
{

// The libraries a DAW loads from a VST3 bundle on this system: the "*.so" files of its
// Contents/x86_64-linux folder, sorted by name.
juce::Array<juce::File> bibliotecasLinux (const juce::File& bundle);

// Whether the bundle carries a library for this machine: at least one Linux library, and every one
// of them a 64-bit x86-64 shared object by its own headers. Otherwise the failure says, naming the
// plugin by nombre, that it brings no version for this machine.
Resultado comprobarArquitectura (const juce::File& bundle, const juce::String& nombre);

// What the system's loader says is missing when it lists a library.
struct Faltas
{
    juce::StringArray versiones;     // "GLIBC_2.38", in the order the loader names them
    juce::StringArray bibliotecas;   // "libGL.so.1"
};

// The missing versions and libraries of a text written by the loader's list mode: "version
// `GLIBC_2.38' not found", "libGL.so.1 => not found", or the list given up at "error while loading
// shared libraries: libGL.so.1: cannot open shared object file".
Faltas faltasEnLista (const juce::String& texto);

// The newest of the versions of one library in a list, by compararVersiones over what follows its
// name: familia is that name with its "_" ("GLIBC_" for C's library, "GLIBCXX_" for C++'s); empty
// when the list holds none.
juce::String masNuevaDe (const juce::String& familia, const juce::StringArray& versiones);

// masNuevaDe ("GLIBC_", versiones).
juce::String glibcMasNueva (const juce::StringArray& versiones);

// The newest version of familia (as masNuevaDe) that the bundle's Linux libraries ask for, by their
// own headers, and the first library that asks for it; an empty version when none asks for any.
struct VersionPedida
{
    juce::String version;
    juce::File biblioteca;
};

VersionPedida versionPedida (const juce::File& bundle, const juce::String& familia);

// Checks that a DAW on this system could load the bundle: comprobarArquitectura, then every library
// listed by the system's loader, in a process of its own with a time limit, so that none of the
// plugin's code runs here. The first library that would not load is the failure, naming the
// plugin by nombre and what the system lacks: the newest missing GLIBC version, else a missing
// library, else another missing symbol version.
Resultado comprobarCarga (const juce::File& bundle, const juce::String& nombre);

} // namespace gestor
