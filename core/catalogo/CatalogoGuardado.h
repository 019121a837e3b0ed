#pragma once

#include <base/Resultado.h>
#include <catalogo/Catalogo.h>
#include <catalogo/Origen.h>

namespace gestor
{

// The file that keeps the last accepted catalog of origen: one file per origin, named by the digest
// of its clave, so that another origin never reads it and no address makes an unusable file name.
juce::File catalogoGuardado (const Origen& origen);

// Keeps bytes, the own bytes of a catalog just accepted from origen, replacing whole what was kept.
Resultado guardarCatalogo (const Origen& origen, const juce::MemoryBlock& bytes);

// The catalog last kept for origen, for "Linux", with the installed versions read afresh; an empty
// catalog when none was kept, or when what was kept cannot be read or is no catalog. Its signature
// is not checked again, so firmado is never set: what it shows is no permission to install.
Catalogo catalogoGuardadoDe (const Origen& origen);

} // namespace gestor
