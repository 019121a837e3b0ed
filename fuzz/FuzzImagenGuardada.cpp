// A picture address of any text: its cache file lies right inside the cache folder, or there is none.

#include <base/Texto.h>
#include <disco/Lugares.h>
#include <imagenes/Imagenes.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* datos, size_t tamano)
{
    const auto direccion = gestor::textoSano (datos, tamano);

    const auto archivo = gestor::imagenEnLaCache (direccion);

    if (archivo != juce::File()
        && (archivo.getParentDirectory() != gestor::carpetaImagenes() || archivo.getFileName().isEmpty()
            || archivo.getFileName() == "." || archivo.getFileName() == ".."))
        __builtin_trap();

    return 0;
}
