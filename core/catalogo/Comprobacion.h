#pragma once

#include <base/Resultado.h>
#include <catalogo/Catalogo.h>
#include <catalogo/Origen.h>
#include <red/Red.h>

namespace gestor
{

// The largest catalog text read; a server that sends more is treated as one that sends nothing.
constexpr int tamanoMaximoCatalogo = 64 * 1024 * 1024;

// The bytes of the regular file archivo, up to tamanoMaximoCatalogo; none for anything else (a pipe
// or a device named as the catalog would keep the reader waiting for ever), and for a symbolic link
// unless seguirEnlace.
juce::MemoryBlock leerArchivoCatalogo (const juce::File& archivo, bool seguirEnlace);

// The catalog's bytes from its address or its file. A web catalog is only the body of a 200 answer:
// any other answer, or a failed transfer, fails as traer says, and so does a body longer than
// tamanoMaximoCatalogo. Of a local file only a regular file is read; one that cannot be read is of
// the kind ilegible.
Resultado leerBytesCatalogo (const Origen& origen, juce::MemoryBlock& bytes, Corte& corte);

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
// versions; its pictures are not fetched. Fails when the text could not be read (as
// leerBytesCatalogo says), when it is empty or no JSON document at all (of the kind ilegible), when
// analizarCatalogo refuses what arrived, when the catalog is refused as confianza says (a missing or
// wrong signature, a date ahead of this computer's, older than one accepted before, or past its
// expiry, each said as such), or when corte ends the check.
// A local file is the user's own choice and is never asked for a signature. On success a signed
// catalog has firmado set, and its publicado is the one to remember for origen; bytesAceptados,
// when given, receives the catalog's own bytes, as they arrived.
Resultado comprobarCatalogo (const Origen& origen, Catalogo& catalogo, Corte& corte, const Confianza& confianza = {},
                             juce::MemoryBlock* bytesAceptados = nullptr);

} // namespace gestor
