#pragma once

#include <base/Descriptor.h>
#include <base/Resultado.h>
#include <juce_core/juce_core.h>
#include <memory>

namespace gestor
{

// The SHA-256 digest of bytes fed in pieces, as they pass on their way to disk, so that a file is
// never read a second time to check it.
class Suma
{
public:
    Suma();
    ~Suma();

    void anadir (const void* datos, size_t bytes);

    // Forgets what was fed: the digest is again that of nothing.
    void reiniciar();

    // How many bytes were fed since the start.
    juce::int64 sumados() const noexcept { return cuantos; }

    // The digest of everything fed so far, as 64 lowercase hex digits; empty when the library that
    // works it out failed (a digest that matches nothing).
    juce::String hex() const;

private:
    struct Estado;
    std::unique_ptr<Estado> estado;
    juce::int64 cuantos = 0;

    JUCE_DECLARE_NON_COPYABLE (Suma)
};

// An archive's digest against the one its catalog gives: a failure naming archivo when they differ,
// or when the catalog gives none and obligatoria says it must.
Resultado comprobarSuma (const Suma& suma, const juce::String& esperada, bool obligatoria, const juce::String& archivo);

// The digest of a whole file; empty when it cannot be read.
juce::String sumaDe (const juce::File& archivo);

// Feeds suma the first bytes of the open file; false when it holds fewer, or they cannot be read.
bool sumarPrimeros (Suma& suma, const Descriptor& archivo, juce::int64 bytes);

} // namespace gestor
