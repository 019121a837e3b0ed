#include "Opciones.h"

Opciones leerOpciones (const juce::String& lineaDeComandos)
{
    juce::StringArray fichas;
    fichas.addTokens (lineaDeComandos, true);

    const auto catalogo = fichas.indexOf ("--catalogo");
    const auto captura = fichas.indexOf ("--captura");

    Opciones opciones;
    opciones.hayCatalogo = catalogo >= 0;
    opciones.rutaCatalogo = opciones.hayCatalogo ? fichas[catalogo + 1].unquoted() : juce::String();
    opciones.hayCaptura = captura >= 0;
    opciones.archivoCaptura = opciones.hayCaptura ? fichas[captura + 1].unquoted() : juce::String();
    return opciones;
}
