#include "Comprobacion.h"
#include "Descriptor.h"
#include "Imagenes.h"
#include "Json.h"
#include "Texto.h"
#include "Versiones.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace gestor
{

namespace
{
    juce::String leerAcotado (juce::InputStream& entrada)
    {
        juce::MemoryOutputStream texto;

        if (texto.writeFromInputStream (entrada, tamanoMaximoCatalogo + 1) > tamanoMaximoCatalogo)
            return {};

        return textoSano (texto.getData(), texto.getDataSize());
    }

    // Only a regular file is read: a pipe or a device named as the catalog would keep the check
    // waiting for ever. It is opened without waiting and looked at once open, so nothing else can
    // take its place in between.
    juce::String leerArchivo (const juce::File& archivo)
    {
        Descriptor entrada (::open (archivo.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat st {};

        if (! entrada.valido() || ::fstat (entrada.fd, &st) != 0 || ! S_ISREG (st.st_mode))
            return {};

        juce::MemoryBlock texto;
        std::vector<char> bloque ((size_t) 1 << 16);

        for (;;)
        {
            const auto leidos = ::read (entrada.fd, bloque.data(), bloque.size());

            if (leidos < 0 && errno == EINTR)
                continue;

            if (leidos < 0 || texto.getSize() + (size_t) leidos > (size_t) tamanoMaximoCatalogo)
                return {};

            if (leidos == 0)
                return textoSano (texto.getData(), texto.getSize());

            texto.append (bloque.data(), (size_t) leidos);
        }
    }

    // A catalog from the web may only name pictures on the web: a file address in it would copy
    // any file the user can read into the picture cache.
    bool imagenPermitida (const juce::String& origen, const juce::String& imagen)
    {
        return ! origen.startsWith ("http") || imagen.startsWith ("https://") || imagen.startsWith ("http://");
    }
}

juce::File archivoDeCatalogo (const juce::String& origen)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (origen);
}

juce::String leerTextoCatalogo (const juce::String& origen, Corte* corte)
{
    if (! origen.startsWith ("http"))
        return leerArchivo (archivoDeCatalogo (origen));

    auto apertura = abrir (juce::URL (origen), corte);
    return apertura.flujo != nullptr ? leerAcotado (*apertura.flujo) : juce::String();
}

juce::Result comprobarCatalogo (const juce::String& origen, Catalogo& catalogo, Corte& corte)
{
    const auto json = analizarJson (leerTextoCatalogo (origen, &corte));

    if (corte.cortado())
        return juce::Result::fail ("cancelado");

    if (! json.isObject())
        return juce::Result::fail (juce::String::fromUTF8 ("Catálogo ilegible: ") + origen);

    auto nuevo = leerCatalogo (json, "Linux");

    for (auto& p : nuevo.plugins)
        p.instalada = versionInstalada (p.bundle);

    for (const auto& p : nuevo.plugins)
    {
        if (corte.cortado())
            return juce::Result::fail ("cancelado");

        if (p.imagen.isNotEmpty() && imagenPermitida (origen, p.imagen))
            traerImagen (p.imagen, &corte);
    }

    catalogo = nuevo;
    return juce::Result::ok();
}

} // namespace gestor
