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
// empty, "." or "..", which names the folder itself or one of its parents, or that of a folder the
// cache keeps inside it) no file.
juce::File imagenEnLaCache (const juce::String& direccion);

// The largest picture file fetched; a larger body is refused and leaves no cache file.
constexpr juce::int64 tamanoMaximoImagen = 32 * 1024 * 1024;

// How long a cached picture is shown without asking its server whether it changed, while the
// catalog stays the same: a maker who replaces a picture at the same address publishes the
// catalog again, and a day reaches even one who did not.
constexpr juce::int64 segundosEntreRevisiones = 24 * 3600;

// Makes sure the cache holds the picture of an address as its server has it now: a missing or
// empty one is downloaded whole, a cached one only if it changed, as the validators the server gave
// for it tell (an answer 304 brings nothing). A new picture replaces the cached file whole and
// reaches the disk before its name; a body the same as the cached one leaves that file as it was.
// Each ask is noted beside the picture, with its validators.
Resultado traerImagen (const juce::String& direccion, Corte& corte);

// The pictures of a catalog from origen to fetch now, each address once: those not in the cache
// (or only as an empty file), and of those cached, all when catalogoNuevo (the maker has published
// since), else each last asked segundosEntreRevisiones or more before ahora (or at a time after it,
// by a clock since put back). A catalog from the web may only name pictures on the web: a file
// address in it would copy any file the user can read into the picture cache.
juce::StringArray imagenesPorTraer (const Catalogo& catalogo, const Origen& origen, bool catalogoNuevo, juce::int64 ahora);

} // namespace gestor
