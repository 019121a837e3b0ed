#pragma once

#include "Hogar.h"
#include "Proceso.h"
#include <map>
#include <memory>

// The network of apoyo/red_prueba.py for as long as the object lives: HTTPS servers on 127.0.0.1
// ("buena", "caducada", "otro-nombre", "sin-confianza", "tls10") whose certificates a certificate
// authority of the test signs, and an HTTP proxy ("proxy") that alone resolves
// "solo-proxy.example" and writes down every request; "proxy-clave" does the same for the user
// "usuario" with the password "secreto" alone, and answers 407 to any other.
class RedPrueba
{
public:
    RedPrueba();
    ~RedPrueba();

    // False when the servers did not start.
    bool lista() const { return ! puertos.empty(); }

    juce::String direccion (const juce::String& servidor, const juce::String& ruta, const juce::String& anfitrion = "127.0.0.1") const;
    // The address of a proxy ("proxy", or "proxy-clave"), with a user and password when given as "usuario:clave".
    juce::String proxy (const juce::String& nombre = "proxy", const juce::String& usuario = {}) const;
    juce::File autoridad() const { return carpeta.carpeta.getChildFile ("ca.pem"); }

    // How many connections the server has accepted.
    int conexiones (const juce::String& servidor) const;

    // The requests the proxy got, each as "METHOD target".
    juce::StringArray peticionesProxy() const;

private:
    CarpetaTemporal carpeta;
    std::unique_ptr<Proceso> proceso;
    std::map<juce::String, int> puertos;

    JUCE_DECLARE_NON_COPYABLE (RedPrueba)
};
