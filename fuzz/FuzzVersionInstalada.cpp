// A bundle's version files of any content, as the program reads them (a broken UTF-8 text is not
// read): the text searches that cut the installed version.

#include <base/Texto.h>
#include <catalogo/Versiones.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* datos, size_t tamano)
{
    const auto texto = gestor::textoSano (datos, tamano);

    // What is cut is part of what was read.
    for (const auto& version : { gestor::versionEnModuleInfo (texto), gestor::versionEnInfoPlist (texto) })
        if (! texto.contains (version))
            __builtin_trap();

    return 0;
}
