#pragma once

#include <juce_core/juce_core.h>

// What the command line asks for. An option is a whole token, matched exactly; its value is the
// next token without its quotes, or empty when the option comes last.
struct Opciones
{
    bool hayCatalogo = false;
    juce::String rutaCatalogo;
    bool hayCaptura = false;
    juce::String archivoCaptura;
};

Opciones leerOpciones (const juce::String& lineaDeComandos);
