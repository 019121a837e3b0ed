#pragma once

#include <base/Resultado.h>
#include <catalogo/Catalogo.h>
#include <red/Red.h>

namespace gestor
{

// The largest catalog text read; a server that sends more is treated as one that sends nothing.
constexpr int tamanoMaximoCatalogo = 64 * 1024 * 1024;

// The file that a catalog origin not starting with "http" names, taken from the working folder.
juce::File archivoDeCatalogo (const juce::String& origen);

// The bytes of the regular file archivo, up to tamanoMaximoCatalogo; none for anything else (a pipe
// or a device named as the catalog would keep the reader waiting for ever), and for a symbolic link
// unless seguirEnlace.
juce::MemoryBlock leerArchivoCatalogo (const juce::File& archivo, bool seguirEnlace);

// The catalog's bytes from an address starting with "http" or from a local file. A web catalog is
// only the body of a 200 answer: any other answer, or a failed transfer, fails as traer says, and a
// body longer than tamanoMaximoCatalogo is "Catálogo demasiado grande: " + origen. Of a local file
// only a regular file is read; one that cannot be read fails as catalogoIlegible (origen).
Resultado leerBytesCatalogo (const juce::String& origen, juce::MemoryBlock& bytes, Corte& corte);

// How far a catalog's "publicado" may lie after this computer's clock: clocks that are merely a
// little off, or in another time zone by mistake, are no reason to refuse one.
constexpr juce::int64 margenFechaFutura = 24 * 3600;

// What a catalog from the web must show before it is believed. With a key, its exact bytes must
// carry a signature by that key in the file of its address + ".firma", and its "publicado" and
// "caduca" times must be readable, "publicado" no later than margenFechaFutura after now and no
// older than ultimoPublicado (the newest accepted from the same address before; empty when none),
// and "caduca" not past. Without a key nothing of this is asked.
struct Confianza
{
    juce::String clave;             // base64 public key
    juce::String ultimoPublicado;
};

// The whole catalog check: text, signature, parse, the plugins for "Linux" with their installed
// versions. Its pictures are not fetched (imagenesQueFaltan). Fails when the text could not be read
// (as leerBytesCatalogo says), when it is empty or no JSON document at all ("Catálogo ilegible: " +
// origen), when analizarCatalogo refuses what arrived ("Catálogo no válido (…): " + origen), when the
// catalog is refused as confianza says ("Falta la firma: " + origen when its signature file is
// missing; "Firma no válida: " + origen; "Catálogo con fecha futura: " + publicado + " (revisa la
// fecha de este equipo)"; "Catálogo antiguo: " + publicado + " (ya se aceptó uno del " +
// ultimoPublicado + ")"; "Catálogo caducado el " + caduca + ": el fabricante no lo ha renovado, o la
// fecha de este equipo no es correcta"), or when corte ends the check (cancelado(); corte ends any
// wait on the network).
// A local file is the user's own choice and is never asked for a signature. On success a signed
// catalog has firmado set, and its publicado is the one to remember for origen; bytesAceptados,
// when given, receives the catalog's own bytes, as they arrived.
Resultado comprobarCatalogo (const juce::String& origen, Catalogo& catalogo, Corte& corte, const Confianza& confianza = {},
                                juce::MemoryBlock* bytesAceptados = nullptr);

// The pictures of a catalog from origen that are not in the cache yet, each address once. A catalog
// from the web may only name pictures on the web: a file address in it would copy any file the user
// can read into the picture cache.
juce::StringArray imagenesQueFaltan (const Catalogo& catalogo, const juce::String& origen);

} // namespace gestor
