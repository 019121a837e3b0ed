#pragma once

#include <base/Resultado.h>
#include <juce_core/juce_core.h>

namespace gestor
{

// The user's settings, kept in a file in the XML form of JUCE's settings files, whose files earlier
// managers wrote and read. Each change is written at once, whole or not at all, through the program's
// own writer: after a power cut the file holds its old settings or the new ones. A file that cannot
// be read gives no settings; without guardar (no home folder of the user's) nothing is written.
class Ajustes : public juce::PropertySet
{
public:
    Ajustes (const juce::File& archivo, bool guardar);

    // How the last change was written, for the window to tell of a failure.
    const Resultado& guardado() const noexcept { return ultimoGuardado; }

private:
    void propertyChanged() override;

    const juce::File archivo;
    const bool guardar;
    Resultado ultimoGuardado = Resultado::ok();

    JUCE_DECLARE_NON_COPYABLE (Ajustes)
};

} // namespace gestor
