/*
 * Polls for marcador.txt, then waits 50 ms more, since the file exists before its text is written.
 */
#include "Marcadores.h"
#include "Plazos.h"

bool arrancoEn (const juce::File& carpeta)
{
    const auto marcador = carpeta.getChildFile ("marcador.txt");
    esperarSinMensajes ([&] { return marcador.existsAsFile(); }, 10000, 20);
    dejarPasarSinMensajes (50);
    return marcador.existsAsFile();
}
