#pragma once

#include <juce_core/juce_core.h>

// Runs one operation of the core or of the start (the words after "--con-limite BYTES":
// "descargar ADDRESS FILE", "extraer ZIP FOLDER", "colocar BUNDLE FOLDER", "reemplazar FILE SOURCE",
// "reemplazar-juntos FOLDER NAME1 TEXT1 NAME2 TEXT2" or "autoinstalar PROGRAM DATA DESKTOP", which
// gives "true" or "false") in a process of the tests' helper program (prueba_ayudante, Ayudante.cpp)
// whose files may not grow past `limite` bytes, the way a full disk stops a write; gives the
// result's message, or "ok".
juce::String enProcesoConLimite (juce::int64 limite, const juce::StringArray& operacion);
