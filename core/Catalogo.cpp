/*
 * Converts a catalog between its JSON form and a Catalogo that holds the data of one system.
 * Reading is lenient: a missing key or an unexpected type gives empty text, zero or an empty list,
 * so a malformed entry raises no error here. Writing builds the same key layout from the inside
 * out, with the given system as the only one under each "sistemas", so entries for other systems
 * do not survive a read followed by a write. Empty texts are left out and read back as empty.
 */
#include "Catalogo.h"

#include <cmath>

namespace gestor
{

namespace
{
    // Looking up a key in a var that is not an object gives a void var, whose text is empty, so
    // callers can chain lookups without checking each level.
    juce::String texto (const juce::var& v, const char* clave)
    {
        return v[clave].toString();
    }

    const juce::Array<juce::var>& lista (const juce::var& v)
    {
        // Static because the function returns a reference: the empty list has to outlive the call.
        static const juce::Array<juce::var> vacia;
        auto* a = v.getArray();
        return a != nullptr ? *a : vacia;
    }

    // JUCE turns a number with a fraction or an exponent into an integer with a plain cast, which
    // is undefined past 64 bits ("1e400" reads as infinity); such a size is no size at all.
    juce::int64 entero (const juce::var& v)
    {
        constexpr double limite = 9223372036854775808.0;  // 2^63

        // The negated comparison also turns away NaN, for which each comparison is false. 1.5e3
        // passes and becomes 1500, while 1e400 gives 0. 2^63 itself is excluded, as the largest
        // 64-bit value is one less.
        if (v.isDouble() && ! (std::abs (static_cast<double> (v)) < limite))
            return 0;

        return static_cast<juce::int64> (v);
    }

    // p is the plugin's own entry and s its entry for the chosen system: version, file, sum,
    // bundle and size come from s, the rest from p. The installed version is not part of the JSON,
    // so it is left unset here and catalogoGuardadoDe fills it in.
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

    void ponerTexto (juce::DynamicObject& o, const char* clave, const juce::String& valor)
    {
        if (valor.isNotEmpty())
            o.setProperty (clave, valor);
    }

    // The var takes over the object through its reference count, so release() passes on the
    // ownership and nothing has to delete the object afterwards.
    juce::var objeto (std::unique_ptr<juce::DynamicObject> o)
    {
        return juce::var (o.release());
    }

    juce::var escribirPlugin (const Plugin& plugin, const juce::String& sistema)
    {
        auto descripcion = std::make_unique<juce::DynamicObject>();
        ponerTexto (*descripcion, "es", plugin.descripcionEs);
        ponerTexto (*descripcion, "en", plugin.descripcionEn);

        auto delSistema = std::make_unique<juce::DynamicObject>();
        ponerTexto (*delSistema, "version", plugin.version);
        ponerTexto (*delSistema, "archivo", plugin.archivo);
        ponerTexto (*delSistema, "bundle", plugin.bundle);
        // Written even when it is 0, unlike the texts around it, so the system's entry is never an
        // empty object.
        delSistema->setProperty ("bytes", plugin.bytes);
        ponerTexto (*delSistema, "sha256", plugin.sha256);

        auto sistemas = std::make_unique<juce::DynamicObject>();
        // The system's name becomes a property key here, and a JUCE Identifier must not be made
        // from an empty string.
        sistemas->setProperty (sistema, objeto (std::move (delSistema)));

        juce::Array<juce::var> novedades;

        for (const auto& n : plugin.novedades)
        {
            auto nota = std::make_unique<juce::DynamicObject>();
            ponerTexto (*nota, "version", n.version);
            ponerTexto (*nota, "es", n.es);
            ponerTexto (*nota, "en", n.en);
            novedades.add (objeto (std::move (nota)));
        }

        auto p = std::make_unique<juce::DynamicObject>();
        ponerTexto (*p, "id", plugin.id);
        ponerTexto (*p, "nombre", plugin.nombre);
        p->setProperty ("descripcion", objeto (std::move (descripcion)));
        ponerTexto (*p, "color", plugin.color);
        ponerTexto (*p, "imagen", plugin.imagen);
        p->setProperty ("gratis", plugin.gratis);
        p->setProperty ("sistemas", objeto (std::move (sistemas)));
        p->setProperty ("novedades", novedades);
        return objeto (std::move (p));
    }

    juce::var escribirGestor (const Catalogo& catalogo, const juce::String& sistema)
    {
        auto delSistema = std::make_unique<juce::DynamicObject>();
        ponerTexto (*delSistema, "archivo", catalogo.archivoGestor);
        ponerTexto (*delSistema, "firma", catalogo.firmaGestor);
        ponerTexto (*delSistema, "sha256", catalogo.sumaGestor);

        auto delGestor = std::make_unique<juce::DynamicObject>();
        ponerTexto (*delGestor, "version", catalogo.versionGestor);

        // Without file, signature or sum there is no "sistemas" key at all: a manager known only
        // by version "1.2" is written as {"version": "1.2"}.
        if (! delSistema->getProperties().isEmpty())
        {
            auto sistemas = std::make_unique<juce::DynamicObject>();
            sistemas->setProperty (sistema, objeto (std::move (delSistema)));
            delGestor->setProperty ("sistemas", objeto (std::move (sistemas)));
        }

        return objeto (std::move (delGestor));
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

        // A plugin with no entry for this system is dropped from the list. With "Linux" asked for,
        // one that only has a "macOS" entry does not appear.
        if (s.isObject())
            catalogo.plugins.add (leerPlugin (p, s));
    }

    return catalogo;
}

// Keeps the order of the plugins. Reading the result with the same system name gives back the same
// texts, sizes and notes, but not the installed versions, which are not written.
juce::var escribirCatalogo (const Catalogo& catalogo, const juce::String& sistema)
{
    juce::Array<juce::var> plugins;

    for (const auto& p : catalogo.plugins)
        plugins.add (escribirPlugin (p, sistema));

    auto json = std::make_unique<juce::DynamicObject>();
    ponerTexto (*json, "publicado", catalogo.publicado);
    ponerTexto (*json, "caduca", catalogo.caduca);
    json->setProperty ("gestor", escribirGestor (catalogo, sistema));
    json->setProperty ("plugins", plugins);
    return objeto (std::move (json));
}

} // namespace gestor
