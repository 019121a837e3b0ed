// A command line of any UTF-8 text.

#include <Opciones.h>
#include <base/Texto.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* datos, size_t tamano)
{
    const auto linea = gestor::textoSano (datos, tamano);
    const auto opciones = leerOpciones (linea);

    // An option counts only when its token is there; its value is always part of the line.
    if ((opciones.hayCatalogo && ! linea.contains ("--catalogo")) || (opciones.hayCaptura && ! linea.contains ("--captura"))
        || ! linea.contains (opciones.rutaCatalogo) || ! linea.contains (opciones.archivoCaptura)
        || (opciones.ayuda && ! linea.contains ("-h")) || (opciones.version && ! linea.contains ("--version")))
        __builtin_trap();

    return 0;
}
