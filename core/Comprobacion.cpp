#include "Comprobacion.h"
#include "Imagenes.h"
#include "Json.h"
#include "Texto.h"
#include "Versiones.h"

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

    // A catalog from the web may only name pictures on the web: a file address in it would copy
    // any file the user can read into the picture cache.
    bool imagenPermitida (const juce::String& origen, const juce::String& imagen)
    {
        return ! origen.startsWith ("http") || imagen.startsWith ("https://") || imagen.startsWith ("http://");
    }
}

juce::String leerTextoCatalogo (const juce::String& origen, Corte* corte)
{
    if (! origen.startsWith ("http"))
    {
        const auto archivo = juce::File::getCurrentWorkingDirectory().getChildFile (origen);
        auto entrada = archivo.existsAsFile() ? archivo.createInputStream() : nullptr;
        return entrada != nullptr ? leerAcotado (*entrada) : juce::String();
    }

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
