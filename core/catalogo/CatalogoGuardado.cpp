/*
 * Keeps the last accepted catalog of each origin on disk as two files: the bytes as they came, and
 * a JSON record of their signature and validators. guardarCopia writes the bytes and then the
 * record, which carries a digest of those bytes. copiaGuardada reads both back and joins them only
 * when that digest matches, while catalogoGuardadoDe parses the bytes without consulting the
 * record. The functions share no state in memory: each finds its files anew from the origin's
 * clave.
 */
#include "CatalogoGuardado.h"
#include <base/Resultado.h>
#include <base/Texto.h>
#include <catalogo/Comprobacion.h>
#include <catalogo/Json.h>
#include <catalogo/Versiones.h>
#include <confianza/Suma.h>
#include <disco/Disco.h>
#include <disco/Lugares.h>
#include <red/ValidadoresGuardados.h>

namespace gestor
{

namespace
{
    // What the bytes came with, as it is kept: a JSON object far smaller than this.
    constexpr size_t tamanoMaximoProcedencia = 64 * 1024;
    // A record with another number here is passed over by copiaGuardada, which then gives the
    // bytes without signature or validators.
    constexpr int formatoProcedencia = 1;

    juce::File procedenciaDe (const juce::File& guardado)
    {
        // The last extension is dropped first: "ab12.json" has its record in
        // "ab12.procedencia.json".
        return guardado.getSiblingFile (guardado.getFileNameWithoutExtension() + ".procedencia.json");
    }

    juce::String digestoDe (const juce::MemoryBlock& bytes)
    {
        Suma suma;
        suma.anadir (bytes.getData(), bytes.getSize());
        return suma.hex();
    }

    juce::MemoryBlock procedenciaEscrita (const CopiaGuardada& copia)
    {
        auto validadores = std::make_unique<juce::DynamicObject>();
        validadores->setProperty ("documento", validadoresEnJson (copia.documento));
        validadores->setProperty ("catalogo", validadoresEnJson (copia.catalogo));
        validadores->setProperty ("firma", validadoresEnJson (copia.deLaFirma));

        auto json = std::make_unique<juce::DynamicObject>();
        json->setProperty ("formato", formatoProcedencia);
        json->setProperty ("sha256", digestoDe (copia.bytes));
        json->setProperty ("firma", copia.firma);
        // The var takes over the reference-counted object, so the unique_ptr must release it or it
        // would be deleted twice.
        json->setProperty ("validadores", juce::var (validadores.release()));

        // Properties in a fixed order and no spacing give equal copies equal text, which the byte
        // comparison in escribirSiCambia needs to skip a write.
        const auto texto = juce::JSON::toString (juce::var (json.release()), juce::JSON::FormatOptions {}.withSpacing (juce::JSON::Spacing::none));
        return { texto.toRawUTF8(), texto.getNumBytesAsUTF8() };
    }

    // The kept files are the program's own: a link standing in their place is not read.
    juce::MemoryBlock leerGuardado (const juce::File& archivo, size_t limite)
    {
        return leerEntero (archivo, limite, Carpeta::SiEsEnlace::rechazar);
    }

    Resultado escribirSiCambia (const juce::File& archivo, const juce::MemoryBlock& contenido)
    {
        return leerGuardado (archivo, (size_t) tamanoMaximoCatalogo) == contenido ? Resultado::ok() : reemplazarArchivo (archivo, contenido, 0600);
    }
}

juce::File catalogoGuardado (const Origen& origen)
{
    const auto clave = origen.clave();

    Suma suma;
    suma.anadir (clave.toRawUTF8(), clave.getNumBytesAsUTF8());
    return carpetaCatalogosGuardados().getChildFile (suma.hex() + ".json");
}

Resultado guardarCopia (const Origen& origen, const CopiaGuardada& copia)
{
    const auto archivo = catalogoGuardado (origen);

    // An already existing folder counts as success.
    if (const auto r = archivo.getParentDirectory().createDirectory(); r.failed())
        return Resultado::fallo (r.getErrorMessage());

    if (auto r = escribirSiCambia (archivo, copia.bytes); r.failed())
        return r;

    return escribirSiCambia (procedenciaDe (archivo), procedenciaEscrita (copia));
}

CopiaGuardada copiaGuardada (const Origen& origen)
{
    const auto archivo = catalogoGuardado (origen);
    CopiaGuardada copia;
    copia.bytes = leerArchivoCatalogo (archivo, false);

    const auto procedencia = leerGuardado (procedenciaDe (archivo), tamanoMaximoProcedencia);
    juce::var json;

    // The digest is worked out last, once the record has parsed and its format fits. JSON that is
    // no object yields void values here, so it fails the format test and the bytes go back alone.
    if (copia.bytes.isEmpty() || procedencia.isEmpty()
        || analizarJson (textoSano (procedencia.getData(), procedencia.getSize()), json).failed()
        || json["formato"] != juce::var (formatoProcedencia) || json["sha256"].toString() != digestoDe (copia.bytes))
        return copia;

    const auto& validadores = json["validadores"];
    // A signature of another JSON type counts as none, rather than being turned into text.
    copia.firma = json["firma"].isString() ? json["firma"].toString() : juce::String();
    copia.documento = validadoresDeJson (validadores["documento"]);
    copia.catalogo = validadoresDeJson (validadores["catalogo"]);
    copia.deLaFirma = validadoresDeJson (validadores["firma"]);
    return copia;
}

Catalogo catalogoGuardadoDe (const Origen& origen)
{
    juce::var json;

    if (analizarCatalogo (leerArchivoCatalogo (catalogoGuardado (origen), false), origen.texto(), json).failed() || ! json.isObject())
        return {};

    auto catalogo = leerCatalogo (json, sistemaLinux);

    leerInstaladas (catalogo);

    return catalogo;
}

} // namespace gestor
