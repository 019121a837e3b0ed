/*
 * Turns a pair of validators into a JSON object and back, leaving out empty ones when writing and
 * reading a missing or non-text property as empty.
 */
#include "ValidadoresGuardados.h"

namespace gestor
{

namespace
{
    constexpr const char* claveEtiqueta = "etag";
    constexpr const char* claveModificado = "last-modified";

    juce::String textoDe (const juce::var& json, const char* clave)
    {
        const auto& valor = json[clave];
        return valor.isString() ? valor.toString() : juce::String();
    }
}

juce::var validadoresEnJson (const Validadores& validadores)
{
    auto json = std::make_unique<juce::DynamicObject>();

    if (validadores.etiqueta.isNotEmpty())
        json->setProperty (claveEtiqueta, validadores.etiqueta);

    if (validadores.modificado.isNotEmpty())
        json->setProperty (claveModificado, validadores.modificado);

    // The var takes over the object and counts references to it, so the unique_ptr must let go
    // first or the object would be deleted twice.
    return juce::var (json.release());
}

Validadores validadoresDeJson (const juce::var& json)
{
    return { textoDe (json, claveEtiqueta), textoDe (json, claveModificado) };
}

} // namespace gestor
