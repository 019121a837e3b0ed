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
//   compress what they send;
//   "firmas", where the maker signs with more than one key: a list of objects, each a "clave" (the
//   base64 public key) and its "firma" of the same bytes. Managers that know no such list read
//   "firma" alone, which the maker keeps by the key they were built with, while managers built with
//   a later key read the list: so a maker changing keys is believed by both while both are in use;
//   "conjunto", where the maker has published sets of keys, the number of the newest, which a
//   manager holding an earlier set walks to before it reads the signatures. It is not signed: it
//   only tells which set to fetch, and each set is believed only by the signature of the one before.
constexpr int formatoFirmado = 1;

// One signature of the list, beside the key that made it.
struct FirmaDeClave
{
    juce::String clave;
    juce::String firma;
};

// The list of signatures by key, as the signed documents write it; reading it is false for
// anything but a list of objects of two texts.
juce::var escribirFirmas (const std::vector<FirmaDeClave>& firmas);
bool leerFirmas (const juce::var& lista, std::vector<FirmaDeClave>& firmas);

// What a signed document holds.
struct DocumentoFirmado
{
    juce::MemoryBlock bytes;
    juce::String firma;
    std::vector<FirmaDeClave> firmas;
    int conjunto = 0;   // none announced
};

// The name of the signed document of a catalog, from the catalog's own (an address or a file
// name): ".firmado.json" in place of its ".json", or after a name that has none.
juce::String nombreFirmado (const juce::String& catalogo);

// The document of these bytes (UTF-8 text without a zero byte, which a JSON string cannot carry
// exactly otherwise), their signature and, when there are any, the list of signatures by each key
// and the number of the newest set of keys, as the maker's tool writes it.
juce::MemoryBlock escribirFirmado (const DocumentoFirmado& documento);

// What reading a signed document found.
enum class LecturaFirmado
{
    leido,          // what it carries is read into leido; no signature is checked here, and they
                    // alone tell whether the bytes are exactly those signed
    formatoNuevo,   // a later layout than this program knows, beside which the maker still writes the two files
    noValido        // anything else: no document of this kind
};

LecturaFirmado leerFirmado (const juce::MemoryBlock& documento, DocumentoFirmado& leido);

} // namespace gestor
