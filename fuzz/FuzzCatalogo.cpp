// A catalog of any bytes, read as the catalog check reads it: the encoding, the nesting and
// number checks, JUCE's parser, the version check and the reader.

#include <catalogo/Catalogo.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* datos, size_t tamano)
{
    juce::var json;
    gestor::analizarCatalogo (juce::MemoryBlock (datos, tamano), "fuzz", json);

    if (json.isObject())
        gestor::leerCatalogo (json, gestor::sistemaLinux);

    return 0;
}
