#include <disco/Lugares.h>
#include <gtest/gtest.h>

// Where earlier managers wrote, which a new one must find again.
TEST (Lugares, CadaLugarEsElDeSiempre)
{
    const juce::File hogar ("~");
    const auto temporal = juce::File::getSpecialLocation (juce::File::tempDirectory);
    struct Caso { juce::File lugar; juce::File esperado; };
    const std::vector<Caso> casos {
        { gestor::carpetaVst3(), hogar.getChildFile (".vst3") },
        { gestor::archivoAjustes(), hogar.getChildFile ("Quorvel/Gestor.settings") },
        { gestor::archivoCerrojo(), hogar.getChildFile ("Quorvel/trabajo.lock") },
        { gestor::carpetaImagenes(), hogar.getChildFile (".config/Quorvel/Gestor/imagenes") },
        { gestor::carpetaFotosDeTarjetas(), hogar.getChildFile (".config/Quorvel/Gestor/imagenes/tarjetas") },
        { gestor::carpetaValidadoresDeImagenes(), hogar.getChildFile (".config/Quorvel/Gestor/imagenes/validadores") },
        { gestor::carpetaCatalogosGuardados(), hogar.getChildFile (".config/Quorvel/Gestor/catalogos") },
        { gestor::carpetaTrabajoInstalacion(), hogar.getChildFile (".quorvel-trabajo") },
        { gestor::carpetaTrabajoTemporal(), temporal.getChildFile ("QuorvelGestor") },
        { gestor::carpetaTrabajoAutoactualizacion(), temporal.getChildFile ("QuorvelGestorNuevo") },
    };

    for (const auto& c : casos)
        EXPECT_EQ (c.lugar, c.esperado);
}
