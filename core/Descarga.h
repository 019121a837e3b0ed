#pragma once

#include <juce_core/juce_core.h>
#include <functional>

namespace gestor
{

// Every stream the program opens uses this connection time-out; without it a stalled server
// would hold the reading thread for ever.
constexpr int tiempoConexionMs = 15000;

// Copies the body of an address (https, or the URL of a local file) into destino, whose folder must
// exist. seguir, when set, is asked before each block and abandons the transfer by returning false.
// Blocks until the transfer ends; succeeds when destino holds the whole body.
juce::Result descargar (const juce::URL& direccion, const juce::File& destino, std::function<bool()> seguir = {});

} // namespace gestor
