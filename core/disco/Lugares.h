#pragma once

#include <juce_core/juce_core.h>

// Where the program keeps what it writes for the user, each place named once.
namespace gestor
{

// The user's VST3 folder, ".vst3" in the home folder, where plugin hosts look. It need not exist.
juce::File carpetaVst3();

// The system's VST3 folders, which hosts look in after the user's, in their order: "/usr/lib/vst3",
// then "/usr/local/lib/vst3". Distributions' packages and installs made with sudo put plugins there;
// the program only reads them. In a test build QUORVEL_PRUEBA_VST3_SISTEMA, when set, names other
// folders in their place, separated by ":" (none when empty), so that tests read folders of their own.
juce::Array<juce::File> carpetasVst3DelSistema();

// The program's settings folder, "Quorvel" in the home folder, as JUCE's settings file of that
// folder name lies on Linux: it holds the settings file and the account's lock.
juce::File carpetaAjustes();
juce::File archivoAjustes();

// The account's lock file, held by every job that writes to the user's disk.
juce::File archivoCerrojo();

// The per-user cache of plugin pictures, with the pictures the cards keep decoded in a folder of
// its own inside it, what the server said of each picture in another, and the last accepted catalog
// of each origin beside it.
juce::File carpetaImagenes();
juce::File carpetaFotosDeTarjetas();
juce::File carpetaValidadoresDeImagenes();
juce::File carpetaCatalogosGuardados();

// The newest set of the maker's keys this user's managers have accepted, beside the kept catalogs.
juce::File archivoConjuntoClaves();

// The record of what this program placed in the VST3 folder, beside the kept catalogs.
juce::File archivoRegistro();

// Where an update keeps the bundles it replaced, one folder per plugin, for going back: outside
// every folder a DAW scans (hosts walk the VST3 folder's whole tree), and on the file system of
// vst3, the VST3 folder as followed, so that keeping a bundle is a rename and never a copy: the
// program's data folder when it is there, else a hidden folder beside vst3 itself, when that is
// (not when vst3 is a disk of its own, mounted there). None when neither is: nothing is kept.
juce::File carpetaAnteriores (const juce::File& vst3);

// The desktop's Trash of the user's home: Trash in the user's data folder, where file managers keep it.
juce::File carpetaPapelera();

// The downloads kept between tries and between installs, in the user's cache folder: the bytes of
// an archive that came before its transfer broke, to be resumed.
juce::File carpetaDescargasGuardadas();

// Where the jobs' work folders are made: each job's own folder is named like these and six
// characters more. An installation's lies beside the VST3 folder (the folder a link of it leads
// to), on its disk, hidden and outside it, where no plugin host looks for bundles; the temporary
// folder is for a VST3 folder beside which nothing can be made, and for the self-update.
juce::File carpetaTrabajoInstalacion();
juce::File carpetaTrabajoTemporal();
juce::File carpetaTrabajoAutoactualizacion();

} // namespace gestor
