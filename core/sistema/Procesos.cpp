/*
 * Tells which running processes still have files of a bundle mapped. bibliotecasDe notes the
 * device and inode of the bundle's files, and procesosQueCargan later looks for those pairs in
 * each process's maps, read line by line through leerLineaDeMapas.
 */
#include "Procesos.h"

#include <algorithm>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace gestor
{

std::vector<ArchivoMapeado> bibliotecasDe (const juce::File& bundle)
{
    std::vector<ArchivoMapeado> archivos;

    for (const auto& e : juce::RangedDirectoryIterator (bundle.getChildFile ("Contents"), true, "*", juce::File::findFiles,
                                                        juce::File::FollowSymlinks::no))
    {
        struct stat st {};

        // lstat does not follow links, so a symbolic link is not a regular file here and is left
        // out.
        if (::lstat (e.getFile().getFullPathName().toRawUTF8(), &st) == 0 && S_ISREG (st.st_mode))
            archivos.push_back ({ ::major (st.st_dev), ::minor (st.st_dev), (juce::uint64) st.st_ino });
    }

    return archivos;
}

bool leerLineaDeMapas (const juce::String& linea, ArchivoMapeado& archivo)
{
    juce::StringArray partes;
    partes.addTokens (linea, " ", "");
    partes.removeEmptyStrings();

    // The fields are range, permissions, offset, device and inode; the path after them may be
    // missing, or be split by its own spaces, and is not used.
    if (partes.size() < 5)
        return false;

    const auto& dispositivo = partes[3];
    // The device is in hexadecimal and the inode in decimal: "08:10 1234" gives 8, 16 and 1234.
    archivo.mayor = (unsigned int) dispositivo.upToFirstOccurrenceOf (":", false, false).getHexValue32();
    archivo.menor = (unsigned int) dispositivo.fromFirstOccurrenceOf (":", false, false).getHexValue32();
    archivo.nodo = (juce::uint64) partes[4].getLargeIntValue();
    // An anonymous mapping has inode 0. archivo has been written by then, so it counts only when
    // the answer is true.
    return archivo.nodo != 0 && dispositivo.containsChar (':');
}

juce::StringArray procesosQueCargan (const std::vector<ArchivoMapeado>& archivos)
{
    juce::StringArray nombres;

    if (archivos.empty())
        return nombres;

    const auto yo = juce::String ((int) ::getpid());

    for (const auto& e : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto carpeta = e.getFile();
        const auto pid = carpeta.getFileName();
        struct stat st {};

        // A process that ended since the listing fails stat and is passed over.
        if (! pid.containsOnly ("0123456789") || pid == yo || ::stat (carpeta.getFullPathName().toRawUTF8(), &st) != 0 || st.st_uid != ::geteuid())
            continue;

        juce::StringArray lineas;
        lineas.addLines (carpeta.getChildFile ("maps").loadFileAsString());

        const auto carga = std::any_of (lineas.begin(), lineas.end(), [&] (const juce::String& l)
        {
            ArchivoMapeado a;
            return leerLineaDeMapas (l, a) && std::find (archivos.begin(), archivos.end(), a) != archivos.end();
        });

        if (carga)
            nombres.addIfNotAlreadyThere (carpeta.getChildFile ("comm").loadFileAsString().trim());
    }

    return nombres;
}

} // namespace gestor
