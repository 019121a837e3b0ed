#pragma once

#include <base/Corte.h>
#include <base/Descriptor.h>
#include <base/Resultado.h>

#include <juce_core/juce_core.h>
#include <functional>

namespace gestor
{

// The lock of one account's jobs that write to its disk, an installation or a self-update: a file in
// the program's settings folder, locked with flock, so that two managers of one account never work at
// once, nor touch the VST3 folder together. The system frees it when its process ends, however that
// happens, and a program the manager starts never inherits it.
class Cerrojo
{
public:
    Cerrojo() = default;

    // Takes the lock file archivo (made owner-only when missing, with its folder). While another
    // manager holds it, esperando is told once and the lock is tried again ten times a second,
    // asking corte in between. A lock file that cannot be opened (a link, not a file) fails.
    Resultado tomar (const juce::File& archivo, const Corte& corte, const std::function<void()>& esperando);

    // Takes it only if no one holds it now; whether it was taken.
    bool tomarSiLibre (const juce::File& archivo);

    bool tomado() const { return descriptor.valido(); }

private:
    Descriptor descriptor;

    JUCE_DECLARE_NON_COPYABLE (Cerrojo)
};

} // namespace gestor
