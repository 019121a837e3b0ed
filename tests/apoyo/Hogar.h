#pragma once

#include <juce_core/juce_core.h>

// Every test process runs in a home folder of its own under the temporary folder, so no test ever
// reads or writes the real one. Called first thing in main, before JUCE starts.
juce::File prepararHogarTemporal();

// Removes that home with all a test left in it, paths longer than the system takes whole included.
void quitarHogarTemporal (const juce::File& hogar);

// Empties the temporary home folder between tests.
void vaciarHogar();

// A fingerprint of the home folder without what an installation may change: the temporary folder
// (and the work folders in it), the picture cache, the kept catalogs, the VST3 folder, the account's
// job lock, the record of installations, the data folder (where an update keeps the bundles it
// replaced), the cache folder (the kept downloads), and the folders named in `ademas`, relative to
// the home folder. The cache folder holds dconf's cache too: JUCE asks gsettings for the desktop's
// scale when a window opens, and on a busy machine stops waiting for it while it goes on to write
// there.
juce::String huellaFueraDelTrabajo (const juce::StringArray& ademas = {});

// The work folders that jobs made beside modelo (gestor::carpetaTrabajoInstalacion() or
// gestor::carpetaTrabajoAutoactualizacion()), each named like it + "-" + characters of its own: of a
// running job, or left behind by a dead one.
juce::Array<juce::File> carpetasDeTrabajo (const juce::File& modelo);

// A folder of its own under the temporary home, removed with the object.
struct CarpetaTemporal
{
    CarpetaTemporal();
    ~CarpetaTemporal();
    juce::File carpeta;
};
