/*
 * Makes test keys, signatures and signed catalogues, mostly by running the signing program that
 * the build names in QUORVEL_FIRMAR. A key folder holds the files "secreta" and "publica", and the
 * functions pick the half they need from it.
 */
#include "Firmas.h"
#include "Proceso.h"
#include <catalogo/CatalogoFirmado.h>
#include <confianza/Firma.h>
#include <gtest/gtest.h>

namespace
{
    // Empty means failure: a timeout of 60 s, a non-zero exit code or no output at all.
    juce::String salidaDe (const juce::StringArray& orden)
    {
        Proceso p (orden);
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

bool publicarConjunto (const juce::File& carpeta, int n, const juce::File& firmante, const juce::File& diaria, const juce::Array<juce::File>& reservas)
{
    juce::StringArray orden { QUORVEL_FIRMAR, "conjunto", carpeta.getFullPathName(), juce::String (n), firmante.getChildFile ("secreta").getFullPathName(),
                              diaria.getChildFile ("publica").getFullPathName() };

    for (const auto& r : reservas)
        orden.add (r.getChildFile ("publica").getFullPathName());

    // Success therefore needs the program to print something as well as to exit with 0.
    return salidaDe (orden).isNotEmpty();
}

juce::File clavesDePrueba()
{
    return juce::File (QUORVEL_CLAVES_PRUEBA);
}

// An empty firma signs with the test key; a given one is written as it stands, without checking
// that it matches. A failed ASSERT_TRUE leaves only this function, so the caller goes on.
void escribirDocumentoFirmado (const juce::File& catalogo, const juce::String& firma)
{
    juce::MemoryBlock bytes, secreta;
    ASSERT_TRUE (catalogo.loadFileAsData (bytes));
    ASSERT_TRUE (firma.isNotEmpty()
                 || gestor::firma::leerClave (clavesDePrueba().getChildFile ("secreta"), gestor::firma::bytesClaveSecreta, secreta));

    const auto documento = gestor::escribirFirmado ({ bytes, firma.isNotEmpty() ? firma : gestor::firma::firmar (bytes, secreta) });
    ASSERT_TRUE (catalogo.getSiblingFile (gestor::nombreFirmado (catalogo.getFileName())).replaceWithData (documento.getData(), documento.getSize()));
}
