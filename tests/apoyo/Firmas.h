#pragma once

#include <juce_core/juce_core.h>

// The maker's tool quorvel-firmar, run as the maker runs it. Each gives what the tool prints,
// trimmed, or nothing when the tool failed.

// Makes a key pair in carpeta; gives the public key.
juce::String nuevaClave (const juce::File& carpeta);

// The signature of the archive's bytes by the secret key in carpetaClaves.
juce::String firmar (const juce::File& carpetaClaves, const juce::File& archivo);

// Writes into carpeta the set of keys number n, of the everyday key in the folder diaria and the
// backup keys in the folders reservas, signed by the secret key in the folder firmante; false when
// the tool refused.
bool publicarConjunto (const juce::File& carpeta, int n, const juce::File& firmante, const juce::File& diaria, const juce::Array<juce::File>& reservas);

// The folder of the tests' own key pair, which a test build makes as it builds and trusts
// (QUORVEL_CLAVE_DE_PRUEBA).
juce::File clavesDePrueba();

// Writes beside the catalog file its one signed document, as quorvel-publicar writes it: of the
// catalog's bytes with firma, or with their signature by the tests' key when firma is empty.
void escribirDocumentoFirmado (const juce::File& catalogo, const juce::String& firma = {});
