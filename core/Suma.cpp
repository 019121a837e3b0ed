/*
 * Computes a SHA-256 through libsodium over bytes added in pieces of any size, and compares it
 * with an expected sum as text. The hash state sits behind a pointer, so libsodium's header stays
 * in here.
 */
#include "Suma.h"

#include <sodium.h>

namespace gestor
{

struct Suma::Estado
{
    crypto_hash_sha256_state sha;
};

Suma::Suma() : estado (std::make_unique<Estado>())
{
    crypto_hash_sha256_init (&estado->sha);
}

Suma::~Suma() = default;

void Suma::anadir (const void* datos, size_t bytes)
{
    crypto_hash_sha256_update (&estado->sha, static_cast<const unsigned char*> (datos), bytes);
}

juce::String Suma::hex() const
{
    // Finishing consumes the state: a copy keeps this one open for more bytes.
    auto copia = estado->sha;
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final (&copia, digest);
    return juce::String::toHexString (digest, (int) sizeof (digest), 0);
}

juce::Result comprobarSuma (const Suma& suma, const juce::String& esperada, bool obligatoria, const juce::String& archivo)
{
    // The comparison is exact: hex() gives 64 lowercase digits without spaces, so the same sum in
    // capitals fails.
    if ((esperada.isEmpty() && ! obligatoria) || esperada == suma.hex())
        return juce::Result::ok();

    return juce::Result::fail (juce::String::fromUTF8 ("Suma no válida: ") + archivo);
}

juce::String sumaDe (const juce::File& archivo)
{
    juce::FileInputStream entrada (archivo);

    if (! entrada.openedOk())
        return {};

    Suma suma;
    juce::HeapBlock<char> bloque (65536);

    for (int leidos; (leidos = entrada.read (bloque.get(), 65536)) > 0;)
        suma.anadir (bloque.get(), (size_t) leidos);

    // The loop ends alike at the end of the file and on a read error; this check keeps a partial
    // sum from being returned.
    return entrada.getStatus().wasOk() && entrada.isExhausted() ? suma.hex() : juce::String();
}

} // namespace gestor
