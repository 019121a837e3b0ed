// Two version texts, separated by the first line feed: the comparison is an order.

#include <base/Texto.h>
#include <base/Version.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* datos, size_t tamano)
{
    const auto texto = gestor::textoSano (datos, tamano);

    const auto a = texto.upToFirstOccurrenceOf ("\n", false, false);
    const auto b = texto.fromFirstOccurrenceOf ("\n", false, false);

    const auto ab = gestor::compararVersiones (a, b);

    if (ab < -1 || ab > 1 || gestor::compararVersiones (b, a) != -ab || gestor::compararVersiones (a, a) != 0)
        __builtin_trap();

    return 0;
}
