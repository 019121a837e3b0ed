#pragma once

#include <juce_core/juce_core.h>

// What the command line asks for. An option is a whole token, matched exactly; its value is the
// next token without its quotes, or empty when the option comes last. "--help" (or "-h") and
// "--version" count wherever they stand, unless they are the value of another option.
struct Opciones
{
    bool hayCatalogo = false;
    juce::String rutaCatalogo;
    bool hayCaptura = false;
    juce::String archivoCaptura;
    bool ayuda = false;
    bool version = false;
};

Opciones leerOpciones (const juce::String& lineaDeComandos);
Opciones leerOpciones (const juce::StringArray& fichas);

// What the program prints and then ends with, before anything else starts: the usage text for
// "--help", else "Quorvel " + its version for "--version", each ending in a line feed, in Spanish or
// English. Empty when the program starts as usual.
juce::String respuestaInmediata (const Opciones& opciones, bool enEspanol);
