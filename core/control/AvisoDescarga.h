#pragma once

#include <juce_core/juce_core.h>
#include <functional>

namespace gestor
{

// The notice of a running download and its progress: the percentage when the size is known, else
// the MiB so far. A notice is posted only when its text changes, so that a download does not flood
// the window with notices it already shows.
class AvisoDescarga
{
public:
    explicit AvisoDescarga (std::function<void (const juce::String&)> publicar);

    void empezar (const juce::String& texto);
    void avanzar (juce::int64 recibidos, juce::int64 total);

private:
    std::function<void (const juce::String&)> publicar;
    juce::String base;
    juce::String ultimo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AvisoDescarga)
};

} // namespace gestor
