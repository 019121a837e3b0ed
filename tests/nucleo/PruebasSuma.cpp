#include <Hogar.h>
#include <confianza/Suma.h>
#include <gtest/gtest.h>

TEST (Suma, DaLaSumaConocidaAunqueLlegueEnTrozos)
{
    // Sums printed by sha256sum for the same bytes.
    struct Caso { juce::String texto; juce::String suma; };
    const std::vector<Caso> casos {
        { {}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        // The padding of 55 bytes fits the last block; that of 56 and 64 needs one more.
        { juce::String::repeatedString ("x", 55), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072" },
        { juce::String::repeatedString ("x", 56), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e" },
        { juce::String::repeatedString ("x", 64), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c" },
        { "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
        // Long inputs, fed in pieces that end in the middle of blocks.
        { juce::String::repeatedString ("quorvel ", 20000), "1b26d7a18a113c1a4b6931e7d7bc0eb11e94e50a7e38960164d451313ba72771" },
        { juce::String::repeatedString ("a", 1000000), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0" },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.texto.substring (0, 20));
        const auto* datos = caso.texto.toRawUTF8();
        const auto bytes = caso.texto.getNumBytesAsUTF8();

        gestor::Suma entera, enTrozos;
        entera.anadir (datos, bytes);

        for (size_t i = 0; i < bytes; i += 777)
        {
            enTrozos.anadir (datos + i, juce::jmin ((size_t) 777, bytes - i));

            // The sum read halfway is that of the bytes so far, and the rest still counts.
            if (i == 0)
            {
                gestor::Suma primerTrozo;
                primerTrozo.anadir (datos, juce::jmin ((size_t) 777, bytes));
                EXPECT_EQ (enTrozos.hex(), primerTrozo.hex());
            }
        }

        EXPECT_EQ (entera.hex(), caso.suma);
        EXPECT_EQ (enTrozos.hex(), entera.hex());
        EXPECT_EQ (entera.hex(), entera.hex()) << "reading the sum leaves it as it was";

        CarpetaTemporal carpeta;
        const auto archivo = carpeta.carpeta.getChildFile ("datos");
        ASSERT_TRUE (bytes == 0 ? archivo.create().wasOk() : archivo.replaceWithData (datos, bytes));
        EXPECT_EQ (gestor::sumaDe (archivo), entera.hex());
    }
}

TEST (Suma, LaDeUnArchivoQueNoSeLeeEstaVacia)
{
    EXPECT_EQ (gestor::sumaDe (juce::File ("/no/existe")), "");
}
