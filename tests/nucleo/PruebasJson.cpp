#include <catalogo/Json.h>
#include <gtest/gtest.h>

namespace
{
    juce::String anidado (int niveles, const juce::String& dentro = "1")
    {
        return juce::String::repeatedString ("[", niveles) + dentro + juce::String::repeatedString ("]", niveles);
    }

    int profundidad (const juce::var& v)
    {
        int mayor = 0;

        if (auto* lista = v.getArray())
        {
            for (const auto& e : *lista)
                mayor = juce::jmax (mayor, profundidad (e));

            return 1 + mayor;
        }

        if (auto* objeto = v.getDynamicObject())
        {
            for (const auto& propiedad : objeto->getProperties())
                mayor = juce::jmax (mayor, profundidad (propiedad.value));

            return 1 + mayor;
        }

        return 0;
    }

    // Valid JSON documents as JUCE reads them, of a known depth, whose strings (in both kinds of
    // quotes) hold brackets, the other kind of quote and escapes.
    struct Generador
    {
        juce::String cadena()
        {
            const juce::String comilla (azar.nextBool() ? "\"" : "'");
            const juce::String otra (comilla == "\"" ? "'" : "\"");
            const juce::StringArray piezas { "[", "]", "{", "}", otra, "\\\\", "\\" + comilla, "a", "[[[" };
            juce::String s (comilla);

            for (int i = azar.nextInt (6); --i >= 0;)
                s << piezas[azar.nextInt (piezas.size())];

            return s + comilla;
        }

        juce::String hoja()
        {
            switch (azar.nextInt (4))
            {
                case 0:  return cadena();
                case 1:  return juce::String (azar.nextInt (1000));
                case 2:  return "true";
                default: return "null";
            }
        }

        // A value whose arrays and objects nest exactly niveles deep.
        juce::String valor (int niveles)
        {
            if (niveles == 0)
                return hoja();

            juce::StringArray hijos;
            const auto n = 1 + azar.nextInt (3);
            const auto elHondo = azar.nextInt (n);

            for (int i = 0; i < n; ++i)
                hijos.add (valor (i == elHondo ? niveles - 1 : azar.nextInt (niveles)));

            if (azar.nextBool())
                return "[" + hijos.joinIntoString (", ") + "]";

            for (int i = 0; i < hijos.size(); ++i)
                hijos.set (i, "\"k" + juce::String (i) + "\": " + hijos[i]);

            return "{" + hijos.joinIntoString (", ") + "}";
        }

        juce::String mutado (juce::String texto)
        {
            const juce::String marcas ("[]{}\"'\\,");

            for (int i = 1 + azar.nextInt (3); --i >= 0;)
            {
                const auto donde = azar.nextInt (texto.length() + 1);

                if (azar.nextBool())
                    texto = texto.substring (0, donde) + marcas.substring (azar.nextInt (marcas.length())).substring (0, 1)
                          + texto.substring (donde);
                else
                    texto = texto.substring (0, donde) + texto.substring (donde + 1);
            }

            return texto;
        }

        juce::Random azar { 20261216 };
    };
}

TEST (AnalizarJson, TablaDeTextosConCadenasYAnidamiento)
{
    // Made into text as a downloaded catalog is: JUCE keeps some malformed UTF-8 as it came.
    const auto deBytes = [] (const std::string& bytes) { return juce::String::createStringFromData (bytes.data(), (int) bytes.size()); };
    struct Caso { juce::String texto; bool leido; };
    const auto hondo = juce::String::repeatedString ("[", 300000);
    const std::vector<Caso> casos {
        { anidado (gestor::profundidadMaximaJson), true },
        { anidado (gestor::profundidadMaximaJson + 1), false },
        { anidado (100000), false },
        { juce::String::repeatedString ("{\"a\":", 300000), false },
        { "['\"', " + hondo, false },                                  // a double quote inside single quotes
        { "[\"'\", " + hondo, false },                                 // and the other way round
        { "['\\'', " + hondo, false },                                 // an escaped quote does not end the string
        { "['" + juce::String::repeatedString ("[", 300) + "']", true },
        { "[\"" + juce::String::repeatedString ("{[", 300) + "\\\"\\\\\", " + anidado (gestor::profundidadMaximaJson - 1) + "]", true },
        { "[\"\\\\\", " + anidado (gestor::profundidadMaximaJson - 1) + "]", true },   // an escaped backslash closes nothing
        { juce::String::repeatedString ("]", 1000) + anidado (gestor::profundidadMaximaJson + 1), false },
        { "['" + hondo, false },                                       // an unclosed string is refused by the parser
        { "[123456789012345678]", true },
        { "[1234567890123456789]", false },                            // past what the parser reads into 64 bits
        { "[-99999999999999999999.5]", false },
        { "[\"12345678901234567890\", 1.5e300]", true },             // digits in a string are text
        { deBytes ("[\"\xdc\\\\\", 1234567890123456789012345]"), false }, // a malformed UTF-8 lead byte swallows no backslash
        { "[1.5e-123456789, 2E+000000001]", true },
        { "[44444e4444444400]", false },                              // an exponent past what the parser reads into an int
        { "[1E-0000000001]", false },
        { "[-  7, -8]", true },
        { "[1, -", false },                                            // the parser would read on past the end
        { deBytes (std::string ("[-\0 7]", 6)), false },              // and past a zero byte
        { "[-x]", false },
        { "[\"-\", '-x']", true },                                    // minus signs in strings are text
        { deBytes ("[\"\xeb\"\xfe" + std::string (30, '3') + "\"]"), false }, // a broken sequence the parser skips as a space
        { deBytes ("[\"Ca\xc3\xb1\xc3\xb3n \xe2\x86\x92 \xf0\x9f\x8e\xb9\"]"), true },
        { deBytes ("[\"Ca\xf1\xf3n\"]"), false },                       // Latin-1 that JUCE keeps as UTF-8 is refused, not misread
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.texto.substring (0, 40));
        juce::var json;
        gestor::analizarJson (caso.texto, json);
        EXPECT_EQ (json.isObject(), caso.leido);
    }
}

