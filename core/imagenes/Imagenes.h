#pragma once

#include <base/Corte.h>
#include <base/Resultado.h>
#include <catalogo/Catalogo.h>
#include <catalogo/Origen.h>

namespace gestor
{

// The cache file of a picture address. The same address always gives the same file.
juce::File imagenGuardada (const juce::String& direccion);

// The same, when it names a file right inside the cache folder; otherwise (a name that comes out
// empty, "." or "..", which names the folder itself or one of its parents) no file.
juce::File imagenEnLaCache (const juce::String& direccion);

// The largest picture file fetched; a larger body is refused and leaves no cache file.
constexpr juce::int64 tamanoMaximoImagen = 32 * 1024 * 1024;

// Makes sure the picture of an address is in the cache, downloading it when missing or empty. The
// cache file only ever appears complete, and reaches the disk before its name. Succeeds at once
// when the picture is already there.
Resultado traerImagen (const juce::String& direccion, Corte& corte);

// The pictures of a catalog from origen that are not in the cache yet (or only as an empty file),
// each address once. A catalog
// from the web may only name pictures on the web: a file address in it would copy any file the user
// can read into the picture cache.
juce::StringArray imagenesQueFaltan (const Catalogo& catalogo, const Origen& origen);

} // namespace gestor
