/*
 * Polls a folder for marcador.txt.
 */
#include "Marcadores.h"

bool arrancoEn (const juce::File& carpeta)
{
    const auto fin = juce::Time::getMillisecondCounter() + 10000;

    while (! carpeta.getChildFile ("marcador.txt").existsAsFile() && juce::Time::getMillisecondCounter() < fin)
        juce::Thread::sleep (20);

    // The file exists from its opening, so this pause gives the writing time to finish.
    juce::Thread::sleep (50);
    return carpeta.getChildFile ("marcador.txt").existsAsFile();
}
