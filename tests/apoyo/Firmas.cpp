/*
 * Runs the signing tool as a child process and returns its trimmed output; firmar expects the
 * secret key in a file named secreta inside the key folder.
 */
#include "Firmas.h"
#include "Proceso.h"

namespace
{
    juce::String salidaDe (const juce::StringArray& orden)
    {
        Proceso p (orden);
        // A run longer than 60 seconds counts as a failure too.
        return p.esperarFin (60000) && p.codigo() == 0 ? p.salida().trim() : juce::String();
    }
}

juce::String nuevaClave (const juce::File& carpeta)
{
    return salidaDe ({ QUORVEL_FIRMAR, "clave", carpeta.getFullPathName() });
}

juce::String firmar (const juce::File& carpetaClaves, const juce::File& archivo)
{
    return salidaDe ({ QUORVEL_FIRMAR, "firmar", carpetaClaves.getChildFile ("secreta").getFullPathName(), archivo.getFullPathName() });
}

juce::File clavesDePrueba()
{
    return juce::File (QUORVEL_CLAVES_PRUEBA);
}
