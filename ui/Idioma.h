#pragma once

#include <juce_core/juce_core.h>
#include <atomic>

// True when the interface speaks English. Every text is chosen by it when it is set or painted. Jobs
// read it on their own thread to word their notices while the language button may change it.
extern std::atomic<bool> ingles;

// The English or the Spanish text, by the current language; both are UTF-8.
juce::String texto (const char* en, const char* es);
