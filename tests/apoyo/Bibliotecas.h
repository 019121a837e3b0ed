#pragma once

#include <juce_core/juce_core.h>

// Real x86-64 libraries for the load check, compiled by the system's C compiler the first time a test
// asks for one, each standing for what a maker's plugin may ask of a user's system.
namespace bibliotecas
{

// A library that asks the C library for GLIBC_2.38 when masNueva, a version this system's C library
// does not have (built asking pthread_create for GLIBC_2.34, that name then changed in its bytes), or
// for GLIBC_2.34 otherwise; and when falta is given, that needs the library of that name too, made
// only to link against and gone after.
juce::MemoryBlock pidiendo (bool masNueva, const juce::String& falta = {});

// The first of the libraries named that this system's loader does not know, so that a test can ask
// for a missing library whichever of them the machine happens to have; empty when it has them all.
juce::String laQueFalta (const juce::StringArray& candidatas);

} // namespace bibliotecas
