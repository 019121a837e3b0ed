#include "Comprobacion.h"
#include "Cancelado.h"
#include "Descriptor.h"
#include "Fecha.h"
#include "Firma.h"
#include "Imagenes.h"
#include "Texto.h"
#include "Versiones.h"

#include <fcntl.h>
#include <set>
#include <sys/stat.h>

namespace gestor
{

namespace
{
    // A signature file holds one line of base64; anything far longer is no signature.
    constexpr int tamanoMaximoFirma = 4096;

    // The bytes of a stream, or none when there are more than limite.
    juce::MemoryBlock leerBytes (juce::InputStream& entrada, int limite)
    {
        juce::MemoryOutputStream bytes;

        if (bytes.writeFromInputStream (entrada, limite + 1) > limite)
            return {};

        return bytes.getMemoryBlock();
    }

    // An empty block has no data at all, which the text check must not be handed.
    juce::String textoDe (const juce::MemoryBlock& bytes)
    {
        return bytes.isEmpty() ? juce::String() : textoSano (bytes.getData(), bytes.getSize());
    }

    // Only a 200 answer counts: the page of a missing catalog is no catalog, and is not worth
    // calling a forgery.
    juce::MemoryBlock leerDeLaWeb (const juce::String& direccion, Corte& corte, int limite)
    {
        auto apertura = abrir (juce::URL (direccion), &corte);
        return apertura.flujo != nullptr && apertura.estado == 200 ? leerBytes (*apertura.flujo, limite) : juce::MemoryBlock();
    }

    bool imagenPermitida (const juce::String& origen, const juce::String& imagen)
    {
        return ! origen.startsWith ("http") || imagen.startsWith ("https://") || imagen.startsWith ("http://");
    }

    juce::Result firmaNoValida (const juce::String& origen)
    {
        return juce::Result::fail (juce::String::fromUTF8 ("Firma no válida: ") + origen);
    }

    // The bytes of a catalog that are signed by clave; none when none arrived.
    juce::Result leerFirmado (const juce::String& origen, const juce::String& clave, Corte& corte, juce::MemoryBlock& bytes)
    {
        const auto datos = leerDeLaWeb (origen, corte, tamanoMaximoCatalogo);

        if (datos.isEmpty() || corte.cortado())
            return juce::Result::ok();

        const auto firma = leerDeLaWeb (origen + ".firma", corte, tamanoMaximoFirma);

        if (corte.cortado())
            return juce::Result::ok();

        if (! firma::valida (datos, textoDe (firma), clave))
            return firmaNoValida (origen);

        bytes = datos;
        return juce::Result::ok();
    }

    // A signed catalog is believed only while it is as new as any seen before, not past its date,
    // and not from a day this computer has not reached: accepted, its time would become the one that
    // no later catalog may undercut, and every honest one after it would be refused as old.
    juce::Result comprobarFechas (const Catalogo& catalogo, const juce::String& origen, const juce::String& ultimoPublicado)
    {
        const auto publicado = leerFechaUtc (catalogo.publicado);
        const auto caduca = leerFechaUtc (catalogo.caduca);
        const auto ahora = segundosAhora();

        if (! publicado || ! caduca)
            return firmaNoValida (origen);

        if (*publicado > ahora + margenFechaFutura)
            return juce::Result::fail (juce::String::fromUTF8 ("Catálogo con fecha futura: ") + catalogo.publicado
                                       + " (revisa la fecha de este equipo)");

        if (const auto anterior = leerFechaUtc (ultimoPublicado); anterior && *publicado < *anterior)
            return juce::Result::fail (juce::String::fromUTF8 ("Catálogo antiguo: ") + catalogo.publicado
                                       + juce::String::fromUTF8 (" (ya se aceptó uno del ") + ultimoPublicado + ")");

        if (*caduca < ahora)
            return juce::Result::fail (juce::String::fromUTF8 ("Catálogo caducado el ") + catalogo.caduca
                                       + juce::String::fromUTF8 (": el fabricante no lo ha renovado, o la fecha de este equipo no es correcta"));

        return juce::Result::ok();
    }
}

juce::File archivoDeCatalogo (const juce::String& origen)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (origen);
}

juce::MemoryBlock leerArchivoCatalogo (const juce::File& archivo, bool seguirEnlace)
{
    // Opened without waiting and looked at once open, so nothing else can take its place in between.
    const auto banderas = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (seguirEnlace ? 0 : O_NOFOLLOW);
    Descriptor entrada (::open (archivo.getFullPathName().toRawUTF8(), banderas));
    struct stat st {};

    if (! entrada.valido() || ::fstat (entrada.fd, &st) != 0 || ! S_ISREG (st.st_mode))
        return {};

    juce::MemoryBlock texto;
    std::vector<char> bloque ((size_t) 1 << 16);

    for (;;)
    {
        const auto leidos = ::read (entrada.fd, bloque.data(), bloque.size());

        if (leidos < 0 && errno == EINTR)
            continue;

        if (leidos < 0 || texto.getSize() + (size_t) leidos > (size_t) tamanoMaximoCatalogo)
            return {};

        if (leidos == 0)
            return texto;

        texto.append (bloque.data(), (size_t) leidos);
    }
}

juce::MemoryBlock leerBytesCatalogo (const juce::String& origen, Corte* corte)
{
    if (! origen.startsWith ("http"))
        return leerArchivoCatalogo (archivoDeCatalogo (origen), true);

    auto apertura = abrir (juce::URL (origen), corte);
    return apertura.flujo != nullptr ? leerBytes (*apertura.flujo, tamanoMaximoCatalogo) : juce::MemoryBlock();
}

juce::Result comprobarCatalogo (const juce::String& origen, Catalogo& catalogo, Corte& corte, const Confianza& confianza,
                                juce::MemoryBlock* bytesAceptados)
{
    const auto firmado = origen.startsWith ("http") && confianza.clave.isNotEmpty();
    juce::MemoryBlock bytes;

    if (! firmado)
        bytes = leerBytesCatalogo (origen, &corte);
    else if (auto r = leerFirmado (origen, confianza.clave, corte, bytes); r.failed())
        return r;

    juce::var json;
    const auto analisis = analizarCatalogo (bytes, origen, json);

    // What a cut left of the text is not the maker's to answer for.
    if (corte.cortado())
        return cancelado();

    if (analisis.failed())
        return analisis;

    if (! json.isObject())
        return catalogoIlegible (origen);

    auto nuevo = leerCatalogo (json, "Linux");
    nuevo.firmado = firmado;

    if (firmado)
        if (auto r = comprobarFechas (nuevo, origen, confianza.ultimoPublicado); r.failed())
            return r;

    for (auto& p : nuevo.plugins)
        p.instalada = versionInstalada (p.bundle);

    catalogo = nuevo;

    if (bytesAceptados != nullptr)
        *bytesAceptados = std::move (bytes);

    return juce::Result::ok();
}

juce::StringArray imagenesQueFaltan (const Catalogo& catalogo, const juce::String& origen)
{
    juce::StringArray faltan;
    std::set<juce::String> vistas;

    for (const auto& p : catalogo.plugins)
        if (p.imagen.isNotEmpty() && imagenPermitida (origen, p.imagen) && vistas.insert (p.imagen).second)
            if (const auto f = imagenEnLaCache (p.imagen); f != juce::File() && ! f.existsAsFile())
                faltan.add (p.imagen);

    return faltan;
}

juce::Result catalogoIlegible (const juce::String& origen)
{
    return juce::Result::fail (juce::String::fromUTF8 ("Catálogo ilegible: ") + origen);
}

} // namespace gestor
