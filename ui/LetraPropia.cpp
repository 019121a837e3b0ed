/*
 * Creates both carried typefaces, and looks up the system's typeface names, once each on first
 * use, keeping the results in function statics for later calls.
 */
#include "LetraPropia.h"

extern const unsigned char letraDejaVuSans[];
extern const std::size_t letraDejaVuSans_tamano;
extern const unsigned char letraDejaVuSansNegrita[];
extern const std::size_t letraDejaVuSansNegrita_tamano;

juce::Typeface::Ptr letraPropia (bool negrita)
{
    // Both weights are created on the first call, whichever is asked for.
    static const auto normal = juce::Typeface::createSystemTypefaceFor (letraDejaVuSans, letraDejaVuSans_tamano);
    static const auto gruesa = juce::Typeface::createSystemTypefaceFor (letraDejaVuSansNegrita, letraDejaVuSansNegrita_tamano);
    return negrita ? gruesa : normal;
}

bool sistemaSinLetras()
{
    static const auto ninguna = juce::Font::findAllTypefaceNames().isEmpty();
    return ninguna;
}
