/*
 * Draws one gradient, encodes it as PNG once in memory, and writes those same bytes under the
 * cache name of each invented address.
 */
#include "ImagenesGuardadas.h"
#include <disco/Lugares.h>
#include <imagenes/Imagenes.h>
#include <juce_graphics/juce_graphics.h>

std::vector<PluginPrueba> pluginsConImagenesGuardadas (int n)
{
    juce::Image imagen (juce::Image::RGB, 1600, 900, false);
    juce::Graphics g (imagen);
    g.setGradientFill (juce::ColourGradient (juce::Colours::darkorange, 0, 0, juce::Colours::darkblue, 1600, 900, false));
    g.fillAll();
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (imagen, png);

    std::vector<PluginPrueba> lista;
    gestor::carpetaImagenes().createDirectory();

    for (int i = 0; i < n; ++i)
    {
        const auto direccion = "https://www.quorvel.example/descargas/img/p" + juce::String (i) + ".png";
        gestor::imagenGuardada (direccion).replaceWithData (png.getData(), png.getDataSize());
        // The third field cycles through empty, "1.0" and "2.0" against the fixed "2.0": plugins
        // 0, 1 and 2 cover the three states and plugin 3 starts over.
        lista.push_back ({ "P" + juce::String (i), "2.0", i % 3 == 0 ? "" : i % 3 == 1 ? "1.0" : "2.0", direccion });
    }

    return lista;
}
