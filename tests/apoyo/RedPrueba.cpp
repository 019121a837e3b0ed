/*
 * Starts the Python servers and learns their ports from a file in a temporary folder. Addresses
 * are built from that map, and connections and proxy requests are read afresh from logs in the
 * same folder. An unknown server name gives port 0 in an address and a count of 0.
 */
#include "RedPrueba.h"

#include <algorithm>
#include <csignal>

RedPrueba::RedPrueba()
{
    proceso = std::make_unique<Proceso> (juce::StringArray { "/usr/bin/python3", QUORVEL_RED_PRUEBA, carpeta.carpeta.getFullPathName() });
    const auto archivo = carpeta.carpeta.getChildFile ("puertos");

    // At most 400 pauses of 50 ms, about 20 seconds, cut short when the process ends.
    for (int i = 0; i < 400 && ! archivo.existsAsFile() && proceso->sigue(); ++i)
        juce::Thread::sleep (50);

    juce::StringArray lineas;
    lineas.addLines (archivo.loadFileAsString());

    // A line "buena 4433" maps buena to 4433; a line without a space is passed over.
    for (const auto& l : lineas)
        if (l.containsChar (' '))
            puertos[l.upToFirstOccurrenceOf (" ", false, false)] = l.fromFirstOccurrenceOf (" ", false, false).getIntValue();
}

RedPrueba::~RedPrueba()
{
    // If the script outlasts these 5 seconds, the destructor of proceso kills it. The folder goes
    // last, as carpeta is declared before proceso.
    proceso->enviarSenal (SIGTERM);
    proceso->esperarFin (5000);
}

juce::String RedPrueba::direccion (const juce::String& servidor, const juce::String& ruta, const juce::String& anfitrion) const
{
    const auto p = puertos.find (servidor);
    return "https://" + anfitrion + ":" + juce::String (p != puertos.end() ? p->second : 0) + "/" + ruta;
}

juce::String RedPrueba::proxy (const juce::String& nombre, const juce::String& usuario) const
{
    const auto p = puertos.find (nombre);
    return "http://" + (usuario.isEmpty() ? juce::String() : usuario + "@") + "127.0.0.1:" + juce::String (p != puertos.end() ? p->second : 0);
}

int RedPrueba::conexiones (const juce::String& servidor) const
{
    const auto p = puertos.find (servidor);
    juce::StringArray lineas;
    lineas.addLines (carpeta.carpeta.getChildFile ("conexiones.log").loadFileAsString());
    return p != puertos.end() ? (int) std::count (lineas.begin(), lineas.end(), juce::String (p->second)) : 0;
}

juce::StringArray RedPrueba::peticionesProxy() const
{
    juce::StringArray lineas;
    lineas.addLines (carpeta.carpeta.getChildFile ("proxy.log").loadFileAsString().trim());
    lineas.removeEmptyStrings();
    return lineas;
}
