/*
 * Gives each window test an emptied home, a settings file and one Ventana driven through
 * AccesoVentana. SetUp empties the home before it writes the language, and a test that wants
 * another language calls fijarIdioma before it opens the window. abrirCon writes a catalog and
 * hands its path to abrir, which returns once the window is at rest.
 */
#pragma once

#include "AccesoVentana.h"
#include <Estilo.h>
#include <Catalogos.h>
#include <Hogar.h>
#include <Plazos.h>
#include <disco/Lugares.h>
#include <gtest/gtest.h>

inline void fijarIdioma (const juce::String& idioma)
{
    gestor::archivoAjustes().getParentDirectory().createDirectory();
    gestor::archivoAjustes().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                    "  <VALUE name=\"idioma\" val=\"" + idioma + "\"/>\n</PROPERTIES>\n");
}

// The third field cycles with i % 3: plugins (4) gives P0 with "", P1 with "1.0", P2 with "2.0",
// equal to its second field, and P3 with "" again.
inline std::vector<PluginPrueba> plugins (int n)
{
    std::vector<PluginPrueba> lista;

    for (int i = 0; i < n; ++i)
        lista.push_back ({ "P" + juce::String (i), "2.0", i % 3 == 0 ? "" : i % 3 == 1 ? "1.0" : "2.0", {} });

    return lista;
}

// A window of its own for each test, in an emptied home folder, in English.
class VentanaPrueba : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vaciarHogar();
        fijarIdioma ("en");
        juce::LookAndFeel::setDefaultLookAndFeel (&aspecto);
    }

    void TearDown() override
    {
        // The window goes first, while aspecto is still alive and the default; the default is
        // cleared because it refers to a member that dies with the fixture.
        ventana.reset();
        dejarPasarConMensajes (20);
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    AccesoVentana abrir (const juce::String& origen)
    {
        ventana = std::make_unique<Ventana> (origen);
        AccesoVentana v (*ventana);
        EXPECT_TRUE (v.esperarReposo());
        return v;
    }

    AccesoVentana abrirCon (const std::vector<PluginPrueba>& lista, const juce::String& versionGestor = "1.0",
                               const juce::String& archivoGestor = {})
    {
        return abrir (escribirCatalogo (catalogo, lista, versionGestor, archivoGestor).getFullPathName());
    }

    void comprobarDeNuevo (AccesoVentana& v)
    {
        v.comprobar().onClick();
        ASSERT_TRUE (v.esperarReposo());
    }

    Aspecto aspecto;
    CarpetaTemporal sitio;
    juce::File catalogo = sitio.carpeta.getChildFile ("cat/catalogo.json");
    std::unique_ptr<Ventana> ventana;
};