TEST (AnalizarJson, LoQueSeRechazaDiceDondeYLoQueNoEsJsonNoSeRechaza)
{
    const auto deBytes = [] (const std::string& bytes) { return juce::String::createStringFromData (bytes.data(), (int) bytes.size()); };
    struct Caso { juce::String texto; const char* fallo; };   // no failure: a void value, no document at all
    const std::vector<Caso> casos {
        { "{ \"a\": 1,\n  \"b\": x }", "línea 2, columna 8" },
        { "{\r\n  \"a\": 1\r\n  \"b\": 2 }", "línea 3, columna 3" },                         // a missing comma
        { juce::String::fromUTF8 ("{ \"nombre\": \"Reverberación → 🎹\", x }"), "línea 1, columna 34" }, // columns count characters
        { "{ \"a\": [1, 2 }", "línea 1, columna 14" },
        { "{ \"a\": \"sin cerrar }", "línea 1, columna 21" },                                  // the end of the text
        { "\n\n{ \"bytes\": 12345678901234567890 }", "línea 3, columna 30" },                 // a number the parser would overflow
        { "{ \"a\": -x }", "línea 1, columna 9" },
        { "{ \"a\": -", "línea 1, columna 9" },
        { deBytes ("{ \"a\":\n \"x\xdc\" }"), "texto no UTF-8 en la línea 2, columna 4" },      // kept by JUCE as UTF-8
        { "{ \"a\": 1 }", nullptr },
        { "", nullptr },
        { " \n\t ", nullptr },
        { "<html><body>Error 500</body></html>", nullptr },
        { "\"solo un texto\"", nullptr },
        { "x{ \"a\": 1 }", nullptr },
        { anidado (gestor::profundidadMaximaJson + 1), nullptr },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.texto.substring (0, 40));
        juce::var json;
        const auto r = gestor::analizarJson (caso.texto, json);
        EXPECT_EQ (r.getErrorMessage(), caso.fallo != nullptr ? juce::String::fromUTF8 (caso.fallo) : juce::String());

        EXPECT_EQ (json.isObject(), caso.fallo == nullptr && caso.texto.startsWith ("{")) << "a refused text gives nothing";
    }
}

TEST (AnalizarJson, NadaQueElLimitePermiteAnidaMasQueElLimite)
{
    constexpr int limite = 3;
    Generador generador;
    int leidos = 0;

    for (int i = 0; i < 20000; ++i)
    {
        const auto niveles = generador.azar.nextInt (limite + 4);
        const auto valido = generador.valor (juce::jmax (1, niveles));
        SCOPED_TRACE (valido);

        // What the parser reads at most `limite` deep passes, whatever its strings hold.
        juce::var json;
        ASSERT_TRUE (juce::JSON::parse (valido, json).wasOk());
        ASSERT_EQ (gestor::anidaMasDe (valido, limite), profundidad (json) > limite);

        // Damaged texts: whatever the parser still reads and the check lets through stays within it.
        const auto texto = generador.mutado (valido);
        SCOPED_TRACE (texto);

        if (! gestor::anidaMasDe (texto, limite) && juce::JSON::parse (texto, json).wasOk())
        {
            ++leidos;
            EXPECT_LE (profundidad (json), limite);
        }
    }

    EXPECT_GT (leidos, 1000) << "enough damaged texts still parse for the comparison to mean something";
}
