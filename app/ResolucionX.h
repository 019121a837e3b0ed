#pragma once

// The text resolution that the desktop gives X clients: Xft.dpi in the display's resource database,
// else Xft/DPI in its XSETTINGS manager's settings; 0 when neither says one or there is no display.
// libX11 is opened at run time, as the window system does, so the program asks for no X library.
double resolucionDelEscritorio();

// GNOME's whole window scale, Gdk/WindowScalingFactor in the display's XSETTINGS manager's settings;
// 0 when it sets none or there is no display. JUCE reads it too, but only where a window manager has
// published the screen's work area, so read here it counts the same with any window manager or none.
int factorDeGnome();
