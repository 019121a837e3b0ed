#pragma once

#include <juce_core/juce_core.h>

namespace gestor
{

// The outcome of a job that stopped because it was asked to: not a failure to report, and the same
// value wherever it comes from, so that a caller tells it apart by comparing with it
// (resultado == cancelado()).
inline juce::Result cancelado()
{
    return juce::Result::fail ("cancelado");
}

} // namespace gestor
