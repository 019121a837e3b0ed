#pragma once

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

// Copies the body of an address (https, or the URL of a local file) into destino, whose folder must
// exist. seguir, when set, is asked before each block and abandons the transfer (cancelado()) by returning false;
// corte, when given, also ends a wait for the server at once. A body longer than limite bytes (when
// not sinLimite) is refused. avance, when set, follows the transfer; suma, when given, is fed every
// byte as it is written. Blocks until the transfer ends; succeeds when destino holds the whole body.
// destino is only touched once a 200 answer has come. A web transfer fails as traer says (a 200
// answer whose body did not come whole is "Descarga incompleta: " + the address); a local file
// that cannot be read is "No se puede leer " + its path.
Resultado descargar (const juce::URL& direccion, const juce::File& destino, std::function<bool()> seguir = {},
                        Corte* corte = nullptr, juce::int64 limite = sinLimite, const Avance& avance = {},
                        Suma* suma = nullptr);

} // namespace gestor
