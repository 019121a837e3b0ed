#pragma once

#include <base/Corte.h>
#include <base/Resultado.h>
#include <confianza/Suma.h>
#include <red/Red.h>
#include <functional>

namespace gestor
{

constexpr juce::int64 sinLimite = -1;

// Told the bytes received so far and the length the server announced (-1 when it did not), at most
// four times a second while a transfer runs; called on the transferring thread.
using Avance = std::function<void (juce::int64 recibidos, juce::int64 anunciados)>;

// One body to copy into a file.
struct Descarga
{
    juce::URL direccion;              // https, or the URL of a local file
    juce::File destino;               // in a folder that exists; touched only once a 200 answer has come
    juce::int64 limite = sinLimite;   // a longer body is refused
    Avance avance;                    // follows the transfer, when set
    Suma* suma = nullptr;             // fed every byte as it is written, when given
    Validadores siCambio;             // set: an unchanged body (304) leaves destino as it is
};

// What a download found besides its result.
struct Descargada
{
    bool sinCambios = false;          // the server said the body siCambio names has not changed
    Validadores validadores;          // those of the body now in destino
};

// Copies the body of the address into destino and blocks until the transfer ends; succeeds when
// destino holds the whole body, or when the server said it is unchanged (hecha tells which). corte is asked before each block and ends a wait for the server at
// once. A web transfer fails as traer says, a short or empty one too; so does a file that the disk
// did not take whole.
Resultado descargar (const Descarga& descarga, Corte& corte, Descargada* hecha = nullptr);

} // namespace gestor
