#pragma once

#include <catalogo/Catalogo.h>
#include <catalogo/Registro.h>

namespace gestor
{

// What the VST3 folder holds of the bundle of this name.
Instalada versionInstalada (const juce::String& bundle);

// The version of a bundle folder, read as for an installed one.
Instalada versionDeBundle (const juce::File& carpeta);

// Reads what the VST3 folder holds of every plugin of the catalog, afresh, with what the record of
// this program's installations says of it: whether its bundle is the one the program placed (not
// one the user copied over it since), the version of such a bundle when it carries none of its
// own (a version the bundle gives always wins), and the version an update kept for going back.
void leerInstaladas (Catalogo& catalogo);
void leerInstalada (Plugin& plugin, const Registro& registro, const juce::File& vst3);

// The version text cut out of a bundle's moduleinfo.json and of its Info.plist, as plain text
// searches; empty when the markers are not there.
juce::String versionEnModuleInfo (const juce::String& texto);
juce::String versionEnInfoPlist (const juce::String& texto);

// An installed plugin whose version is older than the catalog's; an unreadable one is.
bool desactualizado (const Plugin& plugin);

// The outdated plugins of a catalog, in catalog order: what "update all" installs.
juce::Array<Plugin> desactualizados (const Catalogo& catalogo);

// What a card says of its plugin.
enum class EstadoPlugin { noInstalado, actualizable, alDia };
EstadoPlugin estadoDe (const Plugin& plugin);

// The release notes an update brings, in the language asked for: notes newer than the installed
// version (all, when there is none or it cannot be read) and not newer than the catalog's, each text
// once, in the catalog's order.
juce::StringArray novedadesQueTrae (const Plugin& plugin, bool enIngles);

} // namespace gestor
