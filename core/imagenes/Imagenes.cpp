#include "Imagenes.h"
#include <base/Fecha.h>
#include <base/Resultado.h>
#include <base/Texto.h>
#include <catalogo/Json.h>
#include <disco/Disco.h>
#include <disco/Lugares.h>
#include <disco/Nombres.h>
#include <red/Descarga.h>
#include <red/ValidadoresGuardados.h>

#include <set>

namespace gestor
{

namespace
{
    // What is noted of a picture's last ask: a small JSON object.
    constexpr size_t tamanoMaximoRevision = 4096;
    constexpr const char* claveComprobada = "comprobada";

    bool imagenPermitida (const Origen& origen, const juce::String& imagen)
    {
        return ! origen.esWeb() || imagen.startsWith ("https://") || imagen.startsWith ("http://");
    }

    // An empty file is no picture: a transfer the disk lost, which is fetched again.
    bool guardada (const juce::File& f)
    {
        return f.existsAsFile() && f.getSize() > 0;
    }

    // When a cached picture was last asked of its server, and what the server said identifies it.
    struct Revision
    {
        Validadores validadores;
        std::optional<juce::int64> comprobada;
    };

    juce::File archivoRevision (const juce::File& imagen)
    {
        return hijo (carpetaValidadoresDeImagenes(), imagen.getFileName());
    }

    Revision revisionDe (const juce::File& imagen)
    {
        const auto bytes = leerEntero (archivoRevision (imagen), tamanoMaximoRevision, Carpeta::SiEsEnlace::rechazar);
        juce::var json;

        if (bytes.isEmpty() || analizarJson (textoSano (bytes.getData(), bytes.getSize()), json).failed())
            return {};

        return { validadoresDeJson (json), leerFechaUtc (json[claveComprobada].toString()) };
    }

    // Noted after the picture itself is in place: a note of a picture the disk never got would
    // have the server answer 304 for it for ever.
    Resultado anotarRevision (const juce::File& imagen, const Validadores& validadores)
    {
        auto json = validadoresEnJson (validadores);
        json.getDynamicObject()->setProperty (claveComprobada, escribirFechaUtc (segundosAhora()));
        const auto texto = juce::JSON::toString (json, juce::JSON::FormatOptions {}.withSpacing (juce::JSON::Spacing::none));

        // Pictures arrive side by side: whichever makes the folder, the write says whether it is there.
        carpetaValidadoresDeImagenes().createDirectory();
        return reemplazarArchivo (archivoRevision (imagen), { texto.toRawUTF8(), texto.getNumBytesAsUTF8() }, 0644);
    }

    bool revisadaHacePoco (const juce::File& imagen, juce::int64 ahora)
    {
        const auto comprobada = revisionDe (imagen).comprobada;
        return comprobada && *comprobada <= ahora && ahora - *comprobada < segundosEntreRevisiones;
    }
}

juce::File imagenGuardada (const juce::String& direccion)
{
    const auto nombre = juce::File::createLegalFileName (direccion.fromFirstOccurrenceOf ("://", false, false)
                                                             .replaceCharacter ('/', '_'));

    // Joined by hand here and for the partial file: getChildFile would take a name starting with "~"
    // as a path of its own.
    return juce::File (carpetaImagenes().getFullPathName() + juce::File::getSeparatorString() + nombre);
}

juce::File imagenEnLaCache (const juce::String& direccion)
{
    const auto f = imagenGuardada (direccion);

    if (f.getParentDirectory() != carpetaImagenes() || f.getFileName() == "." || f.getFileName() == ".."
        || f == carpetaFotosDeTarjetas() || f == carpetaValidadoresDeImagenes())
        return {};

    return f;
}

Resultado traerImagen (const juce::String& direccion, Corte& corte)
{
    const auto f = imagenEnLaCache (direccion);

    if (f == juce::File())
        return Resultado::fallo ("Sin nombre de imagen: " + direccion);

    // Only a picture that is there may be asked for on the condition that it changed.
    const auto habia = guardada (f);

    f.getParentDirectory().createDirectory();
    const auto parte = hermanoNuevo (f);

    Descarga descarga { juce::URL (direccion), parte, tamanoMaximoImagen };
    descarga.siCambio = habia ? revisionDe (f).validadores : Validadores();
    Descargada hecha;

    if (auto r = descargar (descarga, corte, &hecha); r.failed())
    {
        borrarArbol (parte);
        return r;
    }

    // A server that gives no validators sends the same picture again in full, which leaves the
    // cached file as it was, and with it the card's copy made of it (ui/fotos), which a new file's
    // time would make stale.
    if (hecha.sinCambios || (habia && parte.hasIdenticalContentTo (f)))
        borrarArbol (parte);
    else if (auto r = ponerHermanoNuevo (f); r.failed())
        return r;

    // Those of a 304 confirm the ones asked with.
    return anotarRevision (f, hecha.sinCambios ? descarga.siCambio : hecha.validadores);
}

juce::StringArray imagenesPorTraer (const Catalogo& catalogo, const Origen& origen, bool catalogoNuevo, juce::int64 ahora)
{
    juce::StringArray porTraer;
    std::set<juce::String> vistas;

    for (const auto& p : catalogo.plugins)
        if (p.imagen.isNotEmpty() && imagenPermitida (origen, p.imagen) && vistas.insert (p.imagen).second)
            if (const auto f = imagenEnLaCache (p.imagen); f != juce::File())
                if (! guardada (f) || catalogoNuevo || ! revisadaHacePoco (f, ahora))
                    porTraer.add (p.imagen);

    return porTraer;
}

} // namespace gestor
