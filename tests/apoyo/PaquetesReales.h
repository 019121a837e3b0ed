#pragma once

#include <juce_core/juce_core.h>

// Real VST3 plugins of the next Debian release, built against its newer C library, which
// `scripts/preparar.sh --pruebas` fetches once and unpacks outside the clone: the folder of a
// package's bundles.
inline juce::File bundlesDelPaquete (const char* paquete)
{
    return juce::File (QUORVEL_PAQUETES_PRUEBA).getChildFile (paquete).getChildFile ("usr/lib/vst3");
}
