// A program path of any UTF-8 text (a desktop entry is UTF-8 text, so no other path can be written
// in one): the "Exec=" value written for it reads back as the same path by the desktop entry
// format's rules.

#include <EntradaEscritorio.h>
#include <base/Texto.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* datos, size_t tamano)
{
    const auto ruta = gestor::textoSano (datos, tamano);

    if (rutaDeExec (valorExec (ruta)) != ruta)
        __builtin_trap();

    return 0;
}
