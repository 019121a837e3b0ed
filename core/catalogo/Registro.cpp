/*
 * Turns the list of installations into JSON and back, and decides whether a bundle on disk is
 * still the one recorded. leer filters as it loads, so the list holds at most one entry per plugin
 * id, and poner keeps that rule by replacing. Ownership rests on the folder's Identidad as well as
 * its name: identidadDe reads it from the file system and esSuyo compares it with the recorded
 * one. poner and quitar change memory only, so a change lasts only once guardar has written it.
 */
#include "Registro.h"
#include <catalogo/Json.h>
#include <disco/Disco.h>
#include <disco/Nombres.h>

#include <algorithm>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace gestor
{

namespace
{
    constexpr int formatoRegistro = 1;
    constexpr size_t tamanoMaximoRegistro = 4 * 1024 * 1024;

    // Indexed by the value of Colocado::Retirada, so the order must follow the enum. Saved records
    // hold these words, so one that is renamed here would read back from an older record as
    // ninguna.
    const char* const nombresRetirada[] { "", "papelera", "borrar", "volver" };

    juce::String textoRetirada (Colocado::Retirada r)
    {
        return nombresRetirada[(int) r];
    }

    Colocado::Retirada retiradaDe (const juce::String& t)
    {
        // Starts at 1 because the empty word stands for ninguna, which is also the answer for an
        // unknown word.
        for (int i = 1; i < 4; ++i)
            if (t == nombresRetirada[i])
                return (Colocado::Retirada) i;

        return Colocado::Retirada::ninguna;
    }

    juce::var enJson (const Colocado& c)
    {
        juce::Array<juce::var> bundles;

        for (const auto& b : c.bundles)
        {
            auto o = std::make_unique<juce::DynamicObject>();
            o->setProperty ("nombre", b.nombre);
            o->setProperty ("dispositivo", b.identidad.dispositivo);
            o->setProperty ("nodo", b.identidad.nodo);
            // As text: a JSON number this large would be read back as a double, and lose digits.
            o->setProperty ("nacimiento", juce::String (b.identidad.nacimiento));
            bundles.add (juce::var (o.release()));
        }

        auto o = std::make_unique<juce::DynamicObject>();
        o->setProperty ("id", c.id);
        o->setProperty ("bundles", bundles);
        o->setProperty ("version", c.version);
        o->setProperty ("sha256", c.sha256);
        o->setProperty ("hora", c.hora);

        // Left out when no removal is under way; deJson reads the missing property as empty text,
        // and so as ninguna.
        if (c.retirada != Colocado::Retirada::ninguna)
            o->setProperty ("retirada", textoRetirada (c.retirada));

        if (c.retirada == Colocado::Retirada::volver)
        {
            auto vuelta = std::make_unique<juce::DynamicObject>();
            vuelta->setProperty ("version", c.versionVuelta);
            vuelta->setProperty ("bundles", c.bundlesVuelta);
            o->setProperty ("vuelta", juce::var (vuelta.release()));
        }

        return juce::var (o.release());
    }

    // Whatever is missing or of the wrong type reads as empty; an entry without an id or a bundle
    // whose name is not a plain name is dropped, since its names lead to files.
    std::optional<Colocado> deJson (const juce::var& v)
    {
        Colocado c;
        c.id = v["id"].toString();
        c.version = v["version"].toString();
        c.sha256 = v["sha256"].toString();
        c.hora = v["hora"].toString();
        c.retirada = retiradaDe (v["retirada"].toString());

        if (const auto* bundles = v["bundles"].getArray())
            for (const auto& b : *bundles)
            {
                BundleColocado bc { b["nombre"].toString(), { (juce::int64) b["dispositivo"], (juce::int64) b["nodo"], b["nacimiento"].toString().getLargeIntValue() } };

                // One bad name discards the whole installation, not just this bundle.
                if (! esNombreSimple (bc.nombre))
                    return {};

                c.bundles.push_back (bc);
            }

        if (c.retirada == Colocado::Retirada::volver)
        {
            c.versionVuelta = v["vuelta"]["version"].toString();

            if (const auto* nombres = v["vuelta"]["bundles"].getArray())
                for (const auto& n : *nombres)
                    c.bundlesVuelta.add (n.toString());

            for (const auto& n : c.bundlesVuelta)
                if (! esNombreSimple (n))
                    return {};

            // versionGuardada shows the kept version to be a folder name, so it is held to the
            // same rule as the bundle names.
            if (! esNombreSimple (c.versionVuelta))
                return {};
        }

        if (! esNombreSimple (c.id) || c.bundles.empty())
            return {};

        return c;
    }
}

Identidad identidadDe (const juce::File& ruta)
{
    struct statx st {};

    // Any failure, not only a missing entry, gives the default identity, with device and inode -1,
    // which esSuyo never accepts as a match.
    if (::statx (AT_FDCWD, ruta.getFullPathName().toRawUTF8(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &st) != 0)
        return {};

    // The mask tells whether the file system supplied a birth time. 2 seconds and 5 nanoseconds
    // give 2000000005.
    const auto nacimiento = (st.stx_mask & STATX_BTIME) != 0 ? (juce::int64) st.stx_btime.tv_sec * 1000000000 + st.stx_btime.tv_nsec : 0;
    return { (juce::int64) makedev (st.stx_dev_major, st.stx_dev_minor), (juce::int64) st.stx_ino, nacimiento };
}

Registro Registro::leer (const juce::File& archivo)
{
    Registro r;
    const auto bytes = leerEntero (archivo, tamanoMaximoRegistro, Carpeta::SiEsEnlace::rechazar);
    juce::var json;

    // A text that opens no JSON document parses without failure to a void value; its "formato"
    // then reads as 0 and the format test refuses it.
    if (bytes.isEmpty() || analizarJson (bytes.toString(), json).failed() || (int) json["formato"] != formatoRegistro)
        return r;

    // A bad entry is skipped and the rest are kept; when two entries share an id, the first one
    // wins.
    if (const auto* lista = json["instalados"].getArray())
        for (const auto& v : *lista)
            if (auto c = deJson (v); c.has_value() && r.de (c->id) == nullptr)
                r.colocados.push_back (*c);

    return r;
}

Resultado Registro::guardar (const juce::File& archivo) const
{
    juce::Array<juce::var> lista;

    for (const auto& c : colocados)
        lista.add (enJson (c));

    auto json = std::make_unique<juce::DynamicObject>();
    json->setProperty ("formato", formatoRegistro);
    json->setProperty ("instalados", lista);

    const auto texto = juce::JSON::toString (juce::var (json.release()));

    if (auto r = archivo.getParentDirectory().createDirectory(); r.failed())
        return Resultado::fallo ("No se puede escribir " + archivo.getFullPathName());

    return reemplazarArchivo (archivo, { texto.toRawUTF8(), texto.getNumBytesAsUTF8() }, 0600);
}

// The pointer leads into colocados, so it must not be used after a later poner or quitar, which
// may move or destroy the entry.
const Colocado* Registro::de (const juce::String& id) const
{
    const auto i = std::find_if (colocados.begin(), colocados.end(), [&] (const Colocado& c) { return c.id == id; });
    return i == colocados.end() ? nullptr : &*i;
}

bool Registro::esSuyo (const Colocado& colocado, const juce::File& vst3, const juce::String& nombre)
{
    const auto i = std::find_if (colocado.bundles.begin(), colocado.bundles.end(), [&] (const BundleColocado& b) { return b.nombre == nombre; });
    // The last test matters when the recorded identity is the default one: a missing folder gives
    // the same value, and the two would otherwise compare equal.
    return i != colocado.bundles.end() && identidadDe (hijo (vst3, nombre)) == i->identidad && i->identidad != Identidad();
}

juce::String versionGuardada (const juce::File& anteriores, const juce::String& id)
{
    if (anteriores == juce::File() || ! esNombreSimple (id))
        return {};

    const Carpeta guardada (hijo (anteriores, id), Carpeta::SiEsEnlace::rechazar);
    const auto nombres = guardada.nombres();

    // With several folders nothing tells which version is the kept one, so the answer is the same
    // as for none.
    if (nombres.size() != 1)
        return {};

    const auto version = juce::String::fromUTF8 (nombres.front().c_str());
    const Carpeta dentro = guardada.abrirCarpeta (nombres.front().c_str());
    // The version folder must open and hold something: "1.2" with a bundle inside gives "1.2",
    // while an empty "1.2" counts as nothing kept.
    return dentro.abierta() && ! dentro.nombres().empty() ? version : juce::String();
}

void Registro::poner (const Colocado& colocado)
{
    // Removing first keeps one entry per id, and a replaced entry moves to the end. colocado must
    // not refer to an element of this list, since the removal may overwrite or destroy it before
    // it is copied.
    quitar (colocado.id);
    colocados.push_back (colocado);
}

void Registro::quitar (const juce::String& id)
{
    // The other entries keep their order, and an unknown id changes nothing.
    colocados.erase (std::remove_if (colocados.begin(), colocados.end(), [&] (const Colocado& c) { return c.id == id; }), colocados.end());
}

} // namespace gestor
