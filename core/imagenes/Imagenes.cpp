#include "Imagenes.h"
#include <base/Resultado.h>
#include <disco/Disco.h>
#include <disco/Lugares.h>
#include <red/Descarga.h>

#include <set>

namespace gestor
{

namespace
{
    bool imagenPermitida (const Origen& origen, const juce::String& imagen)
    {
        return ! origen.esWeb() || imagen.startsWith ("https://") || imagen.startsWith ("http://");
    }

    // An empty file is no picture: a transfer the disk lost, which is fetched again.
    bool guardada (const juce::File& f)
    {
        return f.existsAsFile() && f.getSize() > 0;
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

    if (f.getParentDirectory() != carpetaImagenes() || f.getFileName() == "." || f.getFileName() == "..")
        return {};

    return f;
}

Resultado traerImagen (const juce::String& direccion, Corte& corte)
{
    const auto f = imagenEnLaCache (direccion);

    if (f == juce::File())
        return Resultado::fallo ("Sin nombre de imagen: " + direccion);

    if (guardada (f))
        return Resultado::ok();

    f.getParentDirectory().createDirectory();
    const auto parte = hermanoNuevo (f);

    if (auto r = descargar ({ juce::URL (direccion), parte, tamanoMaximoImagen }, corte); r.failed())
    {
        borrarArbol (parte);
        return r;
    }

    return ponerHermanoNuevo (f);
}

juce::StringArray imagenesQueFaltan (const Catalogo& catalogo, const Origen& origen)
{
    juce::StringArray faltan;
    std::set<juce::String> vistas;

    for (const auto& p : catalogo.plugins)
        if (p.imagen.isNotEmpty() && imagenPermitida (origen, p.imagen) && vistas.insert (p.imagen).second)
            if (const auto f = imagenEnLaCache (p.imagen); f != juce::File() && ! guardada (f))
                faltan.add (p.imagen);

    return faltan;
}

} // namespace gestor
