#include "Captura.h"
#include <disco/Disco.h>
#include <fotos/FotoPng.h>

#include <iostream>

Captura::Captura (juce::Component& c) : componente (c) {}

void Captura::pedirEn (const juce::File& a)
{
    archivo = a;
}

void Captura::empezar()
{
    if (archivo != juce::File())
        hacerDentroDe (800);
}

void Captura::hacerDentroDe (int ms)
{
    juce::Timer::callAfterDelay (ms, [p = juce::WeakReference<Captura> (this)]
    {
        if (p != nullptr)
            p->hacer();
    });
}

void Captura::hacer()
{
    // The pictures in view come from the picture thread: the screenshot waits for them, ten seconds
    // at the most.
    if (! taller->enReposo() && ++esperas < 100)
    {
        hacerDentroDe (100);
        return;
    }

    juce::MemoryOutputStream png;

    // Replaced whole; a folder of that name (such as the working folder) stays, and the program
    // ends with the failure on standard error and exit code 1.
    const auto escrita = foto::escribirPng (componente.createComponentSnapshot (componente.getLocalBounds(), true, 2.0f), png)
                           ? gestor::reemplazarArchivo (archivo, png.getMemoryBlock(), 0644)
                           : gestor::Resultado::fallo ("No se puede escribir " + archivo.getFullPathName());

    if (auto* aplicacion = juce::JUCEApplicationBase::getInstance())
    {
        if (escrita.failed())
        {
            std::cerr << escrita.getErrorMessage() << std::endl;
            aplicacion->setApplicationReturnValue (1);
        }

        aplicacion->systemRequestedQuit();
    }
}
