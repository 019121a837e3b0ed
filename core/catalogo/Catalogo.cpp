#include "Catalogo.h"
#include <base/Resultado.h>
#include <base/Texto.h>
#include <catalogo/Json.h>

#include <cmath>
#include <cstring>
#include <limits>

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

    void ponerTexto (juce::DynamicObject& o, const char* clave, const juce::String& valor)
    {
        if (valor.isNotEmpty())
            o.setProperty (clave, valor);
    }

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
        delSistema->setProperty ("bytes", plugin.bytes);
        ponerTexto (*delSistema, "sha256", plugin.sha256);

        auto sistemas = std::make_unique<juce::DynamicObject>();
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

        if (! delSistema->getProperties().isEmpty())
        {
            auto sistemas = std::make_unique<juce::DynamicObject>();
            sistemas->setProperty (sistema, objeto (std::move (delSistema)));
            delGestor->setProperty ("sistemas", objeto (std::move (sistemas)));
        }

        return objeto (std::move (delGestor));
    }

    bool sinComillas (const juce::var& version)
    {
        return ! version.isVoid() && ! version.isString();
    }

    // The first entry whose "version" is there but not as text; empty when there is none.
    juce::String versionSinComillas (const juce::var& json)
    {
        if (sinComillas (json["gestor"]["version"]))
            return "gestor";

        for (const auto& p : lista (json["plugins"]))
        {
            auto mal = false;

            if (auto* sistemas = p["sistemas"].getDynamicObject())
                for (const auto& s : sistemas->getProperties())
                    mal = mal || sinComillas (s.value["version"]);

            for (const auto& n : lista (p["novedades"]))
                mal = mal || sinComillas (n["version"]);

            if (mal)
                return texto (p, "id").isNotEmpty() ? texto (p, "id") : texto (p, "nombre");
        }

        return {};
    }

    Resultado noValido (const juce::String& que, const juce::String& origen)
    {
        return Resultado::fallo (juce::String::fromUTF8 ("Catálogo no válido (") + que + "): " + origen);
    }

    bool esUtf16 (const void* datos, size_t tamano)
    {
        return tamano >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (datos)
                               || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (datos));
    }

    // The text of bytes that are UTF-8 after their optional byte-order mark. JUCE's own check looks
    // at lead bytes only, so it reads other text as Windows-1252 or keeps it as broken UTF-8
    // depending on which letters it holds and what follows them. Void text, and no failure, when
    // the bytes do not open as a JSON document, as an error page in any encoding does.
    Resultado textoUtf8 (const char* datos, size_t tamano, juce::String& salida)
    {
        if (tamano >= 3 && juce::CharPointer_UTF8::isByteOrderMark (datos))
            datos += 3, tamano -= 3;

        auto primero = datos;

        while (primero < datos + tamano && juce::CharacterFunctions::isWhitespace (*primero))
            ++primero;

        if (primero == datos + tamano || (*primero != '{' && *primero != '[') || tamano > (size_t) std::numeric_limits<int>::max())
            return Resultado::ok();

        // A copy ending in a zero, as the UTF-8 check reads up to one.
        juce::MemoryBlock copia (datos, tamano);
        copia.append ("", 1);
        const auto* inicio = static_cast<const char*> (copia.getData());

        if (const auto* roto = inicioUtf8Roto (inicio))
            return Resultado::fallo (juce::String::fromUTF8 ("texto no UTF-8 en la ") + lugarEnTexto (inicio, roto));

        // JUCE's text ends at a zero byte, and its parser would take what comes before for the whole.
        if (const auto* cero = static_cast<const char*> (std::memchr (inicio, 0, tamano)))
            return Resultado::fallo (lugarEnTexto (inicio, cero));

        salida = juce::String::fromUTF8 (inicio, (int) tamano);
        return Resultado::ok();
    }
}

Resultado analizarCatalogo (const juce::MemoryBlock& bytes, const juce::String& origen, juce::var& json)
{
    json = juce::var();

    if (bytes.isEmpty())
        return Resultado::ok();

    juce::String documento;

    if (esUtf16 (bytes.getData(), bytes.getSize()))
        documento = textoSano (bytes.getData(), bytes.getSize());
    else if (auto r = textoUtf8 (static_cast<const char*> (bytes.getData()), bytes.getSize(), documento); r.failed())
        return noValido (r.getErrorMessage(), origen);

    juce::var leido;

    if (auto r = analizarJson (documento, leido); r.failed())
        return noValido (r.getErrorMessage(), origen);

    if (leido.isArray())
        return noValido ("una lista, no un objeto", origen);

    if (const auto nombre = versionSinComillas (leido); nombre.isNotEmpty())
        return noValido (juce::String::fromUTF8 ("versión de ") + nombre + " sin comillas", origen);

    json = leido;
    return Resultado::ok();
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
