#pragma once

#include <base/Resultado.h>
#include <catalogo/CatalogoFirmado.h>

namespace gestor
{

// The keys a manager believes, numbered: the maker changes them by publishing the next set, beside
// the catalog, as "claves-<numero>.json", signed by a backup key of the set before it. A manager
// walks from the set it holds to the newest one, a set at a time, so that one that missed a change
// still reaches the newest set; and a key that leaked is withdrawn by a set without it.
//
// Only a backup key signs the next set: the everyday key sits on the computer that publishes, where
// a thief finds it, and with it alone a thief could then add keys of their own and withdraw the
// maker's. The backup keys are kept offline and brought out only for a new set.
struct ConjuntoClaves
{
    int numero = 1;
    juce::StringArray todas;     // every key a catalog or a manager archive may be signed with
    juce::StringArray reserva;   // those of them that may sign the next set

    bool operator== (const ConjuntoClaves& otro) const
    {
        return numero == otro.numero && todas == otro.todas && reserva == otro.reserva;
    }

    bool operator!= (const ConjuntoClaves& otro) const { return ! operator== (otro); }
};

// A set is a few keys; a document far longer is no set.
constexpr int tamanoMaximoConjunto = 64 * 1024;

// The set a program was built with: every key it was given, its backup keys the ones that sign the
// next set, or, for a build with one key, that key.
ConjuntoClaves conjuntoDeLaCompilacion (int numero, const juce::StringArray& todas, const juce::StringArray& reserva);

// The file name of the set document of that number.
juce::String nombreConjunto (int numero);

// The set document: a JSON object of "formato" 1, the set as JSON text in "conjunto" (its "numero",
// "claves" and "reserva"), and "firmas", the list of signatures of that text by key.
juce::MemoryBlock escribirConjunto (const ConjuntoClaves& conjunto, const std::vector<juce::MemoryBlock>& secretas);

// Reads documento as the set after anterior: numbered one more, with one key at least, its backup
// keys among its keys, and the signature of one of anterior's backup keys. Fails with
// "Conjunto de claves no válido: <donde>" for anything else.
Resultado leerConjuntoSiguiente (const juce::MemoryBlock& documento, const ConjuntoClaves& anterior, const juce::String& donde,
                                 ConjuntoClaves& siguiente);

// The set a set document holds, its signatures unchecked: for the maker's own tool, which reads the
// sets the maker put in the download folder; false for what is no set document.
bool leerConjuntoSinComprobar (const juce::MemoryBlock& documento, ConjuntoClaves& conjunto);

// Whether bytes carry the signature of a backup key of conjunto: firma, the one signature a
// document gives without naming its key, or one of firmas by the key it names. What only a backup
// key may vouch for, the next set and a new manager, asks for this: the everyday key, on the
// publishing computer, is the one a thief finds.
bool firmadoPorReserva (const juce::MemoryBlock& bytes, const juce::String& firma, const std::vector<FirmaDeClave>& firmas,
                        const ConjuntoClaves& conjunto);

// The set this user's managers accepted last, when it is later than delPrograma; else delPrograma.
ConjuntoClaves conjuntoGuardado (const ConjuntoClaves& delPrograma);

// Keeps conjunto for this user, whole and durably.
Resultado guardarConjunto (const ConjuntoClaves& conjunto);

} // namespace gestor
