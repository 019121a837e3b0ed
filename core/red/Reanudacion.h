#pragma once

#include <base/Corte.h>
#include <base/Resultado.h>
#include <red/Descarga.h>
#include <red/DescargaGuardada.h>
#include <vector>

namespace gestor
{

// How a download that broke (interrumpido: a cut, a stall, a time-out) is tried again. After a try
// that brought at least a MiB more that can be resumed, at once: the link worked, and a connection
// made again goes on. After a try that brought less, only after the next of these pauses, each
// longer than the one before, and no more once they are spent. With libcurl's limits (a connection
// waits at most 15 s, a body that brings nothing for 15 s is cut) the default keeps a dead link
// tried for a minute and a half (five tries of 15 s and 15 s of pauses), longer than most stalls
// last, while sparing a server that struggles; what came is then kept for the next install.
struct Reintentos
{
    std::vector<int> pausasMs { 1000, 2000, 4000, 8000 };
};

// An archive to fetch whole.
struct Encargo
{
    juce::URL direccion;
    juce::String nombre;              // the archive's name, as its failures give it
    juce::String sha256;              // its sum, when known
    bool exigirSuma = false;          // without a sum it is refused
    juce::int64 bytes = 0;            // its size as its catalog gives it, 0 unknown: a shorter body is refused
    Avance avance;
    Reintentos reintentos;
};

// Fetches the archive into guardada until it is whole and its sum holds. The bytes guardada holds
// already are gone on from where the server allows it (the rest of the body asked for on the
// condition that it is still the version they came of); a whole body instead, or a range the server
// cannot give (416), starts it afresh. A break is tried again as encargo.reintentos says, and after
// one, a host that cannot be reached for a moment; corte ends a pause at once, as it ends a
// transfer. A whole archive whose bytes came in more than one answer and which fails its sum or is
// shorter than its catalog says is fetched whole once more. What came stays in guardada after a
// break that outlasted the tries, a cut or any other failure of the transfer, when it can be
// resumed; it is removed when it cannot, after a full disk, and when the archive is refused.
Resultado descargarEntero (const Encargo& encargo, DescargaGuardada& guardada, Corte& corte);

} // namespace gestor
