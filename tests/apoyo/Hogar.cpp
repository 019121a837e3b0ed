#include "Hogar.h"
#include "Arbol.h"
#include <catalogo/CatalogoGuardado.h>
#include <catalogo/Versiones.h>
#include <disco/Cerrojo.h>
#include <disco/Disco.h>
#include <disco/Lugares.h>
#include <imagenes/Imagenes.h>
#include <cstdlib>

juce::File prepararHogarTemporal()
{
    char plantilla[] = "/tmp/quorvel-pruebas-XXXXXX";
    const juce::File hogar (::mkdtemp (plantilla));
    ::setenv ("HOME", hogar.getFullPathName().toRawUTF8(), 1);
    ::setenv ("TMPDIR", hogar.getChildFile ("tmp").getFullPathName().toRawUTF8(), 1);
    hogar.getChildFile ("tmp").createDirectory();

    // The system's VST3 folders are read, never written: a test reads two of its own in their place,
    // which a test fills when it needs them and vaciarHogar empties, never the machine's.
    ::setenv ("QUORVEL_PRUEBA_VST3_SISTEMA", (hogar.getChildFile ("sistema/usr/lib/vst3").getFullPathName() + ":"
                                              + hogar.getChildFile ("sistema/usr/local/lib/vst3").getFullPathName()).toRawUTF8(), 1);

    for (auto* v : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES" })
        ::unsetenv (v);

    return hogar;
}

void quitarHogarTemporal (const juce::File& hogar)
{
    gestor::borrarArbol (hogar);
}

void vaciarHogar()
{
    const juce::File hogar ("~");

    for (const auto& entrada : juce::RangedDirectoryIterator (hogar, false, "*", juce::File::findFilesAndDirectories))
        if (entrada.getFile().getFileName() != "tmp")
            gestor::borrarArbol (entrada.getFile());

    // The test's own temporary folders are made before this runs; whatever else a test left in
    // the temporary folder (a work folder, a link in its place) goes.
    for (const auto& entrada : juce::RangedDirectoryIterator (hogar.getChildFile ("tmp"), false, "*", juce::File::findFilesAndDirectories))
        if (! entrada.getFile().getFileName().startsWith ("prueba"))
            gestor::borrarArbol (entrada.getFile());
}

juce::String huellaFueraDelTrabajo (const juce::StringArray& ademas)
{
    const juce::File hogar ("~");
    juce::StringArray fuera { "tmp", gestor::carpetaImagenes().getRelativePathFrom (hogar), gestor::carpetaCatalogosGuardados().getRelativePathFrom (hogar),
                              gestor::carpetaVst3().getRelativePathFrom (hogar), gestor::archivoCerrojo().getRelativePathFrom (hogar),
                              gestor::archivoRegistro().getRelativePathFrom (hogar), ".local", ".cache" };
    fuera.addArray (ademas);
    return huella (hogar, fuera);
}

juce::Array<juce::File> carpetasDeTrabajo (const juce::File& modelo)
{
    // The hyphen in the pattern keeps modelo itself out of the result.
    return modelo.getParentDirectory().findChildFiles (juce::File::findDirectories, false, modelo.getFileName() + "-*");
}

// The "prueba" prefix is what makes vaciarHogar spare this folder.
CarpetaTemporal::CarpetaTemporal()
    : carpeta (juce::File ("~").getChildFile ("tmp").getNonexistentChildFile ("prueba", ""))
{
    carpeta.createDirectory();
}

CarpetaTemporal::~CarpetaTemporal()
{
    gestor::borrarArbol (carpeta);
}
