#include "Comprobacion.h"
#include <base/Fecha.h>
#include <base/Resultado.h>
#include <base/Texto.h>
#include <catalogo/CatalogoFirmado.h>
#include <catalogo/Json.h>
#include <catalogo/Versiones.h>
#include <confianza/Firma.h>
#include <disco/Disco.h>

namespace gestor
{

namespace
{
    // A signature file holds one line of base64; anything far longer is no signature.
    constexpr int tamanoMaximoFirma = 4096;

    // The signed document holds the catalog as a JSON string, where an escape takes two bytes for
    // one: a quote, a backslash, the end of a line.
    constexpr int tamanoMaximoFirmado = 2 * tamanoMaximoCatalogo + tamanoMaximoFirma;

    // A web body kept in memory, refused (as demasiado) once it is longer than limite; or word that
    // the copy it was asked against has not changed.
    class EnMemoria : public Receptor
    {
    public:
        EnMemoria (int l, Resultado d) : limite (l), demasiado (d) {}

        Resultado empezar (const Respuesta& respuesta) override
        {
            sinCambios = respuesta.estado == 304;
            validadores = respuesta.validadores;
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
        bool sinCambios = false;
        Validadores validadores;

    private:
        const int limite;
        const Resultado demasiado;
    };

    // One body from the web as the check reads it: its bytes, or word that it is the copy kept.
    struct Cuerpo
    {
        juce::MemoryBlock bytes;
        bool sinCambios = false;
        Validadores validadores;
    };

    Resultado paginaDeLaRed()
    {
        return Resultado::fallo (Resultado::Tipo::portal, juce::String::fromUTF8 ("La red pide iniciar sesión (portal): abre el navegador"));
    }

    // Only the body of a 200 answer is read, or a 304 where one was allowed: the page of a missing
    // catalog is no catalog. 511 is how a portal that says what it is answers.
    Resultado traerCuerpo (const Pedido& pedido, int limite, const Resultado& demasiado, Corte& corte, Cuerpo& cuerpo)
    {
        EnMemoria receptor (limite, demasiado);

        if (const auto r = traer (pedido, receptor, corte); r.failed())
            return r.es (Resultado::Tipo::http) && r.estado() == 511 ? paginaDeLaRed() : r;

        cuerpo = { receptor.bytes.getMemoryBlock(), receptor.sinCambios, receptor.validadores };
        return Resultado::ok();
    }

    // The bytes a body stands for: its own, or those of the copy kept for an answer 304. Made anew,
    // as JUCE copies an empty block into another through a null pointer.
    juce::MemoryBlock bytesDe (const Cuerpo& cuerpo, const juce::MemoryBlock& guardados)
    {
        return cuerpo.sinCambios ? guardados : cuerpo.bytes;
    }

    // Those of a 304 confirm the ones asked with: a server may write them otherwise (a weak tag for
    // a body it compressed), and the copy kept stays as it is.
    Validadores validadoresDe (const Cuerpo& cuerpo, const Validadores& guardados)
    {
        return cuerpo.sinCambios ? guardados : cuerpo.validadores;
    }

    // A JSON document opens with a bracket, past white space and a byte-order mark. A network that
    // answers every address with a login page of its own gives something else where one was asked
    // for; nothing at all is no page.
    Resultado comprobarQueEsJson (const Cuerpo& cuerpo)
    {
        const auto* datos = static_cast<const char*> (cuerpo.bytes.getData());
        auto tamano = cuerpo.bytes.getSize();

        if (cuerpo.sinCambios || tamano == 0
            || (tamano >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (datos) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (datos))))
            return Resultado::ok();

        if (tamano >= 3 && juce::CharPointer_UTF8::isByteOrderMark (datos))
            datos += 3, tamano -= 3;

        return abreDocumentoJson (datos, tamano) ? Resultado::ok() : paginaDeLaRed();
    }

