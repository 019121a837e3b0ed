// A catalog text of any bytes, made into text as the catalog check makes it: the nesting check,
// JUCE's parser and the reader.

#include <Catalogo.h>
#include <Json.h>
#include <Texto.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* datos, size_t tamano)
{
    const auto texto = gestor::textoSano (datos, tamano);
    const auto json = gestor::analizarJson (texto);

    if (json.isObject())
        gestor::leerCatalogo (json, "Linux");

    return 0;
}
