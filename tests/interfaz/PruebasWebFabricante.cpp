// The window's tests that reach the test build's own download folder (gestor::webDescargas), on a
// fixed port of 127.0.0.1: they make a program of their own, whose tests CTest runs one at a time
// with the others that reach it (tests/CMakeLists.txt).

#include "VentanaPrueba.h"
#include <Plazos.h>
#include <ServidorPrueba.h>
#include <base/Programa.h>

TEST_F (VentanaPrueba, SinCatalogoDadoLeeElDeLaWebDelFabricante)
{
    // A test build names a download folder on the loopback, served here.
    const juce::URL web (gestor::webDescargas);
    ASSERT_EQ (web.getDomain(), "127.0.0.1") << "the tests need a test build (scripts/probar.sh)";
    escribirCatalogo (sitio.carpeta.getChildFile ("descargas/catalogo.json"), plugins (2));
    ServidorPrueba fabricante (sitio.carpeta, web.getPort());
    auto v = abrir ("");

    EXPECT_EQ (v.origen(), gestor::webDescargas + "catalogo.json");
    EXPECT_EQ (v.base(), gestor::webDescargas);
    EXPECT_EQ (v.tarjetas().size(), 2);
    EXPECT_EQ (fabricante.peticiones ("descargas/catalogo.json"), 1);
}

TEST_F (VentanaPrueba, UnGestorNuevoSinFirmaValidaAvisaYNoTocaElPrograma)
{
    const juce::URL web (gestor::webDescargas);
    ASSERT_EQ (web.getDomain(), "127.0.0.1") << "the tests need a test build (scripts/probar.sh)";
    ASSERT_TRUE (sitio.carpeta.getChildFile ("descargas/Gestor-linux.zip").create().wasOk());
    ASSERT_TRUE (sitio.carpeta.getChildFile ("descargas/Gestor-linux.zip").replaceWithText ("un gestor sin firmar"));
    ServidorPrueba fabricante (sitio.carpeta, web.getPort());
    fabricante.demorar ("descargas/Gestor-linux.zip", 300);
    const auto programa = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto tamano = programa.getSize();
    fijarIdioma ("es");
    auto v = abrirCon (plugins (1), "9.9", "Gestor-linux.zip");
    ASSERT_TRUE (v.gestor().isVisible());

    v.gestor().onClick();
    EXPECT_TRUE (esperarConMensajes ([&] { return v.aviso() == juce::String::fromUTF8 ("Descargando el gestor nuevo…"); }, (int) msEnSeguida));
    ASSERT_TRUE (v.esperarReposo());

    EXPECT_EQ (v.aviso(), juce::String::fromUTF8 ("Firma no válida: Gestor-linux.zip"));
    EXPECT_TRUE (v.avisoError());
    EXPECT_EQ (fabricante.peticiones ("descargas/Gestor-linux.zip"), 1);
    EXPECT_EQ (programa.getSize(), tamano);
    EXPECT_FALSE (programa.getSiblingFile (programa.getFileName() + ".old").exists());
}
