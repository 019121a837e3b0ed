/*
 * Writes and reads numbered key sets as JSON, and accepts a set as the next one only when a backup
 * key of the set before it signed it. The set travels as text inside an outer document, so the
 * signatures cover exact bytes that a reader recovers without writing the set again. leerDocumento
 * unwraps that text and leerTexto validates it. The copy kept on disk is the bare text, without
 * wrapper or signatures, and goes through leerTexto as well.
 */
#include "ConjuntoClaves.h"
#include <base/Texto.h>
#include <catalogo/Json.h>
#include <confianza/Firma.h>
#include <disco/Disco.h>
#include <disco/Lugares.h>

namespace gestor
{

namespace
{
    constexpr int formatoConjunto = 1;

    juce::var lista (const juce::StringArray& claves)
    {
        juce::Array<juce::var> l;

        for (const auto& clave : claves)
            l.add (clave);

        return l;
    }

    // Decoding only proves that an entry is a key of the right length; what is kept is its base64
    // text, trimmed, because keys are compared as text elsewhere. A repeated key is stored once.
    // After false, claves may still hold the entries before the bad one.
    bool leerLista (const juce::var& l, juce::StringArray& claves)
    {
        claves.clear();

        if (! l.isArray())
            return false;

        for (const auto& clave : *l.getArray())
        {
            juce::MemoryBlock bytes;

            if (! clave.isString() || ! firma::deBase64 (clave.toString(), firma::bytesClavePublica, bytes))
                return false;

            claves.addIfNotAlreadyThere (clave.toString().trim());
        }

        return true;
    }

    juce::String textoDe (const ConjuntoClaves& conjunto)
    {
        auto objeto = std::make_unique<juce::DynamicObject>();
        objeto->setProperty ("numero", conjunto.numero);
        objeto->setProperty ("claves", lista (conjunto.todas));
        objeto->setProperty ("reserva", lista (conjunto.reserva));
        return juce::JSON::toString (juce::var (objeto.release()), juce::JSON::FormatOptions {}.withSpacing (juce::JSON::Spacing::none));
    }

    // The set a text holds: a number of 1 or more, one key at least, and its backup keys among them.
    bool leerTexto (const juce::String& texto, ConjuntoClaves& conjunto)
    {
        juce::var json;

        if (analizarJson (texto, json).failed() || json.getDynamicObject() == nullptr)
            return false;

        const auto& numero = json["numero"];

        // The range is checked in 64 bits before the narrowing to int, so 4294967297 is refused
        // instead of wrapping to 1. A number written as 2.0 is a double and is refused too.
        if ((! numero.isInt() && ! numero.isInt64()) || (juce::int64) numero < 1 || (juce::int64) numero > std::numeric_limits<int>::max()
            || ! leerLista (json["claves"], conjunto.todas) || ! leerLista (json["reserva"], conjunto.reserva) || conjunto.todas.isEmpty()
            || conjunto.reserva.isEmpty())
            return false;

        conjunto.numero = (int) numero;
        return std::all_of (conjunto.reserva.begin(), conjunto.reserva.end(), [&] (const auto& k) { return conjunto.todas.contains (k); });
    }