    // An empty block has no data at all, which the text check must not be handed.
    juce::String textoDe (const juce::MemoryBlock& bytes)
    {
        return bytes.isEmpty() ? juce::String() : textoSano (bytes.getData(), bytes.getSize());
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

    Resultado claveDesconocida()
    {
        return Resultado::fallo (Resultado::Tipo::claveDesconocida,
                                 juce::String::fromUTF8 ("Catálogo firmado con una clave que este gestor no conoce: descarga el gestor de nuevo desde la web del fabricante"));
    }

    // Reads a signed catalog's bytes and their signature from the web: from the signed document
    // first, else from the catalog and its signature file, which a maker's older tool wrote alone:
    // when the server answers the document with another status than 200 (404 where there is none,
    // 403 from a store that hides what it lacks, or its own fault), or it is of a later layout. What the copy kept came in is asked for
    // only if it changed, when that copy's bytes carry the key's signature, so that it may stand for
    // an answer that it has not.
    class LecturaFirmada
    {
    public:
        LecturaFirmada (const juce::String& o, ConjuntoClaves& k, const CopiaGuardada& g, Corte& c)
            : origen (o), conjunto (k), guardada (g), fiable (firma::validaPorAlguna (g.bytes, g.firma, k.todas)), corte (c) {}

        Resultado leer (CopiaGuardada& leida)
        {
            Cuerpo documento;

            if (auto r = traerCuerpo (pedido (nombreFirmado (origen), guardada.documento, false), tamanoMaximoFirmado,
                                      catalogoDemasiadoGrande (origen), corte, documento);
                r.failed())
                return r.es (Resultado::Tipo::http) ? deDosArchivos (leida) : r;

            if (documento.sinCambios)
            {
                leida = guardada;
                leida.documento = validadoresDe (documento, guardada.documento);
                return Resultado::ok();
            }

            if (auto r = comprobarQueEsJson (documento); r.failed())
                return r;

            leida = {};
            DocumentoFirmado leido;

            switch (leerFirmado (documento.bytes, leido))
            {
                case LecturaFirmado::formatoNuevo: return deDosArchivos (leida);
                case LecturaFirmado::noValido:     return firmaNoValida (origen);
                case LecturaFirmado::leido:        break;
            }

            if (auto r = avanzarConjunto (leido.conjunto); r.failed())
                return r;

            leida.bytes = leido.bytes;
            leida.firma = leido.firma;

            if (auto r = elegirFirma (leida, leido.firmas); r.failed())
                return r;

            leida.documento = documento.validadores;
            return Resultado::ok();
        }

    private:
        // Walks from the set held to the one announced, each set believed by the one before it.
        Resultado avanzarConjunto (int anunciado)
        {
            const auto carpeta = origen.upToLastOccurrenceOf ("/", true, false);

            while (conjunto.numero < anunciado)
            {
                const auto donde = carpeta + nombreConjunto (conjunto.numero + 1);
                const auto noValido = Resultado::fallo (juce::String::fromUTF8 ("Conjunto de claves no válido: ") + donde);
                Cuerpo cuerpo;

                if (auto r = traerCuerpo ({ juce::URL (donde) }, tamanoMaximoConjunto, noValido, corte, cuerpo); r.failed())
                    return r;

                if (auto r = comprobarQueEsJson (cuerpo); r.failed())
                    return r;

                if (auto r = leerConjuntoSiguiente (cuerpo.bytes, conjunto, donde, conjunto); r.failed())
                    return r;
            }

            return Resultado::ok();
        }

        // The document is believed when its "firma" or a signature of its list is by one of the keys,
        // and the one that is stays with the bytes, for the next check to believe them by. When none
        // is and the list names no key this manager knows, the maker signs with keys made after it.
        Resultado elegirFirma (CopiaGuardada& leida, const std::vector<FirmaDeClave>& firmas) const
        {
            if (firma::validaPorAlguna (leida.bytes, leida.firma, conjunto.todas))
                return Resultado::ok();

            const auto conocida = [this] (const FirmaDeClave& una) { return conjunto.todas.contains (una.clave.trim()); };

            for (const auto& una : firmas)
            {
                if (conocida (una) && firma::valida (leida.bytes, una.firma, una.clave))
                {
                    leida.firma = una.firma;
                    return Resultado::ok();
                }
            }

            return firmas.empty() || std::any_of (firmas.begin(), firmas.end(), conocida) ? firmaNoValida (origen) : claveDesconocida();
        }

        // A fresh request goes past the caches on the way, and asks for the body whatever is kept.
        Pedido pedido (const juce::String& direccion, const Validadores& guardados, bool fresco) const
        {
            Pedido p { juce::URL (direccion) };
            p.fresco = fresco;

            if (fiable && ! fresco)
                p.siCambio = guardados;

            return p;
        }

        // Caches on the way keep the two files apart: for a few minutes after a publication an edge
        // may give one of them from the publication before. Asked for again past the caches, two
        // files that still disagree are the maker's upload half done.
        Resultado deDosArchivos (CopiaGuardada& leida)
        {
            for (const auto fresco : { false, true })
            {
                Cuerpo catalogo, deLaFirma;

                if (auto r = traerCuerpo (pedido (origen, guardada.catalogo, fresco), tamanoMaximoCatalogo, catalogoDemasiadoGrande (origen),
                                          corte, catalogo);
                    r.failed())
                    return r;

                if (auto r = comprobarQueEsJson (catalogo); r.failed())
                    return r;

                leida = {};
                leida.bytes = bytesDe (catalogo, guardada.bytes);

                // Nothing to sign: the reader says what arrived.
                if (leida.bytes.isEmpty())
                    return Resultado::ok();

                if (auto r = traerCuerpo (pedido (origen + ".firma", guardada.deLaFirma, fresco), tamanoMaximoFirma, firmaNoValida (origen),
                                          corte, deLaFirma);
                    r.failed())
                    return r.es (Resultado::Tipo::http) && r.estado() == 404 ? Resultado::fallo ("Falta la firma: " + origen) : r;

                leida.firma = deLaFirma.sinCambios ? guardada.firma : textoDe (deLaFirma.bytes);

                // A signature is a line of base64: markup is a page put in its place.
                if (leida.firma.trimStart().startsWithChar ('<'))
                    return paginaDeLaRed();

                leida.catalogo = validadoresDe (catalogo, guardada.catalogo);
                leida.deLaFirma = validadoresDe (deLaFirma, guardada.deLaFirma);

                if (firma::validaPorAlguna (leida.bytes, leida.firma, conjunto.todas))
                    return Resultado::ok();

                // What is no signature at all is none of another publication either.
                juce::MemoryBlock suya;

                if (! firma::deBase64 (leida.firma, firma::bytesFirma, suya))
                    return firmaNoValida (origen);
            }

            return Resultado::fallo (Resultado::Tipo::publicando, juce::String::fromUTF8 ("El fabricante está publicando; prueba dentro de unos minutos"));
        }

        const juce::String& origen;
        ConjuntoClaves& conjunto;
        const CopiaGuardada& guardada;
        const bool fiable;
        Corte& corte;
    };

    // The bytes of the catalog of origen and what they came in: a local file as it is, a web
    // catalog without a key asked for only if it changed since the copy kept, and with a key as
    // LecturaFirmada reads it.
    Resultado leerCopia (const Origen& origen, ConjuntoClaves* conjunto, const CopiaGuardada& guardada, Corte& corte, CopiaGuardada& leida)
    {
        if (! origen.esWeb())
            return leerBytesCatalogo (origen, leida.bytes, corte);

        if (conjunto != nullptr)
            return LecturaFirmada (origen.texto(), *conjunto, guardada, corte).leer (leida);

        Pedido pedido { juce::URL (origen.texto()) };
        pedido.siCambio = guardada.catalogo;
        Cuerpo catalogo;

        if (auto r = traerCuerpo (pedido, tamanoMaximoCatalogo, catalogoDemasiadoGrande (origen.texto()), corte, catalogo); r.failed())
            return r;

        leida.bytes = bytesDe (catalogo, guardada.bytes);
        leida.catalogo = validadoresDe (catalogo, guardada.catalogo);
        return comprobarQueEsJson (catalogo);
    }

    // The catalog of a document's bytes, for "Linux".
    Resultado leerDocumento (const juce::MemoryBlock& bytes, const juce::String& origen, Corte& corte, Catalogo& catalogo)
    {
        juce::var json;
        const auto analisis = analizarCatalogo (bytes, origen, json);

        // What a cut left of the text is not the maker's to answer for.
        if (corte.cortado())
            return cancelado();

        if (analisis.failed())
            return analisis;

        if (! json.isObject())
            return catalogoIlegible (origen);

        catalogo = leerCatalogo (json, sistemaLinux);
        return Resultado::ok();
    }

    bool publicadoAntes (const Catalogo& catalogo, const juce::String& ultimoPublicado)
    {
        const auto publicado = leerFechaUtc (catalogo.publicado);
        const auto anterior = leerFechaUtc (ultimoPublicado);
        return publicado && anterior && *publicado < *anterior;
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
                                       + " (revisa la fecha de este equipo o avisa al fabricante: uno de los dos relojes va mal)");

        if (publicadoAntes (catalogo, ultimoPublicado))
            return Resultado::fallo (juce::String::fromUTF8 ("Catálogo antiguo: ") + catalogo.publicado
                                       + juce::String::fromUTF8 (" (ya se aceptó uno del ") + ultimoPublicado + ")");

        if (*caduca < ahora)
            return Resultado::fallo (juce::String::fromUTF8 ("Catálogo caducado el ") + catalogo.caduca
                                       + juce::String::fromUTF8 (": el fabricante no lo ha renovado, o la fecha de este equipo no es correcta"));

        return Resultado::ok();
    }

