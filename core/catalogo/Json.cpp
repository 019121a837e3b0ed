#include "Json.h"
#include <base/Resultado.h>
#include <base/Texto.h>

namespace gestor
{

namespace
{
    // Walks the characters that JUCE's parser reads outside strings (in double or single quotes,
    // each closed by its own kind, with backslash escapes) and gives where the first that
    // `encontrado` said yes to starts; nullptr when it said yes to none.
    template <typename Funcion>
    const char* algunoFueraDeCadenas (const juce::String& texto, Funcion&& encontrado)
    {
        juce::juce_wchar comilla = 0;  // the quote that opened the string being read; 0 outside strings

        // Characters are read as the parser reads them, so that a malformed UTF-8 sequence takes up
        // the same bytes here as there.
        for (auto p = texto.getCharPointer(); ! p.isEmpty();)
        {
            const auto* donde = p.getAddress();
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
                return donde;
            }
        }

        return nullptr;
    }

    // JUCE's parser reads an integer into 64 bits, and the exponent of a number into an int,
    // without looking for an overflow; no number of a catalog needs that many digits.
    constexpr int cifrasMaximas = 18;
    constexpr int cifrasMaximasExponente = 9;

    const char* numeroDemasiadoLargo (const juce::String& texto)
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
    const char* menosSinCifra (const juce::String& texto)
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

        if (encontrado == nullptr && esperaCifra)
            return texto.getCharPointer().findTerminatingNull().getAddress();

        return encontrado;
    }

    Resultado fallaEn (const juce::String& texto, const char* donde)
    {
        return Resultado::fallo (lugarEnTexto (texto.toRawUTF8(), donde));
    }

    // JUCE's parser tells the place of what it refuses as "L:C: error: " and its own words.
    Resultado lugarDelAnalizador (const juce::Result& r)
    {
        const auto lugar = r.getErrorMessage().upToFirstOccurrenceOf (": error:", false, false);
        const auto linea = lugar.upToFirstOccurrenceOf (":", false, false);
        const auto columna = lugar.fromFirstOccurrenceOf (":", false, false);

        return Resultado::fallo (juce::String::fromUTF8 ("línea ") + juce::String (linea.getIntValue()) + ", columna "
                                   + juce::String (columna.getIntValue()));
    }
}

juce::String lugarEnTexto (const char* inicio, const char* donde)
{
    int linea = 1, columna = 1;

    for (auto* p = inicio; p < donde; ++p)
    {
        if (*p == '\n')
            ++linea, columna = 1;
        else if ((static_cast<juce::uint8> (*p) & 0xc0) != 0x80)
            ++columna;
    }

    return juce::String::fromUTF8 ("línea ") + juce::String (linea) + ", columna " + juce::String (columna);
}

bool anidaMasDe (const juce::String& texto, int limite)
{
    int profundidad = 0;

    const auto* hondo = algunoFueraDeCadenas (texto, [&] (juce::juce_wchar c)
    {
        if (c == '[' || c == '{')
            return ++profundidad > limite;

        // The parser stops at a closing bracket it did not expect, so the count never needs to go
        // below zero; keeping it there errs on the side of refusing.
        if (c == ']' || c == '}')
            profundidad = juce::jmax (0, profundidad - 1);

        return false;
    });

    return hondo != nullptr;
}

bool abreDocumentoJson (const char* datos, size_t tamano)
{
    const auto* fin = datos + tamano;
    auto* primero = datos;

    while (primero < fin && juce::CharacterFunctions::isWhitespace (*primero))
        ++primero;

    return primero < fin && (*primero == '{' || *primero == '[');
}

Resultado textoNoUtf8 (const char* inicio, const char* roto)
{
    return Resultado::fallo (juce::String::fromUTF8 ("texto no UTF-8 en la ") + lugarEnTexto (inicio, roto));
}

Resultado analizarJson (const juce::String& texto, juce::var& json)
{
    json = juce::var();
    const auto* inicio = texto.toRawUTF8();

    if (const auto* roto = inicioUtf8Roto (inicio))
        return textoNoUtf8 (inicio, roto);

    if (! abreDocumentoJson (inicio, texto.getNumBytesAsUTF8()) || anidaMasDe (texto, profundidadMaximaJson))
        return Resultado::ok();

    if (const auto* donde = numeroDemasiadoLargo (texto))
        return fallaEn (texto, donde);

    if (const auto* donde = menosSinCifra (texto))
        return fallaEn (texto, donde);

    if (const auto r = juce::JSON::parse (texto, json); r.failed())
    {
        json = juce::var();
        return lugarDelAnalizador (r);
    }

    return Resultado::ok();
}

} // namespace gestor
