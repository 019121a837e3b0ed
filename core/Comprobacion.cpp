#include "Comprobacion.h"
#include "Descarga.h"
#include "Imagenes.h"
#include "Versiones.h"

namespace gestor
{

namespace
{
    // Counts the nesting of arrays and objects, skipping brackets inside strings.
    bool anidadoEnExceso (const juce::String& texto)
    {
        int profundidad = 0;
        bool enCadena = false;
        bool escapado = false;

        for (auto p = texto.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (escapado)
            {
                escapado = false;
            }
            else if (enCadena)
            {
                escapado = c == '\\';
                enCadena = c != '"';
            }
            else if (c == '"')
            {
                enCadena = true;
            }
            else if (c == '[' || c == '{')
            {
                if (++profundidad > profundidadMaximaJson)
                    return true;
            }
            else if (c == ']' || c == '}')
            {
                --profundidad;
            }
        }

        return false;
    }
}

juce::String leerTextoCatalogo (const juce::String& origen)
{
    if (! origen.startsWith ("http"))
        return juce::File::getCurrentWorkingDirectory().getChildFile (origen).loadFileAsString();

    const auto opciones = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                              .withConnectionTimeoutMs (tiempoConexionMs);

    if (auto entrada = juce::URL (origen).createInputStream (opciones))
        return entrada->readEntireStreamAsString();

    return {};
}

juce::var analizarJson (const juce::String& texto)
{
    return anidadoEnExceso (texto) ? juce::var() : juce::JSON::parse (texto);
}

juce::Result comprobarCatalogo (const juce::String& origen, Catalogo& catalogo, const std::function<bool()>& seguir)
{
    const auto json = analizarJson (leerTextoCatalogo (origen));

    if (! json.isObject())
        return juce::Result::fail (juce::String::fromUTF8 ("Catálogo ilegible: ") + origen);

    catalogo = leerCatalogo (json, "Linux");

    for (auto& p : catalogo.plugins)
        p.instalada = versionInstalada (p.bundle);

    for (const auto& p : catalogo.plugins)
    {
        if (! seguir())
            return juce::Result::fail ("cancelado");

        if (p.imagen.isNotEmpty())
            traerImagen (p.imagen);
    }

    return juce::Result::ok();
}

} // namespace gestor
