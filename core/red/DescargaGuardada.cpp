/*
 * Keeps a partly fetched body on disk beside a small JSON record, so that a later try can go on
 * from it. Both names come from one digest of the address, which pairs them without an index. The
 * constructor drops whatever does not match the wanted address, sum and size. After that anotar
 * replaces the record when a body begins, reanudable measures the bytes on disk, and descartar
 * clears both. Pruning works from the folder's names alone: it removes strays first, then the
 * oldest pairs until the rest fit the limit.
 */
#include "DescargaGuardada.h"
#include <confianza/Suma.h>
#include <disco/Carpeta.h>
#include <disco/Disco.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace gestor
{

namespace
{
    const juce::String sufijoContenido = ".parte";
    const juce::String sufijoRegistro = ".json";

    // A record is a few lines; anything longer is none of the program's.
    constexpr size_t tamanoMaximoRegistro = 64 * 1024;

    // One name per address, whatever the address holds: the digest of it.
    juce::String claveDe (const juce::URL& direccion)
    {
        // The query parameters are part of the text, so two addresses that differ only in them get
        // separate files.
        const auto texto = direccion.toString (true);
        Suma suma;
        suma.anadir (texto.toRawUTF8(), texto.getNumBytesAsUTF8());
        return suma.hex();
    }

    juce::File registroDe (const juce::File& carpeta, const juce::URL& direccion)
    {
        return carpeta.getChildFile (claveDe (direccion) + sufijoRegistro);
    }

    bool leerRegistro (const juce::File& archivo, DescargaGuardada::Registro& registro)
    {
        const auto bytes = leerEntero (archivo, tamanoMaximoRegistro, Carpeta::SiEsEnlace::rechazar);
        const auto json = juce::JSON::parse (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()));

        // JUCE parses a small whole number as int and a large one as int64, so both are accepted.
        // The other fields may be absent: they read as empty or false, which leaves the download
        // not resumable.
        if (! json.isObject() || ! json["direccion"].isString() || ! (json["bytes"].isInt64() || json["bytes"].isInt()))
            return false;

        registro.direccion = json["direccion"].toString();
        registro.sha256 = json["sha256"].toString();
        registro.bytes = (juce::int64) json["bytes"];
        registro.validadores = { json["etiqueta"].toString(), json["modificado"].toString() };
        registro.porPartes = (bool) json["partes"];
        return registro.direccion.isNotEmpty();
    }

    juce::MemoryBlock escribirRegistro (const DescargaGuardada::Registro& registro)
    {
        auto* objeto = new juce::DynamicObject();
        objeto->setProperty ("direccion", registro.direccion);
        objeto->setProperty ("sha256", registro.sha256);
        objeto->setProperty ("bytes", registro.bytes);
        objeto->setProperty ("etiqueta", registro.validadores.etiqueta);
        objeto->setProperty ("modificado", registro.validadores.modificado);
        objeto->setProperty ("partes", registro.porPartes);
        // The var takes ownership of the object made with new and frees it when the temporary
        // goes.
        const auto texto = juce::JSON::toString (juce::var (objeto), true) + "\n";
        return { texto.toRawUTF8(), texto.getNumBytesAsUTF8() };
    }

    // The hidden sibling that the disk layer writes a record in before renaming it into place.
    bool esRegistroAMedias (const juce::File& carpeta, const juce::String& nombre)
    {
        const auto registro = carpeta.getChildFile (nombre.substring (1).upToLastOccurrenceOf (".", false, false));
        // The name is rebuilt rather than matched by pattern: ".ab.json.x" gives "ab.json", and it
        // counts only if hermanoNuevo returns that very name for "ab.json". Other hidden files are
        // thus left alone.
        return nombre.startsWithChar ('.') && registro.getFileName().endsWith (sufijoRegistro) && hermanoNuevo (registro).getFileName() == nombre;
    }

    // What stands at nombre in carpeta when it is a file of this user's, not a link.
    bool archivoPropio (const Carpeta& carpeta, const juce::String& nombre, struct stat& st)
    {
        return carpeta.estado (nombre.toRawUTF8(), st) && S_ISREG (st.st_mode) && st.st_uid == ::geteuid();
    }
}

juce::File archivoGuardado (const juce::File& carpeta, const juce::URL& direccion)
{
    return carpeta.getChildFile (claveDe (direccion) + sufijoContenido);
}

