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
// plugin as quien ("ZamEQ2 2.0"), that it brings no version for this machine.
Resultado comprobarArquitectura (const juce::File& bundle, const juce::String& quien);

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

// What the bundle's own headers tell of this system, with nothing run: comprobarArquitectura, then
// whether its libraries ask for a newer GLIBC version than this system's C library has ("ZamEQ2 2.0
// necesita un Linux más nuevo que este (GLIBC_2.38)"). This goes first because the loader's list
// stops at the first missing library, and a library installed would not help.
Resultado comprobarSistema (const juce::File& bundle, const juce::String& quien);

// Checks that a DAW on this system could load the bundle: comprobarSistema, then every library
// listed by the system's loader, in a process of its own with a time limit, so that none of the
// plugin's code runs here. The first library that would not load is the failure, naming the
// plugin as quien and saying what the system lacks as the user's situation: a newer Linux for a
// missing version of the C or C++ library, else the missing system library and its package
// (paqueteDe), else the missing symbol version or what the loader said.
Resultado comprobarCarga (const juce::File& bundle, const juce::String& quien);

} // namespace gestor