    // The kept copy, when it is of a publication that still passes every check: one that an edge of
    // the caches may be behind.
    bool guardadoVigente (const CopiaGuardada& guardada, const Origen& origen, const Confianza& confianza, Corte& corte, Catalogo& catalogo)
    {
        return firma::validaPorAlguna (guardada.bytes, guardada.firma, confianza.conjunto.todas)
            && leerDocumento (guardada.bytes, origen.texto(), corte, catalogo).wasOk()
            && comprobarFechas (catalogo, origen.texto(), confianza.ultimoPublicado).wasOk();
    }
}

juce::MemoryBlock leerArchivoCatalogo (const juce::File& archivo, bool seguirEnlace)
{
    return leerEntero (archivo, tamanoMaximoCatalogo, seguirEnlace ? Carpeta::SiEsEnlace::seguir : Carpeta::SiEsEnlace::rechazar);
}

Resultado leerBytesCatalogo (const Origen& origen, juce::MemoryBlock& bytes, Corte& corte)
{
    if (origen.esWeb())
    {
        Cuerpo cuerpo;
        const auto r = traerCuerpo ({ juce::URL (origen.texto()) }, tamanoMaximoCatalogo, catalogoDemasiadoGrande (origen.texto()), corte, cuerpo);
        bytes = std::move (cuerpo.bytes);
        return r;
    }

    bytes = leerArchivoCatalogo (origen.archivo(), true);
    return bytes.isEmpty() ? catalogoIlegible (origen.texto()) : Resultado::ok();
}

Resultado comprobarCatalogo (const Origen& origen, Catalogo& catalogo, Corte& corte, const Confianza& confianza, Aceptado* aceptado)
{
    const auto firmado = origen.esWeb() && ! confianza.conjunto.todas.isEmpty();
    const auto guardada = copiaGuardada (origen);
    auto vigente = confianza;
    CopiaGuardada leida;

    if (auto r = leerCopia (origen, firmado ? &vigente.conjunto : nullptr, guardada, corte, leida); r.failed())
        return corte.cortado() ? cancelado() : r;

    if (vigente.conjunto != confianza.conjunto)
        vigente.ultimoPublicado = {};

    Catalogo nuevo;

    if (auto r = leerDocumento (leida.bytes, origen.texto(), corte, nuevo); r.failed())
        return r;

    if (firmado)
    {
        if (Catalogo guardado; publicadoAntes (nuevo, vigente.ultimoPublicado) && guardadoVigente (guardada, origen, vigente, corte, guardado))
        {
            nuevo = guardado;
            leida = guardada;
        }

        if (auto r = comprobarFechas (nuevo, origen.texto(), vigente.ultimoPublicado); r.failed())
            return r;
    }

    nuevo.firmado = firmado;
    leerInstaladas (nuevo);

    catalogo = nuevo;

    if (aceptado != nullptr)
        *aceptado = { leida, leida.bytes != guardada.bytes, vigente.conjunto };

    return Resultado::ok();
}

} // namespace gestor
