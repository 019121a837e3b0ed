/*
 * Turns catalog bytes into a parsed JSON document, that document into a Catalogo for one system,
 * and a Catalogo back into a document. analizarCatalogo does the refusing: it goes through
 * encoding, JSON and versions, and hands a document over only once these have passed. leerCatalogo
 * then reads without failing, a missing key becoming an empty text, false or 0. escribirCatalogo
 * builds the same layout from the inside out, and both directions share the key names in claves.
 */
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
    // Within gestor this name hides the global texto that picks between two languages.
    juce::String texto (const juce::var& v, const char* clave)
    {
        return v[clave].toString();
    }

    // The shared empty array lets callers loop over a missing value or one that is no array; it is
    // static because a reference to it is returned.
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

        // Written as a negated less-than so that NaN, which fails every comparison, gives 0 too.
        // 2^63 itself is refused, being one more than the largest int64.
        if (v.isDouble() && ! (std::abs (static_cast<double> (v)) < limite))
            return 0;

        return static_cast<juce::int64> (v);
    }

    // Takes what all systems share from p and what belongs to the chosen one from s. The fields
    // about what is installed keep their defaults.
    Plugin leerPlugin (const juce::var& p, const juce::var& s)
    {
        Plugin plugin;
        plugin.id = texto (p, claves::id);
        plugin.nombre = texto (p, claves::nombre);
        plugin.descripcionEs = texto (p[claves::descripcion], claves::es);
        plugin.descripcionEn = texto (p[claves::descripcion], claves::en);
        plugin.color = texto (p, claves::color);
        plugin.imagen = texto (p, claves::imagen);
        plugin.gratis = static_cast<bool> (p[claves::gratis]);
        plugin.version = texto (s, claves::version);
        plugin.archivo = texto (s, claves::archivo);
        plugin.sha256 = texto (s, claves::sha256);
        plugin.bundle = texto (s, claves::bundle);
        plugin.bytes = entero (s[claves::bytes]);

        for (const auto& n : lista (p[claves::novedades]))
            plugin.novedades.add ({ texto (n, claves::version), texto (n, claves::es), texto (n, claves::en) });

        return plugin;
    }

    void ponerTexto (juce::DynamicObject& o, const char* clave, const juce::String& valor)
    {
        if (valor.isNotEmpty())
            o.setProperty (clave, valor);
    }

    // The var holds a counted reference and deletes the object with the last one, so the
    // unique_ptr has to let go here; if it kept the object, it would be deleted twice.
    juce::var objeto (std::unique_ptr<juce::DynamicObject> o)
    {
        return juce::var (o.release());
    }

    // Builds the layout leerPlugin expects: version, archive, bundle, size and sum go under the
    // system's name, the rest directly in the plugin.
    juce::var escribirPlugin (const Plugin& plugin, const juce::String& sistema)
    {
        auto descripcion = std::make_unique<juce::DynamicObject>();
        ponerTexto (*descripcion, claves::es, plugin.descripcionEs);
        ponerTexto (*descripcion, claves::en, plugin.descripcionEn);

        auto delSistema = std::make_unique<juce::DynamicObject>();
        ponerTexto (*delSistema, claves::version, plugin.version);
        ponerTexto (*delSistema, claves::archivo, plugin.archivo);
        ponerTexto (*delSistema, claves::bundle, plugin.bundle);
        // Written even when 0, as gratis is when false; only empty texts are dropped.
        delSistema->setProperty (claves::bytes, plugin.bytes);
        ponerTexto (*delSistema, claves::sha256, plugin.sha256);

        auto sistemas = std::make_unique<juce::DynamicObject>();
        // Children are filled before they are moved into their parent, since the pointer is null
        // afterwards.
        sistemas->setProperty (sistema, objeto (std::move (delSistema)));

        juce::Array<juce::var> novedades;

        for (const auto& n : plugin.novedades)
        {
            auto nota = std::make_unique<juce::DynamicObject>();
            ponerTexto (*nota, claves::version, n.version);
            ponerTexto (*nota, claves::es, n.es);
            ponerTexto (*nota, claves::en, n.en);
            novedades.add (objeto (std::move (nota)));
        }

        auto p = std::make_unique<juce::DynamicObject>();
        ponerTexto (*p, claves::id, plugin.id);
        ponerTexto (*p, claves::nombre, plugin.nombre);
        p->setProperty (claves::descripcion, objeto (std::move (descripcion)));
        ponerTexto (*p, claves::color, plugin.color);
        ponerTexto (*p, claves::imagen, plugin.imagen);
        p->setProperty (claves::gratis, plugin.gratis);
        p->setProperty (claves::sistemas, objeto (std::move (sistemas)));
        p->setProperty (claves::novedades, novedades);
        return objeto (std::move (p));
    }

    // The version goes beside "sistemas", not inside it, because leerCatalogo looks for it there:
    // one version for all systems, with an archive and signatures for each.
    juce::var escribirGestor (const Catalogo& catalogo, const juce::String& sistema)
    {
        auto delSistema = std::make_unique<juce::DynamicObject>();
        ponerTexto (*delSistema, claves::archivo, catalogo.archivoGestor);
        ponerTexto (*delSistema, claves::firma, catalogo.firmaGestor);
        ponerTexto (*delSistema, claves::sha256, catalogo.sumaGestor);

        // Can be left out because leerFirmas reads a missing list as no signatures.
        if (! catalogo.firmasGestor.empty())
            delSistema->setProperty (claves::firmas, escribirFirmas (catalogo.firmasGestor));

        auto delGestor = std::make_unique<juce::DynamicObject>();
        ponerTexto (*delGestor, claves::version, catalogo.versionGestor);

        // With no archive, signature or sum there is nothing to say about this system, so
        // "sistemas" is dropped and at most the version remains.
        if (! delSistema->getProperties().isEmpty())
        {
            auto sistemas = std::make_unique<juce::DynamicObject>();
            sistemas->setProperty (sistema, objeto (std::move (delSistema)));
            delGestor->setProperty (claves::sistemas, objeto (std::move (sistemas)));
        }

        return objeto (std::move (delGestor));
    }

    // A missing version is allowed and later reads as empty; only one that is present with another
    // type counts.
    bool sinComillas (const juce::var& version)
    {
        return ! version.isVoid() && ! version.isString();
    }

    // The first entry whose "version" is there but not as text; empty when there is none.
    juce::String versionSinComillas (const juce::var& json)
    {
        if (sinComillas (json[claves::gestor][claves::version]))
            return "gestor";

        for (const auto& p : lista (json[claves::plugins]))
        {
            auto mal = false;

            if (auto* sistemas = p[claves::sistemas].getDynamicObject())
                for (const auto& s : sistemas->getProperties())
                    mal = mal || sinComillas (s.value[claves::version]);

            for (const auto& n : lista (p[claves::novedades]))
                mal = mal || sinComillas (n[claves::version]);

            if (mal)
                return texto (p, claves::id).isNotEmpty() ? texto (p, claves::id) : texto (p, claves::nombre);
        }

        return {};
    }

    // The accented prefix needs fromUTF8, as a String made from a plain char pointer expects
    // ASCII. An array from origen "x" gives "Catálogo no válido (una lista, no un objeto): x".
    Resultado noValido (const juce::String& que, const juce::String& origen)
    {
        return Resultado::fallo (juce::String::fromUTF8 ("Catálogo no válido (") + que + "): " + origen);
    }

    // The size is tested first because looking for a mark reads two bytes.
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
        // Skipping the mark makes the text, and the places reported in it, begin at the document
        // itself.
        if (tamano >= 3 && juce::CharPointer_UTF8::isByteOrderMark (datos))
            datos += 3, tamano -= 3;

        // Sizes past an int are turned away here too, because fromUTF8 below takes the length as
        // one.
        if (! abreDocumentoJson (datos, tamano) || tamano > (size_t) std::numeric_limits<int>::max())
            return Resultado::ok();

        // A copy ending in a zero, as the UTF-8 check reads up to one.
        juce::MemoryBlock copia (datos, tamano);
        copia.append ("", 1);
        const auto* inicio = static_cast<const char*> (copia.getData());

        // This scan stops at the first zero byte, so it vouches only for what lies before one. The
        // search below then refuses such a document, looking through tamano bytes so as not to
        // find the zero added above.
        if (const auto* roto = inicioUtf8Roto (inicio))
            return textoNoUtf8 (inicio, roto);

        // JUCE's text ends at a zero byte, and its parser would take what comes before for the whole.
        if (const auto* cero = static_cast<const char*> (std::memchr (inicio, 0, tamano)))
            return Resultado::fallo (lugarEnTexto (inicio, cero));

        salida = juce::String::fromUTF8 (inicio, (int) tamano);
        return Resultado::ok();
    }
}

