#pragma once

#include <catalogo/Catalogo.h>

namespace gestor
{

// The version of the bundle installed in the VST3 folder: empty when there is none, "?" when its
// version cannot be read.
juce::String versionInstalada (const juce::String& bundle);

// The version of a bundle folder, read as for an installed one: "?" when it cannot be read.
juce::String versionDeBundle (const juce::File& carpeta);

// The version text cut out of a bundle's moduleinfo.json and of its Info.plist, as plain text
// searches; empty when the markers are not there.
juce::String versionEnModuleInfo (const juce::String& texto);
juce::String versionEnInfoPlist (const juce::String& texto);

// An installed plugin whose version is older than the catalog's ("?" counts as older).
bool desactualizado (const Plugin& plugin);

// The outdated plugins of a catalog, in catalog order: what "update all" installs.
juce::Array<Plugin> desactualizados (const Catalogo& catalogo);

} // namespace gestor
