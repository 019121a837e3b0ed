#include "Suma.h"
#include <base/Resultado.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace gestor
{

namespace
{
    // libcrypto picks the fastest code the processor allows (its SHA instructions where it has them),
    // which keeps the sum of a large archive well under the time its transfer takes. The digest is
    // taken from a library context of the program's own, made once and kept: the providers that a
    // system's configuration file sets up for the shared one (a file written for another version of
    // the library than the one the release carries) never stand in its way.
    const EVP_MD* sha256()
    {
        static const EVP_MD* const algoritmo = []() -> const EVP_MD*
        {
            auto* contexto = OSSL_LIB_CTX_new();
            return contexto != nullptr ? EVP_MD_fetch (contexto, "SHA2-256", nullptr) : nullptr;
        }();

        return algoritmo;
    }
}

struct Suma::Estado
{
    struct Liberar
    {
        void operator() (EVP_MD_CTX* c) const { EVP_MD_CTX_free (c); }
    };

    std::unique_ptr<EVP_MD_CTX, Liberar> sha { EVP_MD_CTX_new() };

    // False once libcrypto refused a step: the digest is then unknown, and given as empty.
    bool sana = sha != nullptr && sha256() != nullptr && EVP_DigestInit_ex (sha.get(), sha256(), nullptr) == 1;
};

Suma::Suma() : estado (std::make_unique<Estado>())
{
}

Suma::~Suma() = default;

void Suma::anadir (const void* datos, size_t bytes)
{
    cuantos += (juce::int64) bytes;

    if (estado->sana && bytes > 0)
        estado->sana = EVP_DigestUpdate (estado->sha.get(), datos, bytes) == 1;
}

void Suma::reiniciar()
{
    estado = std::make_unique<Estado>();
    cuantos = 0;
}

juce::String Suma::hex() const
{
    if (! estado->sana)
        return {};

    // Finishing consumes the state: a copy keeps this one open for more bytes.
    const std::unique_ptr<EVP_MD_CTX, Estado::Liberar> copia { EVP_MD_CTX_new() };
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int largo = 0;

    if (copia == nullptr || EVP_MD_CTX_copy_ex (copia.get(), estado->sha.get()) != 1
        || EVP_DigestFinal_ex (copia.get(), digest, &largo) != 1 || largo != 32)
        return {};

    return juce::String::toHexString (digest, (int) largo, 0);
}

Resultado comprobarSuma (const Suma& suma, const juce::String& esperada, bool obligatoria, const juce::String& archivo)
{
    if (esperada.isEmpty() && ! obligatoria)
        return Resultado::ok();

    // A digest that could not be worked out matches nothing.
    if (const auto hecha = suma.hex(); hecha.isNotEmpty() && esperada == hecha)
        return Resultado::ok();

    return Resultado::fallo (juce::String::fromUTF8 ("Suma no válida: ") + archivo);
}

juce::String sumaDe (const juce::File& archivo)
{
    juce::FileInputStream entrada (archivo);

    if (! entrada.openedOk())
        return {};

    Suma suma;
    constexpr int tamanoBloque = 1 << 20;
    juce::HeapBlock<char> bloque (tamanoBloque);

    for (int leidos; (leidos = entrada.read (bloque.get(), tamanoBloque)) > 0;)
        suma.anadir (bloque.get(), (size_t) leidos);

    return entrada.getStatus().wasOk() && entrada.isExhausted() ? suma.hex() : juce::String();
}

bool sumarPrimeros (Suma& suma, const Descriptor& archivo, juce::int64 bytes)
{
    constexpr juce::int64 tamanoBloque = 1 << 20;
    juce::HeapBlock<char> bloque ((size_t) tamanoBloque);

    for (juce::int64 hechos = 0; hechos < bytes;)
    {
        const auto n = (size_t) juce::jmin (tamanoBloque, bytes - hechos);

        if (archivo.leerEn ((off_t) hechos, bloque.get(), n) != (ssize_t) n)
            return false;

        suma.anadir (bloque.get(), n);
        hechos += (juce::int64) n;
    }

    return true;
}

} // namespace gestor