// Works in steps, from bytes to text, from text to JSON, then to the shape of the document; the
// first step that fails ends it.
Resultado analizarCatalogo (const juce::MemoryBlock& bytes, const juce::String& origen, juce::var& json)
{
    // Cleared first, so that a failure does not leave the caller's earlier document in json.
    json = juce::var();

    if (bytes.isEmpty())
        return Resultado::ok();

    juce::String documento;

    // The UTF-16 marks are made of the bytes 0xfe and 0xff, which well-formed UTF-8 never holds,
    // so this branch cannot take a valid UTF-8 catalog.
    if (esUtf16 (bytes.getData(), bytes.getSize()))
        documento = textoSano (bytes.getData(), bytes.getSize());
    else if (auto r = textoUtf8 (static_cast<const char*> (bytes.getData()), bytes.getSize(), documento); r.failed())
        return noValido (r.getErrorMessage(), origen);

    // Parsed into a local, so json stays void until the last check has passed.
    juce::var leido;

    if (auto r = analizarJson (documento, leido); r.failed())
        return noValido (r.getErrorMessage(), origen);

    // An array is valid JSON but has no keys, so leerCatalogo would read it as an empty catalog.
    if (leido.isArray())
        return noValido ("una lista, no un objeto", origen);

    // Checked while the types can still be seen: texto turns a number into text, which would hide
    // the mistake from leerCatalogo.
    if (const auto nombre = versionSinComillas (leido); nombre.isNotEmpty())
        return noValido (juce::String::fromUTF8 ("versión de ") + nombre + " sin comillas", origen);

    json = leido;
    return Resultado::ok();
}

