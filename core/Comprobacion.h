#pragma once

#include "Catalogo.h"
#include "Red.h"

namespace gestor
{

// The largest catalog text read; a server that sends more is treated as one that sends nothing.
constexpr int tamanoMaximoCatalogo = 64 * 1024 * 1024;

// The file that a catalog origin not starting with "http" names, taken from the working folder.
juce::File archivoDeCatalogo (const juce::String& origen);

// The catalog's bytes from an address starting with "http" or from a local file. A web catalog is
// only the body of a 200 answer: any other answer, or a failed transfer, fails as traer says, and a
// body longer than tamanoMaximoCatalogo is "Catálogo demasiado grande: " + origen. Of a local file
// only a regular file is read; one that cannot be read fails as catalogoIlegible (origen).
juce::Result leerBytesCatalogo (const juce::String& origen, juce::MemoryBlock& bytes, Corte* corte = nullptr);

// What a catalog from the web must show before it is believed. With a key, its exact bytes must
// carry a signature by that key in the file of its address + ".firma", and its "publicado" and
// "caduca" times must be readable, no older than ultimoPublicado (the newest accepted from the
// same address before; empty when none) and not past. Without a key nothing of this is asked.
struct Confianza
{
    juce::String clave;             // base64 public key
    juce::String ultimoPublicado;
};

// The whole catalog check: text, signature, parse, the plugins for "Linux" with their installed
// versions, and every missing picture fetched into the cache. Fails when the text could not be read
// (as leerBytesCatalogo says), when it is empty or no JSON document at all ("Catálogo ilegible: " +
// origen), when analizarCatalogo refuses what arrived ("Catálogo no válido (…): " + origen), when the
// catalog is refused as confianza says ("Falta la firma: " + origen when its signature file is
// missing, "Firma no válida: " + origen, "Catálogo antiguo: " + publicado, "Catálogo caducado: " + caduca),
// or when corte ends the check (cancelado(); corte is asked between pictures, and ends any wait on the network).
// A local file is the user's own choice and is never asked for a signature. On success a signed
// catalog has firmado set, and its publicado is the one to remember for origen.
juce::Result comprobarCatalogo (const juce::String& origen, Catalogo& catalogo, Corte& corte, const Confianza& confianza = {});

// The failure of a check of origen whose text was empty or no JSON, or a local file that could not be
// read: comprobarCatalogo (origen, ...) == catalogoIlegible (origen).
juce::Result catalogoIlegible (const juce::String& origen);

} // namespace gestor
