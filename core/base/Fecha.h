#pragma once

#include <juce_core/juce_core.h>
#include <optional>

namespace gestor
{

// Times written in a catalog: UTC to the second, in exactly one form, "2026-12-16T10:00:00Z".

// The seconds since 1970 of such a text; nothing for any other text or an impossible date.
std::optional<juce::int64> leerFechaUtc (const juce::String& texto);

juce::String escribirFechaUtc (juce::int64 segundos);

juce::int64 segundosAhora();

} // namespace gestor
