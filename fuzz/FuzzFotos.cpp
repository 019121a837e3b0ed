// Picture bytes of any kind: a picture within the size bound, or none; never a crash.

#include <fotos/Foto.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* datos, size_t tamano)
{
    for (const auto& imagen : { foto::decodificar (datos, tamano), foto::paraTarjeta (datos, tamano) })
        if (imagen.isValid() && (juce::int64) imagen.getWidth() * imagen.getHeight() > foto::pixelesMaximos)
            __builtin_trap();

    return 0;
}
