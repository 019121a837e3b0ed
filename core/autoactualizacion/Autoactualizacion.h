#pragma once

#include <base/Resultado.h>
#include <catalogo/ConjuntoClaves.h>
#include <disco/Cerrojo.h>
#include <disco/Lugares.h>
#include <red/Descarga.h>
#include <red/Red.h>

namespace gestor
{

// What the manager's self-update needs.
struct Autoactualizacion
{
    juce::String base;            // the maker's download folder, ending in "/"
    juce::String archivo;         // the manager archive's file name there
    juce::String version;         // the version the catalog gives it, which it must say it is
    juce::String firma;           // the base64 signature of the archive's bytes
    std::vector<FirmaDeClave> firmas;   // its further signatures, by the key each names
    juce::String sha256;          // the archive's sum, when the catalog gives one
    bool exigirSuma = false;      // the catalog was signed: the sum must be there
    ConjuntoClaves conjunto;      // the newest set of keys: one of its backup keys must have signed it
    juce::File carpetaTrabajo;    // a folder of the job's own is made beside it, named like it
    juce::File cerrojo = archivoCerrojo();   // the account's lock, held to the end
    std::function<void()> esperando;         // told once while another manager works
    juce::File ejecutable;        // the running manager, replaced by the new one
    Avance avance;                // follows the archive's download
};

// Where a self-update leaves the executable it replaced: beside it, under its name + ".old".
juce::File ejecutableViejo (const juce::File& ejecutable);

// Removes what a self-update left there, once the new executable runs and has said so; a link is
// removed itself.
void borrarEjecutableViejo (const juce::File& ejecutable);

// The first regular file of this name in an unpacked archive, at any depth; none is the empty File.
juce::File buscarEjecutable (const juce::File& carpeta, const juce::String& nombre);

// Downloads the manager archive and checks its sum and its signature by a backup key of the set
// (firmadoPorReserva) before anything of it is unpacked: one signed only by another key of the set
// is refused as "El gestor <version> no lleva la firma de una clave de reserva del fabricante: no
// se instala", one signed by none of them as "Firma no válida: <archivo>". Then it unpacks it,
// takes the file of the running executable's name from it and, still hidden beside the executable,
// runs it with --version: one that does not start on this system (another machine's program, a C
// library newer than this system's) or says another version is refused, naming why. Then it puts it
// in the executable's place whole (the old one set aside at ejecutableViejo), starts it and waits
// for it to say that it is up (avisarArranque); one that does not, or ends first, is ended and the
// old manager put back. The executable's path holds the old program or the new one, whole, at every
// moment; on any failure before the swap it is never touched. It waits first while another manager
// of the account works; corte stops it at any step before the swap, and ends the wait for the new
// one, which then counts as not up. Its work folder is removed at the end.
Resultado actualizarGestor (const Autoactualizacion& como, Corte& corte);

// Tells the manager that started this one by actualizarGestor, when one did, that this one is up:
// the file it named is made, in the work folder of a job of this user's. Programs this one starts
// later are not asked.
void avisarArranque();

} // namespace gestor
