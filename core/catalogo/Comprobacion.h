#pragma once

#include <base/Resultado.h>
#include <catalogo/Catalogo.h>
#include <catalogo/CatalogoGuardado.h>
#include <catalogo/ConjuntoClaves.h>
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

// What a catalog from the web must show before it is believed. With keys, its exact bytes must
// carry a signature by one of those of the newest set of keys (the one held, or a later one its
// signed document announces, walked to a set at a time from beside the catalog), and its
// "publicado" and "caduca" times must be readable, "publicado" no later than margenFechaFutura
// after now and no older than ultimoPublicado (the newest accepted from the same address before;
// empty when none, and left aside once the set has changed, as one accepted by a key since
// withdrawn may have been dated ahead to hold the maker's own catalogs back), and "caduca" not
// past. Without a key nothing of this is asked.
struct Confianza
{
    ConjuntoClaves conjunto;        // none in todas: no signature is asked
    juce::String ultimoPublicado;
};

// What a check accepted, beside the catalog.
struct Aceptado
{
    CopiaGuardada copia;       // what to keep for the next check of the origin (guardarCopia)
    bool nuevo = false;        // its bytes are not those kept before: the maker has published since
    ConjuntoClaves conjunto;   // the set of keys it was believed by, to keep when it is later (guardarConjunto)
};

// The whole catalog check: text, signature, parse, the plugins for "Linux" with their installed
// versions; its pictures are not fetched. A local file is the user's own choice and is never asked
// for a signature. From the web, with a key, the bytes and their signature are read from the signed
// document beside the catalog (nombreFirmado), and from the catalog and its file of the address +
// ".firma" only when the server answers for that document with another status than 200 (as one
// that has none does) or it is of a later layout. Two files that disagree are asked for again once
// past the caches on the way, as an edge of them may still hold the other file's publication; only
// when they still disagree is the maker taken to be in the middle of publishing. What the copy kept
// from the origin came in is asked for only if it changed, and the kept copy stands for an answer
// 304, once its signature holds again. A catalog published before ultimoPublicado, as an edge still
// serving an earlier publication gives it, is no failure while the kept copy is of a newer one that
// still passes every check: that copy is then the one accepted.
// Fails when the text could not be read (as leerBytesCatalogo says); when the network answered with
// a page of its own where a catalog, a signed document or a signature was asked for (any web body
// that is neither empty nor opens a JSON document, such as a login page: of the kind portal); when
// it is empty, or a local file that is no JSON document at all (of the kind ilegible); when
// analizarCatalogo refuses what arrived; when the catalog is refused as confianza says (a missing or
// wrong signature, a signed document whose list names only keys not among confianza's (of the kind
// claveDesconocida), a set of keys it announces that cannot be fetched or is not the next one signed
// by a backup key of the one before, a document that holds none, two files that disagree, a date ahead of this
// computer's, older than one accepted before, or past its expiry, each said as such); or when corte
// ends the check. On success a signed catalog has firmado set, and its publicado is the one to
// remember for origen; aceptado, when given, receives what to keep of it and whether it is new.
Resultado comprobarCatalogo (const Origen& origen, Catalogo& catalogo, Corte& corte, const Confianza& confianza = {},
                             Aceptado* aceptado = nullptr);

} // namespace gestor
