#include "Comprobacion.h"
#include <base/Fecha.h>
#include <base/Resultado.h>
#include <base/Texto.h>
#include <catalogo/Versiones.h>
#include <confianza/Firma.h>
#include <disco/Disco.h>

namespace gestor
{

namespace
{
    // A signature file holds one line of base64; anything far longer is no signature.
    constexpr int tamanoMaximoFirma = 4096;

    // A web body kept in memory, refused (as demasiado) once it is longer than limite.
    class EnMemoria : public Receptor
    {
    public:
        EnMemoria (int l, Resultado d) : limite (l), demasiado (d) {}

        Resultado empezar (const Respuesta& respuesta) override
        {
            return respuesta.anunciados > limite ? demasiado : Resultado::ok();
        }

        Resultado recibir (const void* datos, size_t n) override
        {
            if (bytes.getDataSize() + n > (size_t) limite)
                return demasiado;

            bytes.write (datos, n);
            return Resultado::ok();
        }

        juce::MemoryOutputStream bytes;

    private:
        const int limite;
        const Resultado demasiado;
    };

    // An empty block has no data at all, which the text check must not be handed.
    juce::String textoDe (const juce::MemoryBlock& bytes)
    {
        return bytes.isEmpty() ? juce::String() : textoSano (bytes.getData(), bytes.getSize());
    }

    // Only the body of a 200 answer is read: the page of a missing catalog is no catalog.
    Resultado leerDeLaWeb (const juce::String& direccion, Corte& corte, int limite, const Resultado& demasiado, juce::MemoryBlock& bytes)
    {
        EnMemoria receptor (limite, demasiado);
        const auto r = traer ({ juce::URL (direccion) }, receptor, corte);
        bytes = r.wasOk() ? receptor.bytes.getMemoryBlock() : juce::MemoryBlock();
        return r;
    }

    Resultado catalogoIlegible (const juce::String& origen)
    {
        return Resultado::fallo (Resultado::Tipo::ilegible, juce::String::fromUTF8 ("Catálogo ilegible: ") + origen);
    }

    Resultado catalogoDemasiadoGrande (const juce::String& origen)
    {
        return Resultado::fallo (juce::String::fromUTF8 ("Catálogo demasiado grande: ") + origen);
    }

    Resultado firmaNoValida (const juce::String& origen)
    {
        return Resultado::fallo (juce::String::fromUTF8 ("Firma no válida: ") + origen);
    }

    // The bytes of a catalog that are signed by clave; none when none arrived.
    Resultado leerFirmado (const juce::String& origen, const juce::String& clave, Corte& corte, juce::MemoryBlock& bytes)
    {
        juce::MemoryBlock datos;

        if (auto r = leerDeLaWeb (origen, corte, tamanoMaximoCatalogo, catalogoDemasiadoGrande (origen), datos); r.failed() || datos.isEmpty())
            return r;

        const auto direccionFirma = origen + ".firma";
        juce::MemoryBlock firma;

        if (auto r = leerDeLaWeb (direccionFirma, corte, tamanoMaximoFirma, firmaNoValida (origen), firma); r.failed())
            return r.es (Resultado::Tipo::http) && r.estado() == 404 ? Resultado::fallo ("Falta la firma: " + origen) : r;

        if (! firma::valida (datos, textoDe (firma), clave))
            return firmaNoValida (origen);

        bytes = datos;
        return Resultado::ok();
    }

    // A signed catalog is believed only while it is as new as any seen before, not past its date,
    // and not from a day this computer has not reached: accepted, its time would become the one that
    // no later catalog may undercut, and every honest one after it would be refused as old.
    Resultado comprobarFechas (const Catalogo& catalogo, const juce::String& origen, const juce::String& ultimoPublicado)
    {
        const auto publicado = leerFechaUtc (catalogo.publicado);
        const auto caduca = leerFechaUtc (catalogo.caduca);
        const auto ahora = segundosAhora();

        if (! publicado || ! caduca)
            return firmaNoValida (origen);

        if (*publicado > ahora + margenFechaFutura)
            return Resultado::fallo (juce::String::fromUTF8 ("Catálogo con fecha futura: ") + catalogo.publicado
                                       + " (revisa la fecha de este equipo)");

        if (const auto anterior = leerFechaUtc (ultimoPublicado); anterior && *publicado < *anterior)
            return Resultado::fallo (juce::String::fromUTF8 ("Catálogo antiguo: ") + catalogo.publicado
                                       + juce::String::fromUTF8 (" (ya se aceptó uno del ") + ultimoPublicado + ")");

        if (*caduca < ahora)
            return Resultado::fallo (juce::String::fromUTF8 ("Catálogo caducado el ") + catalogo.caduca
                                       + juce::String::fromUTF8 (": el fabricante no lo ha renovado, o la fecha de este equipo no es correcta"));

        return Resultado::ok();
    }
}

juce::MemoryBlock leerArchivoCatalogo (const juce::File& archivo, bool seguirEnlace)
{
    return leerEntero (archivo, tamanoMaximoCatalogo, seguirEnlace ? Carpeta::SiEsEnlace::seguir : Carpeta::SiEsEnlace::rechazar);
}

Resultado leerBytesCatalogo (const Origen& origen, juce::MemoryBlock& bytes, Corte& corte)
{
    if (origen.esWeb())
        return leerDeLaWeb (origen.texto(), corte, tamanoMaximoCatalogo, catalogoDemasiadoGrande (origen.texto()), bytes);

    bytes = leerArchivoCatalogo (origen.archivo(), true);
    return bytes.isEmpty() ? catalogoIlegible (origen.texto()) : Resultado::ok();
}

Resultado comprobarCatalogo (const Origen& origen, Catalogo& catalogo, Corte& corte, const Confianza& confianza,
                             juce::MemoryBlock* bytesAceptados)
{
    const auto firmado = origen.esWeb() && confianza.clave.isNotEmpty();
    juce::MemoryBlock bytes;

    if (auto r = firmado ? leerFirmado (origen.texto(), confianza.clave, corte, bytes) : leerBytesCatalogo (origen, bytes, corte);
        r.failed())
        return corte.cortado() ? cancelado() : r;

    juce::var json;
    const auto analisis = analizarCatalogo (bytes, origen.texto(), json);

    // What a cut left of the text is not the maker's to answer for.
    if (corte.cortado())
        return cancelado();

    if (analisis.failed())
        return analisis;

    if (! json.isObject())
        return catalogoIlegible (origen.texto());

    auto nuevo = leerCatalogo (json, sistemaLinux);
    nuevo.firmado = firmado;

    if (firmado)
        if (auto r = comprobarFechas (nuevo, origen.texto(), confianza.ultimoPublicado); r.failed())
            return r;

    leerInstaladas (nuevo);

    catalogo = nuevo;

    if (bytesAceptados != nullptr)
        *bytesAceptados = std::move (bytes);

    return Resultado::ok();
}

} // namespace gestor
