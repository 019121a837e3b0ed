/*
 * Decides once, in the constructor, whether the catalog is a web address or a local file, and
 * derives its key, name, folder and archive addresses from that choice.
 */
#include "Origen.h"
#include <base/Programa.h>
#include <disco/Nombres.h>
#include <red/Red.h>

namespace gestor
{

// local is computed from web, so web must stay declared before it in the class.
Origen::Origen (const juce::String& texto)
    : dado (texto),
      web (texto.startsWith ("http://") || texto.startsWith ("https://")),
      local (web ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (texto))
{
}

Origen Origen::delFabricante()
{
    return Origen (webDescargas + "catalogo.json");
}

Origen Origen::pedido (const juce::String& rutaCatalogo)
{
    return rutaCatalogo.isNotEmpty() ? Origen (rutaCatalogo) : delFabricante();
}

juce::String Origen::clave() const
{
    return web ? dado : local.getFullPathName();
}

juce::String Origen::nombre() const
{
    return web ? juce::URL (dado).getDomain() : local.getFileName();
}

juce::String Origen::carpeta() const
{
    // The web form keeps its last slash, so "a/b/catalogo.json" gives "a/b/"; the local path is
    // returned without one added.
    return web ? dado.upToLastOccurrenceOf ("/", true, false) : local.getParentDirectory().getFullPathName();
}

juce::URL Origen::direccionDe (const juce::String& nombre) const
{
    if (web)
        return direccionEnCarpeta (carpeta(), nombre);

    return juce::URL (hijo (local.getParentDirectory(), nombre));
}

} // namespace gestor
