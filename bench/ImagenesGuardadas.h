#pragma once

#include <Catalogos.h>

// n plugins in the three states whose pictures, 1600 x 900 PNGs, already sit in the picture cache:
// one picture stored under every plugin's cache name, so each card decodes a file of its own.
std::vector<PluginPrueba> pluginsConImagenesGuardadas (int n);
