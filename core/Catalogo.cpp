#include "Catalogo.h"

#include <cmath>

namespace gestor
{

namespace
{
    juce::String texto (const juce::var& v, const char* clave)
    {
        return v[clave].toString();
    }

    const juce::Array<juce::var>& lista (const juce::var& v)
    {
        static const juce::Array<juce::var> vacia;
        auto* a = v.getArray();
        return a != nullptr ? *a : vacia;
    }

    // JUCE turns a number with a fraction or an exponent into an integer with a plain cast, which
    // is undefined past 64 bits ("1e400" reads as infinity); such a size is no size at all.
    juce::int64 entero (const juce::var& v)
    {
        constexpr double limite = 9223372036854775808.0;  // 2^63

        if (v.isDouble() && ! (std::abs (static_cast<double> (v)) < limite))
            return 0;

        return static_cast<juce::int64> (v);
    }

    Plugin leerPlugin (const juce::var& p, const juce::var& s)
    {
        Plugin plugin;
        plugin.id = texto (p, "id");
        plugin.nombre = texto (p, "nombre");
        plugin.descripcionEs = texto (p["descripcion"], "es");
        plugin.descripcionEn = texto (p["descripcion"], "en");
        plugin.color = texto (p, "color");
        plugin.imagen = texto (p, "imagen");
        plugin.gratis = static_cast<bool> (p["gratis"]);
        plugin.version = texto (s, "version");
        plugin.archivo = texto (s, "archivo");
        plugin.sha256 = texto (s, "sha256");
        plugin.bundle = texto (s, "bundle");
        plugin.bytes = entero (s["bytes"]);

        for (const auto& n : lista (p["novedades"]))
            plugin.novedades.add ({ texto (n, "version"), texto (n, "es"), texto (n, "en") });

        return plugin;
    }
}

Catalogo leerCatalogo (const juce::var& json, const juce::String& sistema)
{
    Catalogo catalogo;
    const auto& delGestor = json["gestor"]["sistemas"][juce::Identifier (sistema)];
    catalogo.versionGestor = texto (json["gestor"], "version");
    catalogo.archivoGestor = texto (delGestor, "archivo");
    catalogo.firmaGestor = texto (delGestor, "firma");
    catalogo.sumaGestor = texto (delGestor, "sha256");
    catalogo.publicado = texto (json, "publicado");
    catalogo.caduca = texto (json, "caduca");

    for (const auto& p : lista (json["plugins"]))
    {
        const auto& s = p["sistemas"][juce::Identifier (sistema)];

        if (s.isObject())
            catalogo.plugins.add (leerPlugin (p, s));
    }

    return catalogo;
}

} // namespace gestor
