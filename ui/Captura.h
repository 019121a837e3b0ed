#pragma once

#include <fotos/TallerFotos.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The program's screenshot mode: a component's content written to a PNG file at twice its size,
// once the pictures in view have come from the picture thread, after which the program ends.
class Captura
{
public:
    // componente: what the screenshot shows, which holds this screenshot and outlives it.
    explicit Captura (juce::Component& componente);

    // The PNG file to write; nothing is written until one is given.
    void pedirEn (const juce::File& archivo);

    // Takes the screenshot a moment from now, when one was asked for. Message thread only.
    void empezar();

private:
    void hacerDentroDe (int ms);
    void hacer();

    juce::Component& componente;
    juce::File archivo;
    int esperas = 0;
    juce::SharedResourcePointer<TallerFotos> taller;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Captura)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Captura)
};
