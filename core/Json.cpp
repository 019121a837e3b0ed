#include "Json.h"
#include "Texto.h"

namespace gestor
{

namespace
{
    // Walks the characters that JUCE's parser reads outside strings (in double or single quotes,
    // each closed by its own kind, with backslash escapes) and tells whether `encontrado` said yes
    // to one of them.
    template <typename Funcion>
    bool algunoFueraDeCadenas (const juce::String& texto, Funcion&& encontrado)
    {
        juce::juce_wchar comilla = 0;  // the quote that opened the string being read; 0 outside strings

        // Characters are read as the parser reads them, so that a malformed UTF-8 sequence takes up
        // the same bytes here as there.
        for (auto p = texto.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (comilla != 0)
            {
                if (c == '\\')
                {
                    if (p.isEmpty())
                        break;

                    p.getAndAdvance();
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
            else if (encontrado (c))
            {
                return true;
            }
        }

        return false;
    }

    // JUCE's parser reads an integer into 64 bits, and the exponent of a number into an int,
    // without looking for an overflow; no number of a catalog needs that many digits.
    constexpr int cifrasMaximas = 18;
    constexpr int cifrasMaximasExponente = 9;

    bool numeroDemasiadoLargo (const juce::String& texto)
    {
        int cifras = 0;
        bool exponente = false;  // the digits being counted follow an "e"

        return algunoFueraDeCadenas (texto, [&] (juce::juce_wchar c)
        {
            if (juce::CharacterFunctions::isDigit (c))
                return ++cifras > (exponente ? cifrasMaximasExponente : cifrasMaximas);

            exponente = c == 'e' || c == 'E' || (exponente && cifras == 0 && (c == '+' || c == '-'));
            cifras = 0;
            return false;
        });
    }

    // After a minus sign the parser takes the next character other than a space as the number's
    // first digit, whatever it is; when that is the end of the text it goes on reading past it.
    bool menosSinCifra (const juce::String& texto)
    {
        bool esperaCifra = false;

        const auto encontrado = algunoFueraDeCadenas (texto, [&] (juce::juce_wchar c)
        {
            if (esperaCifra && ! juce::CharacterFunctions::isWhitespace (c))
            {
                if (! juce::CharacterFunctions::isDigit (c))
                    return true;

                esperaCifra = false;
            }

            esperaCifra = esperaCifra || c == '-';
            return false;
        });

        return encontrado || esperaCifra;
    }
}

bool anidaMasDe (const juce::String& texto, int limite)
{
    int profundidad = 0;

    return algunoFueraDeCadenas (texto, [&] (juce::juce_wchar c)
    {
        if (c == '[' || c == '{')
            return ++profundidad > limite;

        // The parser stops at a closing bracket it did not expect, so the count never needs to go
        // below zero; keeping it there errs on the side of refusing.
        if (c == ']' || c == '}')
            profundidad = juce::jmax (0, profundidad - 1);

        return false;
    });
}

juce::var analizarJson (const juce::String& texto)
{
    if (utf8Roto (texto) || anidaMasDe (texto, profundidadMaximaJson) || numeroDemasiadoLargo (texto)
        || menosSinCifra (texto))
        return {};

    return juce::JSON::parse (texto);
}

} // namespace gestor
