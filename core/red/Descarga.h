#pragma once

#include <base/Corte.h>
#include <base/Resultado.h>
#include <confianza/Suma.h>
#include <red/Red.h>
#include <functional>

namespace gestor
{

constexpr juce::int64 sinLimite = -1;

// Told the bytes that destino holds so far and the whole body's size as the server gave it (-1 when
// it did not), at most four times a second while a transfer runs; called on the transferring thread.
using Avance = std::function<void (juce::int64 recibidos, juce::int64 anunciados)>;

// One body to copy into a file.
struct Descarga
{
    juce::URL direccion;              // https, or the URL of a local file
    juce::File destino;               // in a folder that exists; touched only once a 200 or 206 answer has come
    juce::int64 limite = sinLimite;   // a longer body is refused
    Avance avance;                    // follows the transfer, when set
    Suma* suma = nullptr;             // fed every byte as it is written, when given (see desde)
    Validadores siCambio;             // set: an unchanged body (304) leaves destino as it is

    // Above 0: destino holds the first desde bytes of the body that siIgual names already (and suma,
    // when given, has been fed them): only the rest is asked for, to be written after them. A whole
    // body that comes instead replaces them, and suma starts again. For an address on the web.
    juce::int64 desde = 0;
    Validadores siIgual;

    // Told the answer once destino is ready for its body, before any byte of it is written there; a
    // failure ends the transfer.
    std::function<Resultado (const Respuesta&)> empezada;
};

// What a download found besides its result.
struct Descargada
{
    bool sinCambios = false;          // the server said the body siCambio names has not changed
    Validadores validadores;          // those of the body now in destino
};

// Copies the body of the address into destino and blocks until the transfer ends; succeeds when
// destino holds the whole body, or when the server said it is unchanged (hecha tells which). corte
// is asked before each block and ends a wait for the server at once. A web transfer fails as traer
// says, a short or empty one too (interrumpido, as another try may get it whole); so does a file
// that the disk did not take whole.
Resultado descargar (const Descarga& descarga, Corte& corte, Descargada* hecha = nullptr);

} // namespace gestor
