/*
 * Packs a catalog's bytes and their signatures into one JSON document and unpacks them again,
 * without checking any signature. escribirFirmas and leerFirmas handle the list of signatures by
 * key, which the manager's entry in a catalog uses as well. leerFirmado settles the layout number
 * before it looks at the rest, so that a later layout is told apart from a broken document.
 */
#include "CatalogoFirmado.h"
#include <base/Texto.h>
#include <catalogo/Json.h>

namespace gestor
{

namespace
{
    constexpr const char* claveFormato = "formato";
    constexpr const char* claveFirma = "firma";
    constexpr const char* claveCatalogo = "catalogo";
    constexpr const char* claveFirmas = "firmas";
    constexpr const char* claveClave = "clave";
    constexpr const char* claveConjunto = "conjunto";

    // A whole number may be held as an int or an int64; a double, a bool or a text is turned away
    // even where it would convert.
    bool esEntero (const juce::var& v)
    {
        return v.isInt() || v.isInt64();
    }
}

juce::var escribirFirmas (const std::vector<FirmaDeClave>& firmas)
{
    juce::Array<juce::var> lista;

    for (const auto& una : firmas)
    {
        auto objeto = std::make_unique<juce::DynamicObject>();
        objeto->setProperty (claveClave, una.clave.trim());
        objeto->setProperty (claveFirma, una.firma.trim());
        lista.add (juce::var (objeto.release()));
    }

    return lista;
}

// After a false, firmas may hold the entries before the bad one, so callers must not use it.
bool leerFirmas (const juce::var& lista, std::vector<FirmaDeClave>& firmas)
{
    firmas.clear();

    // The list is optional, so its absence is no error.
    if (lista.isVoid())
        return true;

    if (! lista.isArray())
        return false;

    for (const auto& una : *lista.getArray())
    {
        const auto& clave = una[claveClave];
        const auto& firma = una[claveFirma];

        if (! clave.isString() || ! firma.isString())
            return false;

        firmas.push_back ({ clave.toString(), firma.toString() });
    }

    return true;
}

juce::String nombreFirmado (const juce::String& catalogo)
{
    // The 5 is the length of ".json": "a.json" gives "a.firmado.json", and so does "a".
    return (catalogo.endsWith (".json") ? catalogo.dropLastCharacters (5) : catalogo) + ".firmado.json";
}

juce::MemoryBlock escribirFirmado (const DocumentoFirmado& d)
{
    auto documento = std::make_unique<juce::DynamicObject>();
    documento->setProperty (claveFormato, formatoFirmado);
    documento->setProperty (claveFirma, d.firma.trim());

    if (! d.firmas.empty())
        documento->setProperty (claveFirmas, escribirFirmas (d.firmas));

    // A 0 has to be left out, since leerFirmado accepts a number here only above 0.
    if (d.conjunto > 0)
        documento->setProperty (claveConjunto, d.conjunto);

    documento->setProperty (claveCatalogo, juce::String::fromUTF8 (static_cast<const char*> (d.bytes.getData()), (int) d.bytes.getSize()));

    const auto texto = juce::JSON::toString (juce::var (documento.release()), juce::JSON::FormatOptions {}.withSpacing (juce::JSON::Spacing::none)) + "\n";
    return { texto.toRawUTF8(), texto.getNumBytesAsUTF8() };
}

LecturaFirmado leerFirmado (const juce::MemoryBlock& documento, DocumentoFirmado& leido)
{
    const auto texto = documento.isEmpty() ? juce::String() : textoSano (documento.getData(), documento.getSize());
    juce::var json;

    if (analizarJson (texto, json).failed() || json.getDynamicObject() == nullptr)
        return LecturaFirmado::noValido;

    // A number written as 1.0 is no version of the layout.
    const auto& formato = json[claveFormato];

    if (! esEntero (formato))
        return LecturaFirmado::noValido;

    // Compared as int64 because a cast to int could make a huge number look like this layout:
    // 4294967297 would become 1.
    if ((juce::int64) formato > formatoFirmado)
        return LecturaFirmado::formatoNuevo;

    const auto& suyaFirma = json[claveFirma];
    const auto& suyoCatalogo = json[claveCatalogo];
    const auto& conjunto = json[claveConjunto];

    // The upper limit on conjunto keeps the cast to int below exact. leerFirmas already fills
    // leido here, so leido may be partly changed when the result is noValido.
    if ((juce::int64) formato != formatoFirmado || ! suyaFirma.isString() || ! suyoCatalogo.isString() || ! leerFirmas (json[claveFirmas], leido.firmas)
        || ! (conjunto.isVoid() || (esEntero (conjunto) && (juce::int64) conjunto > 0 && (juce::int64) conjunto <= std::numeric_limits<int>::max())))
        return LecturaFirmado::noValido;

    const auto catalogo = suyoCatalogo.toString();
    // The count leaves out the terminating zero; with one byte more the signature would no longer
    // match.
    leido.bytes.replaceAll (catalogo.toRawUTF8(), catalogo.getNumBytesAsUTF8());
    leido.firma = suyaFirma.toString();
    leido.conjunto = conjunto.isVoid() ? 0 : (int) conjunto;
    return LecturaFirmado::leido;
}

} // namespace gestor