    // The set a document holds, with the signatures of its text, none of them checked.
    bool leerDocumento (const juce::MemoryBlock& documento, ConjuntoClaves& conjunto, juce::MemoryBlock& firmado, std::vector<FirmaDeClave>& firmas)
    {
        // Empty or oversized input becomes an empty text, which analizarJson passes as a void
        // value; the object test below then refuses it.
        const auto texto = documento.isEmpty() || documento.getSize() > (size_t) tamanoMaximoConjunto ? juce::String()
                                                                                              : textoSano (documento.getData(), documento.getSize());
        juce::var json;

        if (analizarJson (texto, json).failed() || json.getDynamicObject() == nullptr || json["formato"] != juce::var (formatoConjunto)
            || ! json["conjunto"].isString() || ! leerFirmas (json["firmas"], firmas))
            return false;

        const auto suyo = json["conjunto"].toString();
        // These are the bytes of the string once the parser has undone its escapes, the same ones
        // escribirConjunto signed.
        firmado = juce::MemoryBlock (suyo.toRawUTF8(), suyo.getNumBytesAsUTF8());
        return leerTexto (suyo, conjunto);
    }
}

ConjuntoClaves conjuntoDeLaCompilacion (int numero, const juce::StringArray& todas, const juce::StringArray& reserva)
{
    // With keys A and B and no backup keys, both A and B may sign the next set.
    return { numero, todas, reserva.isEmpty() ? todas : reserva };
}

juce::String nombreConjunto (int numero)
{
    return "claves-" + juce::String (numero) + ".json";
}

juce::MemoryBlock escribirConjunto (const ConjuntoClaves& conjunto, const std::vector<juce::MemoryBlock>& secretas)
{
    // The set is serialized once, because the signatures hold only for the very text that goes
    // into "conjunto".
    const auto texto = textoDe (conjunto);
    const juce::MemoryBlock bytes (texto.toRawUTF8(), texto.getNumBytesAsUTF8());
    std::vector<FirmaDeClave> firmas;

    for (const auto& secreta : secretas)
        firmas.push_back ({ firma::publicaDe (secreta), firma::firmar (bytes, secreta) });

    auto documento = std::make_unique<juce::DynamicObject>();
    documento->setProperty ("formato", formatoConjunto);
    documento->setProperty ("conjunto", texto);
    documento->setProperty ("firmas", escribirFirmas (firmas));
    const auto salida = juce::JSON::toString (juce::var (documento.release()), juce::JSON::FormatOptions {}.withSpacing (juce::JSON::Spacing::none)) + "\n";
    return { salida.toRawUTF8(), salida.getNumBytesAsUTF8() };
}

Resultado leerConjuntoSiguiente (const juce::MemoryBlock& documento, const ConjuntoClaves& anterior, const juce::String& donde,
                                 ConjuntoClaves& siguiente)
{
    ConjuntoClaves leido;
    juce::MemoryBlock bytes;
    std::vector<FirmaDeClave> firmas;

    // The signature is checked against the backup keys of anterior, not those the new set brings,
    // or a set could vouch for itself. From set 3 only number 4 passes, so a gap or a repeat
    // fails. siguiente is written only on success.
    if (! leerDocumento (documento, leido, bytes, firmas) || ! firmadoPorReserva (bytes, {}, firmas, anterior) || leido.numero != anterior.numero + 1)
        return Resultado::fallo (juce::String::fromUTF8 ("Conjunto de claves no válido: ") + donde);

    siguiente = leido;
    return Resultado::ok();
}

bool leerConjuntoSinComprobar (const juce::MemoryBlock& documento, ConjuntoClaves& conjunto)
{
    juce::MemoryBlock bytes;
    std::vector<FirmaDeClave> firmas;
    return leerDocumento (documento, conjunto, bytes, firmas);
}

bool firmadoPorReserva (const juce::MemoryBlock& bytes, const juce::String& firma, const std::vector<FirmaDeClave>& firmas,
                        const ConjuntoClaves& conjunto)
{
    return firma::validaPorAlguna (bytes, firma, conjunto.reserva)
        || std::any_of (firmas.begin(), firmas.end(), [&] (const FirmaDeClave& una)
           {
               // A correct signature by a key outside the backup list counts for nothing. The key
               // is trimmed to match the form in which leerLista stores keys.
               return conjunto.reserva.contains (una.clave.trim()) && firma::valida (bytes, una.firma, una.clave);
           });
}

ConjuntoClaves conjuntoGuardado (const ConjuntoClaves& delPrograma)
{
    const auto bytes = leerEntero (archivoConjuntoClaves(), (size_t) tamanoMaximoConjunto, Carpeta::SiEsEnlace::rechazar);
    ConjuntoClaves guardado;

    // On equal numbers the program's set wins: with the program at 4, a stored 4 gives delPrograma
    // and a stored 5 gives the stored set. A file that yields no bytes or no valid set ends here
    // as well.
    if (bytes.isEmpty() || ! leerTexto (textoSano (bytes.getData(), bytes.getSize()), guardado) || guardado.numero <= delPrograma.numero)
        return delPrograma;

    return guardado;
}

Resultado guardarConjunto (const ConjuntoClaves& conjunto)
{
    const auto texto = textoDe (conjunto) + "\n";
    const auto archivo = archivoConjuntoClaves();

    // An existing folder counts as success, so this fails only when the folder cannot be made.
    if (const auto r = archivo.getParentDirectory().createDirectory(); r.failed())
        return Resultado::fallo (r.getErrorMessage());

    return reemplazarArchivo (archivo, { texto.toRawUTF8(), texto.getNumBytesAsUTF8() }, 0644);
}

} // namespace gestor
