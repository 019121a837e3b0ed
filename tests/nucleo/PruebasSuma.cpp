#include <Suma.h>
#include <Hogar.h>
#include <gtest/gtest.h>

TEST (Suma, DaLaSumaConocidaAunqueLlegueEnTrozos)
{
    // Sums printed by sha256sum for the same bytes.
    struct Caso { juce::String texto; const char* suma; };
    const std::vector<Caso> casos {
        { {}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { juce::String::repeatedString ("quorvel ", 20000), nullptr },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.texto.substring (0, 20));
        const auto* datos = caso.texto.toRawUTF8();
        const auto bytes = caso.texto.getNumBytesAsUTF8();

        gestor::Suma entera, enTrozos;
        entera.anadir (datos, bytes);

        for (size_t i = 0; i < bytes; i += 777)
            enTrozos.anadir (datos + i, juce::jmin ((size_t) 777, bytes - i));

        if (caso.suma != nullptr)
        {
            EXPECT_EQ (entera.hex(), caso.suma);
        }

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
