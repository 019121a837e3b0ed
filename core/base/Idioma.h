#pragma once

#include <juce_core/juce_core.h>
#include <atomic>

// True when the interface speaks English. Every text is chosen by it when it is set or painted. Jobs
// read it on their own thread to word their notices while the language button may change it.
extern std::atomic<bool> ingles;

// The English or the Spanish text, by the current language; both are UTF-8.
juce::String texto (const char* en, const char* es);

// The language the system asks programs to speak, "es" or "en", as the messages of every program
// follow it: the first entry of LANGUAGE when set, else LC_ALL, else LC_MESSAGES, else LANG; Spanish
// when that starts with "es", whether or not the system has that locale. Used until the user picks one.
juce::String idiomaDelSistema();

// The language the user speaks to the program in, "en" or "es": the one kept in the settings (the key
// "idioma"), else the system's. The window and a run from a terminal both speak it.
juce::String idiomaElegido (const juce::PropertySet& ajustes);
