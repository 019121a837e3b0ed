#pragma once

#include <juce_core/juce_core.h>

namespace gestor
{

// The signed catalog as one document, which the maker's tool publishes beside the catalog and its
// signature. Read from it, a catalog and its signature always come from the same publication,
// which two files that caches on the way keep apart need not. It is a JSON object of three keys:
//   "formato": 1, the version of its layout;
//   "firma": the base64 Ed25519 signature of the catalog's bytes, as the signature file holds it;
//   "catalogo": those exact bytes, UTF-8 text as the tool writes a catalog, as a JSON string. As
//   text the document compresses as well as the catalog itself does, for the servers that
//   compress what they send.
constexpr int formatoFirmado = 1;

// The name of the signed document of a catalog, from the catalog's own (an address or a file
// name): ".firmado.json" in place of its ".json", or after a name that has none.
juce::String nombreFirmado (const juce::String& catalogo);

// The document of these bytes (UTF-8 text without a zero byte, which a JSON string cannot carry
// exactly otherwise) and their signature, as the maker's tool writes it.
juce::MemoryBlock escribirFirmado (const juce::MemoryBlock& bytes, const juce::String& firma);

// What reading a signed document found.
enum class LecturaFirmado
{
    leido,          // bytes and firma hold what it carries; the signature is not checked here, and it
                    // alone tells whether the bytes are exactly those signed
    formatoNuevo,   // a later layout than this program knows, beside which the maker still writes the two files
    noValido        // anything else: no document of this kind
};

LecturaFirmado leerFirmado (const juce::MemoryBlock& documento, juce::MemoryBlock& bytes, juce::String& firma);

} // namespace gestor
