#pragma once

#include "Catalogo.h"
#include <functional>

namespace gestor
{

// Deepest nesting of arrays and objects accepted in a catalog text. The JSON parser recurses once per
// level, so a hostile document of a few hundred thousand brackets would otherwise exhaust the stack.
constexpr int profundidadMaximaJson = 256;

// The catalog text from an address starting with "http" or from a local file; empty when nothing
// could be read. The status of a web answer is not looked at.
juce::String leerTextoCatalogo (const juce::String& origen);

// Parses a catalog text; gives a void value for a text nested deeper than profundidadMaximaJson.
juce::var analizarJson (const juce::String& texto);

// The whole catalog check: text, parse, the plugins for "Linux" with their installed versions, and
// every missing picture fetched into the cache. Fails when the text is not a JSON object or array.
// seguir is asked between pictures; the check gives up when it returns false.
juce::Result comprobarCatalogo (const juce::String& origen, Catalogo& catalogo, const std::function<bool()>& seguir);

} // namespace gestor
