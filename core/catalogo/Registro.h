#pragma once

#include <base/Resultado.h>
#include <juce_core/juce_core.h>
#include <sys/types.h>

namespace gestor
{

// What stands at a path in the file system, told apart from whatever may take its name later: a
// bundle the program placed keeps its folder's device, inode and birth time through every rename,
// one the user copied over it by hand gets others (a new folder may take the inode number of one
// just removed, but not its birth time). Where the file system keeps no birth time, the device and
// inode alone tell.
struct Identidad
{
    juce::int64 dispositivo = -1;
    juce::int64 nodo = -1;
    juce::int64 nacimiento = 0;   // in nanoseconds; 0 where the file system keeps none

    bool operator== (const Identidad& o) const noexcept { return dispositivo == o.dispositivo && nodo == o.nodo && nacimiento == o.nacimiento; }
    bool operator!= (const Identidad& o) const noexcept { return ! operator== (o); }
};

// The identity of the entry at ruta itself (a link is not followed); none when nothing stands there.
Identidad identidadDe (const juce::File& ruta);

// One bundle folder the program placed: its name in the VST3 folder ("Raz.vst3") and what it was then.
struct BundleColocado
{
    juce::String nombre;
    Identidad identidad;
};

// One installation of a plugin: what was placed, of which version and archive, and when. A job that
// is removing the plugin (uninstalling it or going back) says so first, so that the next start
// finishes what a dead one began.
struct Colocado
{
    enum class Retirada { ninguna, papelera, borrar, volver };

    juce::String id;
    std::vector<BundleColocado> bundles;
    juce::String version;
    juce::String sha256;
    juce::String hora;   // ISO 8601, UTC
    Retirada retirada = Retirada::ninguna;

    // While going back: the kept version and its bundles' names, which the job puts in place.
    juce::String versionVuelta;
    juce::StringArray bundlesVuelta;
};

// The per-user record of what this program installed: it tells the bundles the program owns from
// those the user placed by hand, which it never touches, and the version of a bundle that carries
// none of its own. Kept in one small JSON file written whole or not at all.
class Registro
{
public:
    // The record in archivo; an empty one when the file is missing or is no record.
    static Registro leer (const juce::File& archivo);
    Resultado guardar (const juce::File& archivo) const;

    // The installation of this plugin; none when the program did not install it.
    const Colocado* de (const juce::String& id) const;

    // Whether the bundle of this name that stands in vst3 now is the one this installation placed.
    static bool esSuyo (const Colocado& colocado, const juce::File& vst3, const juce::String& nombre);

    void poner (const Colocado& colocado);
    void quitar (const juce::String& id);

    const std::vector<Colocado>& todos() const noexcept { return colocados; }

private:
    std::vector<Colocado> colocados;
};

// What an update kept of a plugin for going back, in the folder anteriores (see carpetaAnteriores):
// the folder of the plugin's id holds one folder named by the kept version, which holds its
// bundles. The kept version, or nothing when none is kept.
juce::String versionGuardada (const juce::File& anteriores, const juce::String& id);

} // namespace gestor