// Unknown values are compared as they stand: bytes kept with size 0 do not match a call that now
// gives 500, and are discarded.
DescargaGuardada::DescargaGuardada (const juce::File& c, const juce::URL& direccion, const juce::String& sha256, juce::int64 bytes)
    : carpeta (c),
      contenido (archivoGuardado (c, direccion)),
      registro (registroDe (c, direccion))
{
    carpeta.createDirectory();
    const Registro esperado { direccion.toString (true), sha256, bytes, {}, false };
    Registro leido;

    if (leerRegistro (registro, leido) && leido.direccion == esperado.direccion && leido.sha256 == esperado.sha256 && leido.bytes == esperado.bytes)
        registrado = leido;
    else
        descartar();

    // After descartar these fields are still empty on a new object; anotar copies them into the
    // record it writes, so they must be set on both paths.
    registrado.direccion = esperado.direccion;
    registrado.sha256 = esperado.sha256;
    registrado.bytes = esperado.bytes;
}

juce::int64 DescargaGuardada::reanudable() const
{
    const Carpeta dentro (carpeta, Carpeta::SiEsEnlace::seguir);
    struct stat st {};

    // The size is read from disk at each call, not remembered, so descargarEntero can subtract the
    // starting offset from it to see how much a try brought.
    if (! registrado.porPartes || registrado.validadores.deSusBytes().isEmpty() || ! archivoPropio (dentro, contenido.getFileName(), st))
        return 0;

    return (juce::int64) st.st_size;
}

Resultado DescargaGuardada::anotar (const Respuesta& respuesta)
{
    if (respuesta.estado == 206)
        return Resultado::ok();

    // Until the new record is written, the bytes are no one's to go on from.
    registrado.validadores = {};
    registrado.porPartes = false;

    // The new state is built in a copy and adopted only once the record is on disk; if writing
    // fails, registrado stays without validators and reanudable gives 0.
    auto nuevo = registrado;
    nuevo.validadores = respuesta.validadores;
    nuevo.porPartes = respuesta.porPartes;

    if (auto r = reemplazarArchivo (registro, escribirRegistro (nuevo), 0600); r.failed())
        return r;

    registrado = nuevo;
    return Resultado::ok();
}

// The address, sum and size stay in memory, so the same object can begin the download again, as
// descargarEntero does after a refused archive.
void DescargaGuardada::descartar()
{
    // The record goes first: bytes left alone are pruned as no one's.
    const Carpeta dentro (carpeta, Carpeta::SiEsEnlace::seguir);
    dentro.borrarArchivo (registro.getFileName().toRawUTF8());
    dentro.borrarArchivo (contenido.getFileName().toRawUTF8());
    registrado.validadores = {};
    registrado.porPartes = false;
}

void podarDescargasGuardadas (const juce::File& carpeta, juce::int64 limite)
{
    const Carpeta dentro (carpeta, Carpeta::SiEsEnlace::seguir);

    if (! dentro.abierta())
        return;

    // One pair that survived the checks; escrita is the modification time of the bytes in
    // nanoseconds, so files written within the same second still sort in order.
    struct Guardada
    {
        juce::String clave;
        juce::int64 tamano;
        juce::int64 escrita;
    };

    std::vector<Guardada> guardadas;
    const auto quitar = [&dentro] (const juce::String& nombre) { dentro.borrarArchivo (nombre.toRawUTF8()); };

    for (const auto& n : dentro.nombres())
    {
        const auto nombre = juce::String::fromUTF8 (n.c_str());
        struct stat st {};

        if (esRegistroAMedias (carpeta, nombre))
        {
            quitar (nombre);
        }
        else if (nombre.endsWith (sufijoRegistro))
        {
            if (const auto clave = nombre.dropLastCharacters (sufijoRegistro.length()); ! dentro.existe ((clave + sufijoContenido).toRawUTF8()))
                quitar (nombre);
        }
        else if (nombre.endsWith (sufijoContenido))
        {
            const auto clave = nombre.dropLastCharacters (sufijoContenido.length());
            DescargaGuardada::Registro registro;

            // The record is read only to prove that it can be; what it says is not compared with
            // anything here.
            if (! archivoPropio (dentro, nombre, st) || ! leerRegistro (carpeta.getChildFile (clave + sufijoRegistro), registro))
                quitar (nombre);
            else
                guardadas.push_back ({ clave, (juce::int64) st.st_size, (juce::int64) st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec });
        }
    }

    std::sort (guardadas.begin(), guardadas.end(), [] (const Guardada& a, const Guardada& b) { return a.escrita < b.escrita; });
    auto total = (juce::int64) 0;

    for (const auto& g : guardadas)
        total += g.tamano;

    // With a limit of 2 GiB and files of 1, 0.5 and 1 GiB from oldest to newest, the total of 2.5
    // drops to 1.5 after the first and the loop stops. A total equal to the limit removes nothing.
    for (const auto& g : guardadas)
    {
        if (total <= limite)
            break;

        // The record goes before its bytes, as in descartar, so an interruption between the two
        // leaves bytes that the next pruning removes.
        quitar (g.clave + sufijoRegistro);
        quitar (g.clave + sufijoContenido);
        total -= g.tamano;
    }
}

} // namespace gestor
