#include "Lugares.h"
#include <disco/CarpetasUsuario.h>

namespace gestor
{

namespace
{
    juce::File hogar()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    }

    juce::File carpetaGestor()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Quorvel").getChildFile ("Gestor");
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

juce::File carpetaDescargasGuardadas()
{
    return carpetaCache (hogar()).getChildFile ("Quorvel").getChildFile ("descargas");
}

juce::File carpetaTrabajoInstalacion()
{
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
