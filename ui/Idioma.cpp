/*
 * Holds the current language, Spanish until changed, and picks texts by it.
 */
#include "Idioma.h"

std::atomic<bool> ingles { false };

juce::String texto (const char* en, const char* es)
{
    return juce::String::fromUTF8 (ingles ? en : es);
}
