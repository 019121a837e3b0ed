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

    // The list of signatures by key; false for anything but a list of objects of two texts.
    bool leerFirmas (const juce::var& lista, std::vector<FirmaDeClave>& firmas)
    {
        firmas.clear();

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
}

juce::String nombreFirmado (const juce::String& catalogo)
{
    return (catalogo.endsWith (".json") ? catalogo.dropLastCharacters (5) : catalogo) + ".firmado.json";
}

juce::MemoryBlock escribirFirmado (const juce::MemoryBlock& bytes, const juce::String& firma, const std::vector<FirmaDeClave>& firmas)
{
    auto documento = std::make_unique<juce::DynamicObject>();
    documento->setProperty (claveFormato, formatoFirmado);
    documento->setProperty (claveFirma, firma.trim());

    if (! firmas.empty())
    {
        juce::Array<juce::var> lista;

        for (const auto& una : firmas)
        {
            auto objeto = std::make_unique<juce::DynamicObject>();
            objeto->setProperty (claveClave, una.clave.trim());
            objeto->setProperty (claveFirma, una.firma.trim());
            lista.add (juce::var (objeto.release()));
        }

        documento->setProperty (claveFirmas, lista);
    }

    documento->setProperty (claveCatalogo, juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()));

    const auto texto = juce::JSON::toString (juce::var (documento.release()), juce::JSON::FormatOptions {}.withSpacing (juce::JSON::Spacing::none)) + "\n";
    return { texto.toRawUTF8(), texto.getNumBytesAsUTF8() };
}

LecturaFirmado leerFirmado (const juce::MemoryBlock& documento, juce::MemoryBlock& bytes, juce::String& firma, std::vector<FirmaDeClave>& firmas)
{
    const auto texto = documento.isEmpty() ? juce::String() : textoSano (documento.getData(), documento.getSize());
    juce::var json;

    if (analizarJson (texto, json).failed() || json.getDynamicObject() == nullptr)
        return LecturaFirmado::noValido;

    // A number written as 1.0 is no version of the layout.
    const auto& formato = json[claveFormato];

    if (! formato.isInt() && ! formato.isInt64())
        return LecturaFirmado::noValido;

    if ((juce::int64) formato > formatoFirmado)
        return LecturaFirmado::formatoNuevo;

    const auto& suyaFirma = json[claveFirma];
    const auto& suyoCatalogo = json[claveCatalogo];

    if ((juce::int64) formato != formatoFirmado || ! suyaFirma.isString() || ! suyoCatalogo.isString() || ! leerFirmas (json[claveFirmas], firmas))
        return LecturaFirmado::noValido;

    const auto catalogo = suyoCatalogo.toString();
    bytes.replaceAll (catalogo.toRawUTF8(), catalogo.getNumBytesAsUTF8());
    firma = suyaFirma.toString();
    return LecturaFirmado::leido;
}

} // namespace gestor
