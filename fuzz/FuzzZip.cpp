// Archive bytes of any kind, unpacked as the installation does: nothing may appear outside the
// extraction folder, and no link anywhere.

#include <disco/Disco.h>
#include <zip/Extraccion.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Only a free name in the temporary folder, chosen once at start; each input makes the folder
    // and removes it again.
    const juce::File base = juce::File::createTempFile ("fuzz-zip");

    // Uses lstat, which describes a link itself and not its target. An entry that cannot be
    // examined counts as a failure too.
    bool sinEnlaces (const juce::File& carpeta)
    {
        for (const auto& e : juce::RangedDirectoryIterator (carpeta, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
        {
            struct stat st {};

            if (::lstat (e.getFile().getFullPathName().toRawUTF8(), &st) != 0 || S_ISLNK (st.st_mode))
                return false;
        }

        return true;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* datos, size_t tamano)
{
    // extraerZip needs a parent that exists and a target that does not, so base is made afresh and
    // "x" is only named.
    gestor::borrarArbol (base);
    base.createDirectory();
    const auto archivo = base.getChildFile ("a.zip");
    const auto carpeta = base.getChildFile ("x");
    archivo.replaceWithData (datos, tamano);

    const gestor::Corte nunca;
    // The result is ignored, since refusing the archive is a valid outcome; only what lies on disk
    // is judged.
    gestor::extraerZip (archivo, carpeta, nunca);

    juce::StringArray arriba;

    for (const auto& f : base.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        arriba.add (f.getFileName());

    // An entry "../b" that escaped from "x" would remain in this list as "b".
    arriba.removeString ("a.zip");
    arriba.removeString ("x");

    if (! arriba.isEmpty() || (carpeta.exists() && ! sinEnlaces (carpeta)))
        __builtin_trap();

    gestor::borrarArbol (base);
    return 0;
}
