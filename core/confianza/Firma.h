#pragma once

#include <juce_core/juce_core.h>

namespace gestor
{

// Ed25519 signatures, as libsodium makes and checks them, written as standard base64 text.
namespace firma
{
    constexpr size_t bytesClavePublica = 32;
    constexpr size_t bytesClaveSecreta = 64;
    constexpr size_t bytesFirma = 64;

    juce::String aBase64 (const juce::MemoryBlock& datos);

    // The bytes of a base64 text that holds exactly `bytes` of them; false for anything else.
    bool deBase64 (const juce::String& texto, size_t bytes, juce::MemoryBlock& datos);

    // A key file holds the key's base64 text and nothing else.
    bool leerClave (const juce::File& archivo, size_t bytes, juce::MemoryBlock& clave);

    // The base64 detached signature of `datos` by a secret key of bytesClaveSecreta bytes.
    juce::String firmar (const juce::MemoryBlock& datos, const juce::MemoryBlock& claveSecreta);

    // Whether `firmaBase64` is the detached signature of `datos` by the key `claveBase64`. A missing
    // or malformed signature or key is no signature.
    bool valida (const juce::MemoryBlock& datos, const juce::String& firmaBase64, const juce::String& claveBase64);

    // Whether `firmaBase64` is the signature of `datos` by any of the keys `claves`.
    bool validaPorAlguna (const juce::MemoryBlock& datos, const juce::String& firmaBase64, const juce::StringArray& claves);

    // The base64 public half of a secret key of bytesClaveSecreta bytes, which carries it.
    juce::String publicaDe (const juce::MemoryBlock& claveSecreta);
}

} // namespace gestor
