#pragma once

#include "Catalogo.h"
#include "Red.h"

namespace gestor
{

// The largest catalog text read; a server that sends more is treated as one that sends nothing.
constexpr int tamanoMaximoCatalogo = 64 * 1024 * 1024;

// The file that a catalog origin not starting with "http" names, taken from the working folder.
juce::File archivoDeCatalogo (const juce::String& origen);

// The catalog text from an address starting with "http" or from a local file; empty when nothing
// could be read, or more than tamanoMaximoCatalogo. The status of a web answer is not looked at.
// Of a local file only a regular file is read.
juce::String leerTextoCatalogo (const juce::String& origen, Corte* corte = nullptr);

// The whole catalog check: text, parse, the plugins for "Linux" with their installed versions, and
// every missing picture fetched into the cache. Fails when the text is not a JSON object or array,
// or when corte ends the check (it is asked between pictures, and ends any wait on the network).
juce::Result comprobarCatalogo (const juce::String& origen, Catalogo& catalogo, Corte& corte);

} // namespace gestor
