#pragma once

#include "Red.h"
#include "Suma.h"
#include <functional>

namespace gestor
{

constexpr juce::int64 sinLimite = -1;

// Copies the body of an address (https, or the URL of a local file) into destino, whose folder must
// exist. seguir, when set, is asked before each block and abandons the transfer by returning false;
// corte, when given, also ends a wait for the server at once. A body longer than limite bytes (when
// not sinLimite) is refused. suma, when given, is fed every byte as it is written. Blocks until the
// transfer ends; succeeds when destino holds the whole body.
juce::Result descargar (const juce::URL& direccion, const juce::File& destino, std::function<bool()> seguir = {},
                        Corte* corte = nullptr, juce::int64 limite = sinLimite, Suma* suma = nullptr);

} // namespace gestor
