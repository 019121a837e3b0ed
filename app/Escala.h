#pragma once

#include <juce_core/juce_core.h>
#include <optional>

// The scale that a desktop asks of its programs where it does not tell the window system itself
// (KDE, Xfce and most window managers): GDK_SCALE, a whole factor, then QT_SCALE_FACTOR, then the
// text resolution Xft.dpi over 96. The first of them that holds a usable value counts, rounded to a
// quarter and held between 1 and 4; 1 when none does. A dpi of 0 or less means none was set.
double escalaPedida (const juce::String& gdkScale, const juce::String& qtScaleFactor, double xftDpi);

// Xft.dpi in the text of an X resource database (as xrdb keeps it); 0 when it holds none.
double dpiDeRecursos (const juce::String& recursos);

// The integer setting called nombre in the settings that an XSETTINGS manager publishes (the bytes of
// its _XSETTINGS_SETTINGS property); nothing when they hold none or are malformed.
std::optional<juce::int32> enteroDeXSettings (const juce::MemoryBlock& ajustes, const juce::String& nombre);

// Xft/DPI in those settings, which they count in 1024ths of a dot per inch; 0 when they hold none.
double dpiDeXSettings (const juce::MemoryBlock& ajustes);