Catalogo leerCatalogo (const juce::var& json, const juce::String& sistema)
{
    Catalogo catalogo;
    // Indexing a missing key or a value that is no object gives a void value, so the chain runs
    // through absent levels without a test at each.
    const auto& delGestor = json[claves::gestor][claves::sistemas][juce::Identifier (sistema)];
    catalogo.versionGestor = texto (json[claves::gestor], claves::version);
    catalogo.archivoGestor = texto (delGestor, claves::archivo);
    catalogo.firmaGestor = texto (delGestor, claves::firma);
    catalogo.sumaGestor = texto (delGestor, claves::sha256);

    // After a false the list may still hold the entries before the bad one; clearing it makes a
    // malformed list count as none.
    if (! leerFirmas (delGestor[claves::firmas], catalogo.firmasGestor))
        catalogo.firmasGestor.clear();

    // Both dates are kept as written; neither their form nor whether they have passed is checked
    // here.
    catalogo.publicado = texto (json, claves::publicado);
    catalogo.caduca = texto (json, claves::caduca);

    for (const auto& p : lista (json[claves::plugins]))
    {
        const auto& s = p[claves::sistemas][juce::Identifier (sistema)];

        // A plugin without an entry for this system is left out: read for "Linux", one that lists
        // only another system does not appear.
        if (s.isObject())
            catalogo.plugins.add (leerPlugin (p, s));
    }

    // firmado is still false here, as reading checks no signature.
    return catalogo;
}

// The result names only the given system. A document for several systems that is read and written
// back through here keeps just that one.
juce::var escribirCatalogo (const Catalogo& catalogo, const juce::String& sistema)
{
    juce::Array<juce::var> plugins;

    for (const auto& p : catalogo.plugins)
        plugins.add (escribirPlugin (p, sistema));

    auto json = std::make_unique<juce::DynamicObject>();
    ponerTexto (*json, claves::publicado, catalogo.publicado);
    ponerTexto (*json, claves::caduca, catalogo.caduca);
    json->setProperty (claves::gestor, escribirGestor (catalogo, sistema));
    json->setProperty (claves::plugins, plugins);
    return objeto (std::move (json));
}

} // namespace gestor
