/*
 * Signs bytes and checks signatures with libsodium, with keys and signatures passing as base64
 * text. deBase64 guards the way in: it accepts only a text of the exact length asked for, which
 * matters because the libsodium calls read a fixed number of bytes from a key or signature and are
 * told no size.
 */
#include "Firma.h"

#include <sodium.h>

namespace gestor::firma
{

juce::String aBase64 (const juce::MemoryBlock& datos)
{
    // The length macro counts the closing null, which the String below needs to find its end: 32
    // bytes take 44 characters and the null, 45 in all.
    std::vector<char> texto (sodium_base64_ENCODED_LEN (datos.getSize(), sodium_base64_VARIANT_ORIGINAL));
    sodium_bin2base64 (texto.data(), texto.size(), static_cast<const unsigned char*> (datos.getData()), datos.getSize(),
                       sodium_base64_VARIANT_ORIGINAL);
    return juce::String (texto.data());
}

bool deBase64 (const juce::String& texto, size_t bytes, juce::MemoryBlock& datos)
{
    const auto limpio = texto.trim();
    // One byte of room beyond the size wanted lets a text that is one byte too long decode and be
    // caught by its count; a longer one makes the decoder fail.
    std::vector<unsigned char> salida (bytes + 1);
    size_t leidos = 0;
    const char* fin = nullptr;

    // Given a place for the end pointer, the decoder stops at a foreign character without failing,
    // so *fin must be the text's closing null. It points into limpio, which has to outlive this
    // check.
    if (sodium_base642bin (salida.data(), salida.size(), limpio.toRawUTF8(), limpio.getNumBytesAsUTF8(), nullptr, &leidos, &fin,
                           sodium_base64_VARIANT_ORIGINAL) != 0
        || leidos != bytes || *fin != 0)
        return false;

    datos.replaceAll (salida.data(), bytes);
    return true;
}

bool leerClave (const juce::File& archivo, size_t bytes, juce::MemoryBlock& clave)
{
    return archivo.existsAsFile() && deBase64 (archivo.loadFileAsString(), bytes, clave);
}

juce::String firmar (const juce::MemoryBlock& datos, const juce::MemoryBlock& claveSecreta)
{
    // Checked in debug builds only: the caller must pass a key of this size.
    jassert (claveSecreta.getSize() == bytesClaveSecreta);
    juce::MemoryBlock firma (bytesFirma);

    if (sodium_init() < 0)
        return {};

    crypto_sign_detached (static_cast<unsigned char*> (firma.getData()), nullptr, static_cast<const unsigned char*> (datos.getData()),
                          datos.getSize(), static_cast<const unsigned char*> (claveSecreta.getData()));
    return aBase64 (firma);
}

bool valida (const juce::MemoryBlock& datos, const juce::String& firmaBase64, const juce::String& claveBase64)
{
    juce::MemoryBlock firma, clave;

    if (sodium_init() < 0 || ! deBase64 (firmaBase64, bytesFirma, firma) || ! deBase64 (claveBase64, bytesClavePublica, clave))
        return false;

    return crypto_sign_verify_detached (static_cast<const unsigned char*> (firma.getData()),
                                        static_cast<const unsigned char*> (datos.getData()), datos.getSize(),
                                        static_cast<const unsigned char*> (clave.getData())) == 0;
}

bool validaPorAlguna (const juce::MemoryBlock& datos, const juce::String& firmaBase64, const juce::StringArray& claves)
{
    // Stops at the first key that fits; a malformed key just fails its turn, and an empty list
    // gives false.
    return std::any_of (claves.begin(), claves.end(), [&] (const auto& clave) { return valida (datos, firmaBase64, clave); });
}

juce::String publicaDe (const juce::MemoryBlock& claveSecreta)
{
    jassert (claveSecreta.getSize() == bytesClaveSecreta);
    juce::MemoryBlock publica (bytesClavePublica);
    crypto_sign_ed25519_sk_to_pk (static_cast<unsigned char*> (publica.getData()), static_cast<const unsigned char*> (claveSecreta.getData()));
    return aBase64 (publica);
}

} // namespace gestor::firma
