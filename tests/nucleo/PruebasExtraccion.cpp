#include <Arbol.h>
#include <Extraccion.h>
#include <Hogar.h>
#include <ZipsHostiles.h>
#include <gtest/gtest.h>

namespace
{
    juce::MemoryBlock ceros (size_t n)
    {
        return juce::MemoryBlock (n, true);
    }

    zips::Entrada archivoDe (const juce::String& nombre, juce::MemoryBlock datos)
    {
        auto e = zips::archivo (nombre, {});
        e.contenido = std::move (datos);
        return e;
    }
}

class Extraccion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vaciarHogar();
        ASSERT_TRUE (fuera.getChildFile ("secreto.txt").create().wasOk());
        ASSERT_TRUE (fuera.getChildFile ("secreto.txt").replaceWithText ("no tocar"));
        ASSERT_TRUE (trabajo.deleteRecursively() && trabajo.createDirectory().wasOk());
    }

    // Extracts the archive as a.zip into trabajo/x; the home folder outside trabajo must not change.
    juce::Result extraer (const juce::MemoryBlock& zip)
    {
        const auto archivo = trabajo.getChildFile ("a.zip");
        EXPECT_TRUE (zips::guardar (archivo, zip));
        const auto antes = huella (hogar, { "tmp" });
        const auto r = gestor::extraerZip (archivo, destino);
        EXPECT_EQ (huella (hogar, { "tmp" }), antes) << "something outside the work folder changed";
        return r;
    }

    juce::File hogar { "~" };
    juce::File fuera = hogar.getChildFile ("fuera");
    juce::File trabajo = hogar.getChildFile ("tmp/QuorvelGestor");
    juce::File destino = trabajo.getChildFile ("x");
};

TEST_F (Extraccion, UnBundleSaleEnteroConSusBitsDeEjecucion)
{
    auto entradas = zips::bundle ("Raz", "2.1.0");
    entradas.push_back (zips::archivo ("Raz.vst3/Contents/Resources/solo-lectura.txt", "r", 0444));
    entradas.push_back (zips::archivo ("Raz.vst3/Contents/x86_64-linux/ayudante", "#!/bin/sh\n", 04755));
    entradas.push_back (zips::carpeta ("Raz.vst3/Contents/Vacia/", 0700));

    ASSERT_TRUE (extraer (zips::crear (entradas)).wasOk());

    const auto contenido = destino.getChildFile ("Raz.vst3/Contents");
    EXPECT_TRUE (contenido.getChildFile ("Resources/moduleinfo.json").loadFileAsString().contains ("\"Version\": \"2.1.0\""));
    EXPECT_EQ (modoDe (contenido.getChildFile ("x86_64-linux/Raz.so")), 0755);
    EXPECT_EQ (modoDe (contenido.getChildFile ("x86_64-linux/ayudante")), 0755) << "never set-user-id";
    EXPECT_EQ (modoDe (contenido.getChildFile ("Resources/solo-lectura.txt")), 0644) << "the owner can always write";
    EXPECT_EQ (modoDe (contenido.getChildFile ("Vacia")), 0700);
}

TEST_F (Extraccion, LosArchivosHostilesSeRechazanSinTocarNadaFuera)
{
    for (const auto& hostil : zipsHostiles (fuera))
    {
        SCOPED_TRACE (hostil.nombre);
        destino.deleteRecursively();
        EXPECT_EQ (extraer (hostil.zip).getErrorMessage(), hostil.mensaje ("a.zip", destino));
        EXPECT_EQ (fuera.getChildFile ("secreto.txt").loadFileAsString(), "no tocar");
    }
}

TEST_F (Extraccion, UnArchivoMuyComprimibleQueDiceLaVerdadSeExtrae)
{
    ASSERT_TRUE (extraer (zips::crear ({ archivoDe ("ceros.bin", ceros (64 << 20)) })).wasOk());
    EXPECT_EQ (destino.getChildFile ("ceros.bin").getSize(), 64 << 20);
}

TEST_F (Extraccion, SeRindeCuandoSeLePide)
{
    const auto archivo = trabajo.getChildFile ("a.zip");
    ASSERT_TRUE (zips::guardar (archivo, zips::crear (zips::bundle ("Raz", "1.0"))));
    int preguntas = 0;

    EXPECT_EQ (gestor::extraerZip (archivo, destino, [&] { return ++preguntas < 2; }).getErrorMessage(), "cancelado");
}

TEST_F (Extraccion, DesdeLaMemoriaComoDesdeUnArchivo)
{
    const auto zip = zips::crear (zips::bundle ("Raz", "1.0"));
    ASSERT_TRUE (gestor::extraerZip (zip, "g.zip", destino).wasOk());
    EXPECT_TRUE (destino.getChildFile ("Raz.vst3/Contents/Info.plist").existsAsFile());

    destino.deleteRecursively();
    EXPECT_EQ (gestor::extraerZip (juce::MemoryBlock ("nada", 4), "g.zip", destino).getErrorMessage(),
               juce::String::fromUTF8 ("Zip dañado: g.zip"));
}
