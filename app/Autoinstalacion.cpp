#include "Autoinstalacion.h"
#include "EntradaEscritorio.h"
#include <Disco.h>
#include <Lanzamiento.h>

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

    // The entry's lines end in CR LF, as the program has always written them.
    juce::MemoryBlock conFinesDeLineaCRLF (const juce::String& texto)
    {
        const auto crlf = texto.replace ("\n", "\r\n");
        return { crlf.toRawUTF8(), crlf.getNumBytesAsUTF8() };
    }
}

juce::File ejecutableDeUsuario (const juce::File& hogar)
{
    return hogar.getChildFile (".local/share/Quorvel/Quorvel");
}

bool colocarEnCarpetaDeUsuario (const juce::File& ejecutable, const juce::File& hogar, const juce::File& escritorio)
{
    const auto destino = ejecutableDeUsuario (hogar);

    if (destino == ejecutable || mismoArchivo (destino, ejecutable))
        return false;

    destino.getParentDirectory().createDirectory();

    if (gestor::reemplazarConCopia (destino, ejecutable, 0755).failed())
        return false;

    // The entries are a convenience: a failure to write one is left unsaid, and never leaves a
    // half-written entry in place of a good one.
    const auto texto = conFinesDeLineaCRLF (textoEntradaEscritorio (destino));
    const auto menu = hogar.getChildFile (".local/share/applications");
    menu.createDirectory();
    gestor::reemplazarArchivo (menu.getChildFile ("quorvel.desktop"), texto, 0644);

    if (escritorio.isDirectory())
        gestor::reemplazarArchivo (escritorio.getChildFile ("quorvel.desktop"), texto, 0755);

    return gestor::lanzarSuelto (destino).wasOk();
}
