#pragma once

#include <juce_core/juce_core.h>

namespace gestor
{

// What the VST3 folder holds of a plugin: no bundle, a bundle whose version cannot be read, or a
// bundle of a known version. An unreadable one is older than any version a catalog offers.
class Instalada
{
public:
    Instalada() = default;
    static Instalada ilegible();

    // A bundle that says this version; one that says nothing but blanks is unreadable.
    static Instalada deVersion (const juce::String& version);

    bool hay() const noexcept { return estado != Estado::ninguna; }
    bool legible() const noexcept { return estado == Estado::version; }

    // The version read; empty unless legible.
    const juce::String& version() const noexcept { return leida; }

    // As a card shows it: nothing, "?" or the version.
    juce::String texto() const;

    bool operator== (const Instalada& otra) const noexcept { return estado == otra.estado && leida == otra.leida; }
    bool operator!= (const Instalada& otra) const noexcept { return ! operator== (otra); }

private:
    enum class Estado { ninguna, ilegible, version };

    Estado estado = Estado::ninguna;
    juce::String leida;
};

} // namespace gestor
