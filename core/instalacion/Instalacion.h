#pragma once

#include <base/Resultado.h>
#include <catalogo/Catalogo.h>
#include <catalogo/Origen.h>
#include <disco/Cerrojo.h>
#include <disco/Lugares.h>
#include <red/Descarga.h>
#include <red/DescargaGuardada.h>
#include <red/Reanudacion.h>
#include <red/Red.h>
#include <functional>

namespace gestor
{

// What an installation needs besides its plugins.
struct Instalacion
{
    // Where archives come from: the folder of the catalog's origin.
    Origen origen = Origen::delFabricante();

    // Where archives are unpacked: a folder of the job's own made beside this path, named like it
    // and six characters more (see CarpetaTrabajo), and removed at the end; beside the second path
    // when none can be made beside the first.
    juce::File carpetaTrabajo = carpetaTrabajoInstalacion();
    juce::File carpetaTrabajoDeReserva = carpetaTrabajoTemporal();

    // Where archives are downloaded, and kept between installs when their transfer broke, to be
    // resumed (see DescargaGuardada); all of them together are held to guardadoMaximo bytes. An
    // archive that came whole goes once it is unpacked.
    juce::File descargas = carpetaDescargasGuardadas();
    juce::int64 guardadoMaximo = maximoDescargasGuardadas;

    // How a download that broke is tried again.
    Reintentos reintentos;

    // The account's lock, held from the job's first write to its end: the job waits while another
    // manager of the account works, and esperando is told so once.
    juce::File cerrojo = archivoCerrojo();
    std::function<void()> esperando;

    // Told "NAME (i/n)" before each download.
    std::function<void (const juce::String&)> progreso;

    // Told the bytes received so far and the archive's size (the catalog's "bytes", else the length
    // the server announced, else -1) while an archive downloads, at most four times a second, and
    // that size as both once the whole archive has arrived.
    Avance avance;

    // Told the plugin's name before its archive is unpacked, checked and its bundles placed.
    std::function<void (const juce::String&)> instalando;

    // Every archive must carry a sum (its catalog was signed); otherwise only those given are checked.
    bool exigirSumas = false;
};

// The bundles of an unpacked archive that go into the VST3 folder: ".vst3" folders at any depth, but
// not right inside another bundle, and nothing of the Finder's metadata ("__MACOSX" folders, "._"
// names).
juce::Array<juce::File> bundlesEn (const juce::File& desempacada);

// Installs the plugins of the list, one after the other: each archive is downloaded (resuming what
// an earlier install kept of it, and trying again after a break, see descargarEntero), checked
// against its size (shorter than the catalog's "bytes" is refused) and its sum (see exigirSumas),
// unpacked, and its bundles checked to load on this system, and only when all of them do, every
// ".vst3" bundle found in it (not one directly inside another bundle) is put into the VST3 folder,
// replacing the one of its name whole; then the next plugin is fetched, so that the work folder
// never holds more than one. An archive with two bundles of the same folder name is refused before
// anything of it is installed, and so is one with bundles none of which is the plugin's own, which
// would leave it not installed. The first failure ends the work; the plugins placed before it stay.
// Whatever happened, the work folder the job made is removed and the installed version of every
// plugin of catalogo is read again. While another manager of the account works, the job waits for
// it. corte stops it between any two steps, and at once while it waits. A VST3 folder that cannot
// take bundles fails first, saying why (carpetaParaEscribir).
//
// With apartados, each plugin stands on its own: one whose names or archive fail (not found,
// damaged, refused by its sum or by the load check…) is left exactly as it was and named in
// apartados with its failure ("ZamEQ2 2.0 necesita un Linux más nuevo que este (GLIBC_2.38)",
// "ZamGate: Suma no válida: zamgate-linux.zip"), and the others are installed. A failure that
// would stop every plugin alike (a cancel, no network or a transfer that broke, a login page, a
// full disk, a folder that refuses the write) still ends the work, and so does any failure while
// the bundles are placed, as without apartados.
Resultado instalarPlugins (const juce::Array<Plugin>& lista, const Instalacion& como, Catalogo& catalogo, Corte& corte,
                           juce::StringArray* apartados = nullptr);

} // namespace gestor
