#include "Autoinstalacion.h"
#include "EntradaEscritorio.h"
#include <disco/Disco.h>
#include <sistema/Lanzamiento.h>

#include <sys/stat.h>

namespace
{
    // The same file, whatever paths lead to it: a home folder reached through a link gives the copy
    // a path unlike its own, and a comparison of paths would start it again and again.
    bool mismoArchivo (const juce::File& a, const juce::File& b)
    {
        struct stat sa {}, sb {};
        return ::stat (a.getFullPathName().toRawUTF8(), &sa) == 0 && ::stat (b.getFullPathName().toRawUTF8(), &sb) == 0
            && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }
}

juce::File ejecutableDeUsuario (const juce::File& datos)
{
    return datos.getChildFile ("Quorvel/Quorvel");
}

juce::File iconoDeUsuario (const juce::File& datos)
{
    return datos.getChildFile ("icons/hicolor/256x256/apps").getChildFile (nombreIcono + juce::String (".png"));
}

bool colocarEnCarpetaDeUsuario (const juce::File& ejecutable, const juce::File& datos, const juce::File& escritorio,
                                const juce::MemoryBlock& icono)
{
    const auto destino = ejecutableDeUsuario (datos);

    if (destino == ejecutable || mismoArchivo (destino, ejecutable))
        return false;

    destino.getParentDirectory().createDirectory();

    if (gestor::reemplazarConCopia (destino, ejecutable, 0755).failed())
        return false;

    // The entries and the icon are a convenience: a failure to write one is left unsaid, and never leaves a
    // half-written entry in place of a good one. Their lines end in a line feed alone: a menu that
    // checks its entries may drop one whose lines end in a carriage return.
    const auto entrada = textoEntradaEscritorio (destino);
    const juce::MemoryBlock texto (entrada.toRawUTF8(), entrada.getNumBytesAsUTF8());
    if (! icono.isEmpty())
    {
        iconoDeUsuario (datos).getParentDirectory().createDirectory();
        gestor::reemplazarArchivo (iconoDeUsuario (datos), icono, 0644);
    }

    const auto menu = datos.getChildFile ("applications");
    menu.createDirectory();
    gestor::reemplazarArchivo (menu.getChildFile ("quorvel.desktop"), texto, 0644);

    if (escritorio.isDirectory())
        gestor::reemplazarArchivo (escritorio.getChildFile ("quorvel.desktop"), texto, 0755);

    return gestor::lanzarSuelto (destino).wasOk();
}
