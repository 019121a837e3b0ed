#pragma once

#include <catalogo/Instalada.h>
#include <juce_core/juce_core.h>
#include <vector>

// What a card writes of an installed plugin, read back: nothing, "?" for a bundle whose version
// cannot be read, or the version.
gestor::Instalada instaladaDe (const juce::String& texto);

// Puts a bundle that says this version in carpeta: the user's VST3 folder or a system one.
void ponerBundle (const juce::File& carpeta, const juce::String& bundle, const juce::String& version);

// A plugin of a test catalog; instalada, when not empty, is put in the VST3 folder as a bundle.
// sha256, when not empty, is the archive's sum in the catalog, in place of that of the archive
// escribirArchivos writes.
struct PluginPrueba
{
    juce::String nombre;
    juce::String version = "1.0";
    juce::String instalada;
    juce::String imagen;
    juce::String sha256;
    juce::int64 bytes = -1;  // the archive's size as the catalog gives it; -1: that of the archive escribirArchivos writes
};

// Writes a catalog for "Linux" with these plugins, in this order, and puts a bundle of each installed
// plugin in the VST3 folder of the current home folder. The catalog is one its maker could sign: it
// is published now, expires in 30 days, and gives every plugin archive's sum.
juce::File escribirCatalogo (const juce::File& archivo, const std::vector<PluginPrueba>& plugins,
                             const juce::String& versionGestor = "1.0", const juce::String& archivoGestor = {},
                             const juce::String& firmaGestor = {});

// The sum of an archive's bytes, as a catalog gives it.
juce::String sumaDe (const juce::MemoryBlock& archivo);

// Puts the archive of every plugin, a bundle of its catalog version, into carpeta under the name
// the catalog gives it.
void escribirArchivos (const juce::File& carpeta, const std::vector<PluginPrueba>& plugins);
