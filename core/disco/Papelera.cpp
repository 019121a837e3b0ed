/*
 * Moves an entry into the Trash in two steps whose order matters: an info file claims a free name
 * and reaches the disk, then a rename puts the entry under that name in files. echar first goes
 * through alcanzaA, which makes the folders and compares disks, and then tries one numbered name
 * after another until both steps succeed on the same one. When the rename fails, the info file
 * just written is removed again.
 */
#include "Papelera.h"
#include <disco/Disco.h>
#include <disco/Nombres.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace gestor
{

namespace
{
    // The Trash's folders are the user's alone; the data folder above them may be missing too.
    Carpeta abrirOCrear (const juce::File& carpeta)
    {
        // The folder that holds the Trash comes first, since mkdir makes a single level.
        carpeta.getParentDirectory().getParentDirectory().createDirectory();

        // Parent before child. The results of mkdir go unread because a folder already there is no
        // failure; callers learn from abierta() whether it can be used.
        for (auto c : { carpeta.getParentDirectory(), carpeta })
            ::mkdir (c.getFullPathName().toRawUTF8(), 0700);

        return Carpeta (carpeta, Carpeta::SiEsEnlace::seguir);
    }

    juce::String codificado (const juce::String& ruta)
    {
        juce::String hecho;

        for (const auto* c = ruta.toRawUTF8(); *c != 0; ++c)
        {
            // Unsigned, so that bytes from 0x80 up give two hex digits: "ó" is C3 B3 in UTF-8 and
            // becomes "%C3%B3", a space "%20".
            const auto b = (unsigned char) *c;

            if (juce::CharacterFunctions::isLetterOrDigit ((char) b) && b < 0x80)
                hecho << (char) b;
            else if (juce::String ("/-._~").containsChar ((juce::juce_wchar) b))
                hecho << (char) b;
            else
                hecho << "%" << juce::String::toHexString ((int) b).paddedLeft ('0', 2).toUpperCase();
        }

        return hecho;
    }
}

Papelera::Papelera (const juce::File& papelera) : raiz (papelera)
{
}

Resultado Papelera::alcanzaA (const Carpeta& carpeta, const juce::File& enCarpeta) const
{
    const auto archivos = abrirOCrear (raiz.getChildFile ("files"));
    const auto info = abrirOCrear (raiz.getChildFile ("info"));
    struct stat deLaPapelera {}, deLaCarpeta {};

    if (! archivos.abierta() || ! info.abierta() || ! archivos.estadoPropio (deLaPapelera) || ! carpeta.estadoPropio (deLaCarpeta))
        return Resultado::fallo ("No se puede escribir en la Papelera " + raiz.getFullPathName());

    if (deLaPapelera.st_dev != deLaCarpeta.st_dev)
        return Resultado::fallo (Resultado::Tipo::papeleraEnOtroDisco,
                                 juce::String::fromUTF8 ("La Papelera está en otro disco que ") + enCarpeta.getFullPathName());

    return Resultado::ok();
}

Resultado Papelera::echar (const Carpeta& carpeta, const juce::File& entrada) const
{
    if (auto r = alcanzaA (carpeta, entrada.getParentDirectory()); r.failed())
        return r;

    // Opened only after alcanzaA, which has made them if they were missing.
    const Carpeta archivos (raiz.getChildFile ("files"), Carpeta::SiEsEnlace::seguir);
    const Carpeta info (raiz.getChildFile ("info"), Carpeta::SiEsEnlace::seguir);
    const auto noSePuede = Resultado::fallo ("No se puede llevar a la Papelera " + entrada.getFullPathName());
    const auto texto = textoInfo (entrada, juce::Time::getCurrentTime());

    for (int k = 1; k < 10000; ++k)
    {
        const auto nombre = nombreEnPapelera (entrada.getFileName(), k);
        const auto nombreInfo = nombre + ".trashinfo";

        // An entry may lie in files with no info file beside it, so a free info name alone does
        // not prove the name free.
        if (archivos.existe (nombre.toRawUTF8()))
            continue;

        auto salida = info.crearArchivo (nombreInfo.toRawUTF8(), 0600);

        if (! salida.valido())
        {
            if (errno == EEXIST)
                continue;

            return noSePuede;
        }

        const auto escrito = salida.escribir (texto.toRawUTF8(), texto.getNumBytesAsUTF8()) && salida.sincronizar() && salida.cerrar();

        if (escrito && info.sincronizar() && carpeta.moverA (entrada.getFileName().toRawUTF8(), archivos, nombre.toRawUTF8()))
        {
            // The entry has moved by now, so a failed sync no longer changes the answer.
            archivos.sincronizar();
            carpeta.sincronizar();
            return Resultado::ok();
        }

        // Read before borrarArchivo, whose own calls may change errno.
        const auto ocupado = errno == EEXIST;
        info.borrarArchivo (nombreInfo.toRawUTF8());

        // Another program took the name between the look and the move.
        if (! escrito || ! ocupado)
            return noSePuede;
    }

    return noSePuede;
}

juce::String Papelera::nombreEnPapelera (const juce::String& nombre, int k)
{
    if (k == 1)
        return nombre;

    // With k = 2, "Raz.vst3" becomes "Raz.2.vst3". A dot in first place starts no extension:
    // ".raz" becomes ".raz.2".
    const auto punto = nombre.lastIndexOfChar ('.');
    const auto raizNombre = punto > 0 ? nombre.substring (0, punto) : nombre;
    const auto extension = punto > 0 ? nombre.substring (punto) : juce::String();
    return raizNombre + "." + juce::String (k) + extension;
}

juce::String Papelera::textoInfo (const juce::File& entrada, const juce::Time& cuando)
{
    // Encoding also keeps the file's lines whole: a line break in a folder's name becomes "%0A".
    return "[Trash Info]\nPath=" + codificado (entrada.getFullPathName()) + "\nDeletionDate=" + cuando.formatted ("%Y-%m-%dT%H:%M:%S") + "\n";
}

} // namespace gestor
