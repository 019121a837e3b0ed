/*
 * Builds the paths of the folders and files the program uses from the home, application data and
 * temporary folders that JUCE reports. Nothing is created here, so a returned path may not exist
 * yet. Most functions only join names; carpetaAnteriores also compares file systems, and
 * carpetaTrabajoInstalacion follows a link, so their answers depend on the disk at the time of the
 * call.
 */
#include "Lugares.h"
#include <disco/CarpetasUsuario.h>
#include <cstdlib>

#include <sys/stat.h>

namespace gestor
{

namespace
{
    juce::File hogar()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    }

    // Common root of the pictures, catalogs, keys and install record: changing it moves them all,
    // and what was kept under the old path is no longer found.
    juce::File carpetaGestor()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Quorvel").getChildFile ("Gestor");
    }

    // The file system of a path, or of the nearest folder above it that exists.
    bool mismoDisco (juce::File a, const juce::File& b)
    {
        struct stat sa {}, sb {};

        // Only a is climbed, so a folder not made yet is judged by the parent it would be made in.
        // The root is its own parent, which ends the loop. b has to exist, or the answer is false.
        while (::stat (a.getFullPathName().toRawUTF8(), &sa) != 0 && a != a.getParentDirectory())
            a = a.getParentDirectory();

        return ::stat (b.getFullPathName().toRawUTF8(), &sb) == 0 && sa.st_dev == sb.st_dev;
    }

    juce::File temporal()
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory);
    }
}

juce::File carpetaVst3()
{
    return hogar().getChildFile (".vst3");
}

juce::Array<juce::File> carpetasVst3DelSistema()
{
   #if QUORVEL_ENTORNO_DE_PRUEBA
    // A variable that is set but empty still counts and gives no folders, rather than falling back
    // to the system's.
    if (const auto* otras = std::getenv ("QUORVEL_PRUEBA_VST3_SISTEMA"))
    {
        juce::Array<juce::File> carpetas;

        for (const auto& ruta : juce::StringArray::fromTokens (juce::String::fromUTF8 (otras), ":", {}))
            if (juce::File::isAbsolutePath (ruta))
                carpetas.add (juce::File (ruta));

        return carpetas;
    }
   #endif

    return { juce::File ("/usr/lib/vst3"), juce::File ("/usr/local/lib/vst3") };
}

juce::File carpetaAjustes()
{
    return hogar().getChildFile ("Quorvel");
}

juce::File archivoAjustes()
{
    return carpetaAjustes().getChildFile ("Gestor.settings");
}

juce::File archivoCerrojo()
{
    return carpetaAjustes().getChildFile ("trabajo.lock");
}

juce::File carpetaImagenes()
{
    return carpetaGestor().getChildFile ("imagenes");
}

juce::File carpetaFotosDeTarjetas()
{
    return carpetaImagenes().getChildFile ("tarjetas");
}

juce::File carpetaValidadoresDeImagenes()
{
    return carpetaImagenes().getChildFile ("validadores");
}

juce::File carpetaCatalogosGuardados()
{
    return carpetaGestor().getChildFile ("catalogos");
}

juce::File archivoConjuntoClaves()
{
    return carpetaGestor().getChildFile ("claves.json");
}

juce::File archivoRegistro()
{
    return carpetaGestor().getChildFile ("instalados.json");
}

juce::File carpetaAnteriores (const juce::File& vst3)
{
    const auto delPrograma = carpetaDatos (hogar()).getChildFile ("Quorvel").getChildFile ("anteriores");
    const auto alLado = vst3.getSiblingFile (".quorvel-anteriores");

    // The data folder wins when both places would do. If vst3 does not exist, both comparisons
    // fail and the result is an empty File, which callers must check before using it.
    if (mismoDisco (delPrograma, vst3))
        return delPrograma;

    return mismoDisco (alLado, vst3) ? alLado : juce::File();
}

juce::File carpetaPapelera()
{
    return carpetaDatos (hogar()).getChildFile ("Trash");
}

juce::File carpetaDescargasGuardadas()
{
    return carpetaCache (hogar()).getChildFile ("Quorvel").getChildFile ("descargas");
}

juce::File carpetaTrabajoInstalacion()
{
    // The link is followed before the sibling is taken: with .vst3 leading to /discos/audio/vst3,
    // the work folder is /discos/audio/.quorvel-trabajo. Without a link, it lies in the home
    // folder.
    return carpetaVst3().getLinkedTarget().getSiblingFile (".quorvel-trabajo");
}

juce::File carpetaTrabajoTemporal()
{
    return temporal().getChildFile ("QuorvelGestor");
}

juce::File carpetaTrabajoAutoactualizacion()
{
    return temporal().getChildFile ("QuorvelGestorNuevo");
}

} // namespace gestor
