/*
 * Turns a folder tree into text, so that two states of it can be compared as strings, and offers
 * small helpers on single files and paths. huella has recorrer collect one line per entry, with a
 * content hash from hashDe for regular files, and then sorts the lines. Links are described, not
 * followed.
 */
#include "Arbol.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    juce::String hashDe (const juce::String& ruta)
    {
        juce::MemoryBlock datos;
        juce::File (ruta).loadFileAsData (datos);
        juce::uint64 h = 1469598103934665603ull;

        // Xor then multiply, in the manner of FNV-1a, wrapping at 64 bits. It serves to notice
        // changes and is no cryptographic sum.
        for (size_t i = 0; i < datos.getSize(); ++i)
            h = (h ^ (juce::uint8) datos[i]) * 1099511628211ull;

        return juce::String::toHexString ((juce::int64) h);
    }

    void recorrer (const juce::String& carpeta, const juce::String& relativa, const juce::StringArray& fuera, juce::StringArray& lineas)
    {
        auto* d = ::opendir (carpeta.toRawUTF8());

        // A folder that cannot be opened adds nothing below it, though its caller still adds the
        // folder's own line.
        if (d == nullptr)
            return;

        while (auto* e = ::readdir (d))
        {
            const juce::String nombre (juce::CharPointer_UTF8 (e->d_name));

            if (nombre == "." || nombre == "..")
                continue;

            const auto ruta = carpeta + "/" + nombre;
            const auto rel = relativa.isEmpty() ? nombre : relativa + "/" + nombre;
            struct stat st {};

            // fuera is matched against the whole relative path, such as "a/b", and leaving out a
            // folder leaves out everything in it. lstat looks at a link itself, so a link to a
            // folder is never entered.
            if (fuera.contains (rel) || ::lstat (ruta.toRawUTF8(), &st) != 0)
                continue;

            auto linea = rel + " " + juce::String::formatted ("%o", (unsigned) (st.st_mode & 07777));

            if (S_ISLNK (st.st_mode))
            {
                // readlink adds no terminator: the zeroed buffer and the byte held back provide
                // it.
                char destino[4096] = {};
                ::readlink (ruta.toRawUTF8(), destino, sizeof (destino) - 1);
                linea << " -> " << destino;
            }
            else if (S_ISREG (st.st_mode))
            {
                linea << " " << hashDe (ruta);
                linea << " " << (juce::int64) st.st_size;
            }
            else if (S_ISDIR (st.st_mode))
            {
                linea << "/";
                recorrer (ruta, rel, fuera, lineas);
            }

            lineas.add (linea);
        }

        ::closedir (d);
    }
}

juce::String huella (const juce::File& raiz, const juce::StringArray& fuera)
{
    juce::StringArray lineas;
    recorrer (raiz.getFullPathName(), {}, fuera, lineas);
    // readdir promises no order, so without sorting two equal trees could give different text.
    lineas.sort (false);
    return lineas.joinIntoString ("\n");
}

// For a link this is the link's own mode; -1 means the entry could not be examined.
int modoDe (const juce::File& entrada)
{
    struct stat st {};
    return ::lstat (entrada.getFullPathName().toRawUTF8(), &st) == 0 ? (int) (st.st_mode & 07777) : -1;
}

juce::File rutaDeLargo (const juce::File& dentroDe, int largo)
{
    auto ruta = dentroDe;

    // With 202 bytes missing, a 200-letter name would use 201 and leave 1, so 100 is taken: 101
    // bytes remain, filled by a slash and 100 letters. largo should exceed the starting path by at
    // least 2; a path already that long comes back unchanged.
    for (auto falta = largo - (int) ruta.getFullPathName().getNumBytesAsUTF8(); falta > 0;
         falta = largo - (int) ruta.getFullPathName().getNumBytesAsUTF8())
    {
        // Each step adds a slash and a name; it never leaves a single byte, which no name fills.
        const auto nombre = falta <= 201 ? falta - 1 : (falta == 202 ? 100 : 200);
        ruta = ruta.getChildFile (juce::String::repeatedString ("h", juce::jmax (1, nombre)));
    }

    return ruta;
}

juce::MemoryBlock bytesDe (const juce::File& archivo)
{
    juce::MemoryBlock bytes;
    archivo.loadFileAsData (bytes);
    return bytes;
}
