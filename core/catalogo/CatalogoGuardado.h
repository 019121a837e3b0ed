#pragma once

#include <base/Resultado.h>
#include <catalogo/Catalogo.h>
#include <catalogo/Origen.h>
#include <red/Red.h>

namespace gestor
{

// What is kept of the last catalog accepted from an origin: its own bytes, the signature they came
// with (empty when none was asked of them), and the validators of the answers that brought them, so
// that the next check asks for them only if they changed.
struct CopiaGuardada
{
    juce::MemoryBlock bytes;
    juce::String firma;
    Validadores documento;   // of the signed document, when they came in one
    Validadores catalogo;    // of the catalog and of its signature, when they came as two files
    Validadores deLaFirma;
};

// The file that keeps the bytes of the last accepted catalog of origen: one file per origin, named
// by the digest of its clave, so that another origin never reads it and no address makes an
// unusable file name. What they came with is kept in a file beside it.
juce::File catalogoGuardado (const Origen& origen);

// Keeps copia for origen, replacing whole what was kept; writes nothing when that is what is kept
// already. The bytes go first and what they came with after, together with their digest, so that a
// power cut between the two never leaves a signature or validators beside bytes they are not of.
Resultado guardarCopia (const Origen& origen, const CopiaGuardada& copia);

// The copy kept for origen: no bytes when none was kept or they cannot be read, and its bytes alone
// when what they came with is missing (as managers before this one kept them), damaged, or of other
// bytes. Its signature is not checked here.
CopiaGuardada copiaGuardada (const Origen& origen);

// The catalog last kept for origen, for "Linux", with the installed versions read afresh; an empty
// catalog when none was kept, or when what was kept cannot be read or is no catalog. Its signature
// is not checked again, so firmado is never set: what it shows is no permission to install.
Catalogo catalogoGuardadoDe (const Origen& origen);

} // namespace gestor
