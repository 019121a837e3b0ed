#include "Json.h"

namespace gestor
{

bool anidaMasDe (const juce::String& texto, int limite)
{
    int profundidad = 0;
    juce::juce_wchar comilla = 0;  // the quote that opened the string being read; 0 outside strings

    for (auto p = texto.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (comilla != 0)
        {
            if (c == '\\')
            {
                if ((++p).isEmpty())
                    break;
            }
            else if (c == comilla)
            {
                comilla = 0;
            }
        }
        else if (c == '"' || c == '\'')
        {
            comilla = c;
        }
        else if (c == '[' || c == '{')
        {
            if (++profundidad > limite)
                return true;
        }
        else if (c == ']' || c == '}')
        {
            // The parser stops at a closing bracket it did not expect, so the count never needs to
            // go below zero; keeping it there errs on the side of refusing.
            profundidad = juce::jmax (0, profundidad - 1);
        }
    }

    return false;
}

juce::var analizarJson (const juce::String& texto)
{
    return anidaMasDe (texto, profundidadMaximaJson) ? juce::var() : juce::JSON::parse (texto);
}

} // namespace gestor
