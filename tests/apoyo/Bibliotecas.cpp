/*
 * Builds tiny shared objects with cc in a scratch folder and hands back their bytes. pidiendo
 * looks in a static map first and calls hacer, which goes through compilar, only for a pair of
 * arguments not seen before. A failed build gives an empty block, which is kept in the map like
 * any other result. laQueFalta works apart from them, reading the loader's cache listing.
 */
#include "Bibliotecas.h"
#include "Hogar.h"
#include "ZipsReales.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace bibliotecas
{

namespace
{
    bool compilar (const juce::StringArray& linea, const juce::File& carpeta)
    {
        juce::StringArray orden { "cc", "-shared", "-fPIC" };
        orden.addArray (linea);
        return reales::ejecutar (orden, carpeta);
    }

    juce::MemoryBlock hacer (bool masNueva, const juce::String& falta)
    {
        CarpetaTemporal sitio;
        const auto carpeta = sitio.carpeta;
        juce::String fuente ("#include <pthread.h>\nstatic void* nada (void* x) { return x; }\n");
        juce::StringArray linea { "-o", "pedida.so", "pedida.c", "-pthread" };

        if (falta.isNotEmpty())
        {
            // The soname is what the linker records in pedida.so as the needed library, and "-l:"
            // looks for that exact file name, so falta needs no "lib" prefix.
            carpeta.getChildFile ("falta.c").replaceWithText ("int quorvel_falta (void) { return 1; }\n");

            if (! compilar ({ "-o", falta, "-Wl,-soname," + falta, "falta.c" }, carpeta))
                return {};

            fuente << "int quorvel_falta (void);\n";
            linea.addArray ({ "-L.", "-l:" + falta });
        }

        // The call to quorvel_falta makes the dependency a used one; a linker run with --as-needed
        // would drop it otherwise.
        fuente << "int pedida (void) { pthread_t h; return pthread_create (&h, 0, nada, 0)"
               << (falta.isNotEmpty() ? " + quorvel_falta ()" : "") << "; }\n";
        carpeta.getChildFile ("pedida.c").replaceWithText (fuente);

        juce::MemoryBlock bytes;

        if (! compilar (linea, carpeta) || ! carpeta.getChildFile ("pedida.so").loadFileAsData (bytes))
            return {};

        // The version's name in the library's strings, which the loader and the headers read alike.
        const char* pedida = "GLIBC_2.34";
        auto* datos = static_cast<char*> (bytes.getData());
        const auto fin = datos + bytes.getSize();
        const auto donde = std::search (datos, fin, pedida, pedida + std::strlen (pedida));

        if (donde == fin)
            return {};

        // Both names are 10 bytes long, so nothing after them in the file moves.
        if (masNueva)
            std::memcpy (donde, "GLIBC_2.38", std::strlen (pedida));

        return bytes;
    }
}

juce::MemoryBlock pidiendo (bool masNueva, const juce::String& falta)
{
    static std::mutex cerrojo;
    static std::map<juce::String, juce::MemoryBlock> hechas;
    // Held through the compilation too, so a second thread asking meanwhile waits instead of
    // building again.
    const std::lock_guard<std::mutex> cerrado (cerrojo);
    const auto clave = juce::String (masNueva ? "nueva " : "vieja ") + falta;

    if (hechas.count (clave) == 0)
        hechas[clave] = hacer (masNueva, falta);

    return hechas[clave];
}

juce::String laQueFalta (const juce::StringArray& candidatas)
{
    juce::ChildProcess cache;

    if (! cache.start (juce::StringArray { "/sbin/ldconfig", "-p" }))
        return {};

    const auto conocidas = cache.readAllProcessOutput();

    // The tab and " (" around the name make the match whole: "libz.so" is not found in "libz.so.1
    // (libc6".
    for (const auto& c : candidatas)
        if (! conocidas.contains ("\t" + c + " ("))
            return c;

    return {};
}

} // namespace bibliotecas
