/*
 * Compares dotted versions number by number, so that 1.10 is newer than 1.9, where comparing texts
 * would say the opposite.
 */
#include "Version.h"

namespace gestor
{

namespace
{
    juce::StringArray piezas (const juce::String& version)
    {
        juce::StringArray p;
        p.addTokens (version, ".", "");
        p.removeEmptyStrings (true);
        return p;
    }
}

int compararVersiones (const juce::String& a, const juce::String& b)
{
    const auto pa = piezas (a);
    const auto pb = piezas (b);

    for (int i = 0; i < juce::jmax (pa.size(), pb.size()); ++i)
    {
        // A piece past the end reads as 0, so 1.2 equals 1.2.0.
        const auto va = pa[i].getIntValue();
        const auto vb = pb[i].getIntValue();

        if (va != vb)
            return va > vb ? 1 : -1;
    }

    return 0;
}

} // namespace gestor
