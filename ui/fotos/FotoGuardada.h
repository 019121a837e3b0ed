#pragma once

#include <juce_graphics/juce_graphics.h>

// The picture a card keeps, stored once decoded, so that a later start maps it from disk instead of
// decoding and averaging it again. The file holds the pixels exactly as a juce::Image lays them out,
// after a header that names the picture file it was made from (its size and time) and the image's
// shape; the image is a private mapping of it, so its pages cost memory only once painted.
namespace foto
{

// The file that keeps the card's picture of a cached picture file.
juce::File fotoGuardadaDe (const juce::File& archivo);

// Writes the image as the kept picture of `archivo`, whole or not at all; false when it could not.
bool guardarFoto (const juce::Image& imagen, const juce::File& archivo);

// Remembers that `archivo`, as it is now, does not decode: a header of no image in the same place,
// so that a later start shows the placeholder without trying again. A new download of the file
// (another size or time) is tried afresh.
bool guardarFallo (const juce::File& archivo);

// Whether a failure is remembered for `archivo` as it is now.
bool falloGuardado (const juce::File& archivo);

// Whether a failure is remembered for a picture of this name, of this version of the file or an
// earlier one.
bool falloRecordado (const juce::File& archivo);

// The kept picture of `archivo`, mapped from disk; null when there is none, or one made from another
// version of the file, or one whose header does not match its size.
juce::Image fotoGuardada (const juce::File& archivo);

} // namespace foto
