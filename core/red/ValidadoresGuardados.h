#pragma once

#include <red/Red.h>

namespace gestor
{

// Validators as they are kept on disk beside a copy of their body: a JSON object with the server's
// "etag" and "last-modified", each only when the server gave it. What is not text reads as missing.
juce::var validadoresEnJson (const Validadores& validadores);
Validadores validadoresDeJson (const juce::var& json);

} // namespace gestor
