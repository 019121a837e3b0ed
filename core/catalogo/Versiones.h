#pragma once

#include <catalogo/Catalogo.h>
#include <catalogo/Registro.h>

namespace gestor
{

// What the VST3 folder holds of the bundle of this name.
Instalada versionInstalada (const juce::String& bundle);

// What the system's VST3 folders hold of the bundle of this name: the copy in the first folder that
// has one, as a host finds it.
Instalada versionDelSistema (const juce::String& bundle);

// The folder that holds the bundle a host loads of the plugin, as the installed versions were last
// read: the user's VST3 folder when the plugin is installed there, else the first system folder
// that holds its bundle; none when neither does.
juce::File carpetaDeSuBundle (const Plugin& plugin);

// The version of a bundle folder, read as for an installed one.
Instalada versionDeBundle (const juce::File& carpeta);

// Reads what the VST3 folders hold of every plugin of the catalog, afresh: the user's copy, and only
// where there is none, a system folder's, since a host loads the user's first; with what the record
// of this program's installations says of the user's copy: whether its bundle is the one the program
// placed (not one the user copied over it since), the version of such a bundle when it carries none
// of its own (a version the bundle gives always wins), and the version an update kept for going back.
void leerInstaladas (Catalogo& catalogo);
void leerInstalada (Plugin& plugin, const Registro& registro, const juce::File& vst3);

// The version text cut out of a bundle's moduleinfo.json and of its Info.plist, as plain text
// searches; empty when the markers are not there.
juce::String versionEnModuleInfo (const juce::String& texto);
juce::String versionEnInfoPlist (const juce::String& texto);

// A plugin the user has a copy of whose version is older than the catalog's; an unreadable one is.
// A copy only the system has is not: the system's packages keep it, and "update all" does not put
// a copy of the user's before it unasked.
bool desactualizado (const Plugin& plugin);

// The outdated plugins of a catalog, in catalog order: what "update all" installs.
juce::Array<Plugin> desactualizados (const Catalogo& catalogo);

// What a card says of its plugin: delSistema when only a system folder holds it, which the card
// offers to install for the user.
enum class EstadoPlugin { noInstalado, actualizable, alDia, delSistema };
EstadoPlugin estadoDe (const Plugin& plugin);

// The state as a card's badge words it, in the current language ("ACTUALIZACIÓN DISPONIBLE").
juce::String textoDeEstado (EstadoPlugin estado);

// The release notes an update brings, in the language asked for: notes newer than the installed
// version (all, when there is none or it cannot be read) and not newer than the catalog's, each text
// once, in the catalog's order.
juce::StringArray novedadesQueTrae (const Plugin& plugin, bool enIngles);

} // namespace gestor
