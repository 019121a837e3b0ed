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
}

juce::String nombreFirmado (const juce::String& catalogo)
{
    return (catalogo.endsWith (".json") ? catalogo.dropLastCharacters (5) : catalogo) + ".firmado.json";
}

juce::MemoryBlock escribirFirmado (const juce::MemoryBlock& bytes, const juce::String& firma)
{
    auto documento = std::make_unique<juce::DynamicObject>();
    documento->setProperty (claveFormato, formatoFirmado);
    documento->setProperty (claveFirma, firma.trim());
    documento->setProperty (claveCatalogo, juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()));

    const auto texto = juce::JSON::toString (juce::var (documento.release()), juce::JSON::FormatOptions {}.withSpacing (juce::JSON::Spacing::none)) + "\n";
    return { texto.toRawUTF8(), texto.getNumBytesAsUTF8() };
}

LecturaFirmado leerFirmado (const juce::MemoryBlock& documento, juce::MemoryBlock& bytes, juce::String& firma)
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

    if ((juce::int64) formato != formatoFirmado || ! suyaFirma.isString() || ! suyoCatalogo.isString())
        return LecturaFirmado::noValido;

    const auto catalogo = suyoCatalogo.toString();
    bytes.replaceAll (catalogo.toRawUTF8(), catalogo.getNumBytesAsUTF8());
    firma = suyaFirma.toString();
    return LecturaFirmado::leido;
}

} // namespace gestor
