/*
 * Holds the manager's settings class to the format of JUCE's PropertiesFile, then to its behaviour
 * when it may not save or cannot read. Both tests work on the real settings path, so each calls
 * vaciarHogar before touching it.
 */
#include <Hogar.h>
#include <disco/Ajustes.h>
#include <disco/Lugares.h>
#include <juce_data_structures/juce_data_structures.h>
#include <gtest/gtest.h>

// The settings file is JUCE's: what earlier managers wrote with JUCE's own settings class is read,
// and what is written now is, byte for byte, what that class writes, so that either reads the other.
TEST (Ajustes, ElArchivoEsElDeLosAjustesDeJuce)
{
    vaciarHogar();
    const auto archivo = gestor::archivoAjustes();
    const auto deJuce = archivo.getSiblingFile ("Juce.settings");
    juce::PropertiesFile::Options opciones;
    // A negative delay turns off JUCE's timed saving, so the file is written by the explicit
    // save() below, whose result is checked.
    opciones.millisecondsBeforeSaving = -1;

    {
        juce::PropertiesFile juce (deJuce, opciones);
        juce.setValue ("idioma", "en");
        juce.setValue ("publicado https://a.example/descargas/catalogo.json", "2026-12-16T10:00:00Z");
        // Quotes, an ampersand and angle brackets need escaping in XML, and ñ lies outside ASCII,
        // so a difference in escaping or encoding would show in the comparison at the end.
        juce.setValue ("raro", juce::String::fromUTF8 ("\"&'<> ñ"));
        ASSERT_TRUE (juce.save());
    }

    ASSERT_TRUE (deJuce.copyFileTo (archivo));
    gestor::Ajustes leidos (archivo, true);
    EXPECT_EQ (leidos.getValue ("idioma"), "en");
    EXPECT_EQ (leidos.getValue ("publicado https://a.example/descargas/catalogo.json"), "2026-12-16T10:00:00Z");
    EXPECT_EQ (leidos.getValue ("raro"), juce::String::fromUTF8 ("\"&'<> ñ"));

    // Without this, the copy of JUCE's own file would still be there and the final comparison
    // could pass with nothing written.
    ASSERT_TRUE (archivo.deleteFile());
    {
        gestor::Ajustes nuevos (archivo, true);
        nuevos.setValue ("idioma", "en");
        nuevos.setValue ("publicado https://a.example/descargas/catalogo.json", "2026-12-16T10:00:00Z");
        nuevos.setValue ("raro", juce::String::fromUTF8 ("\"&'<> ñ"));
        EXPECT_TRUE (nuevos.guardado().wasOk());
    }

    EXPECT_EQ (archivo.loadFileAsString(), deJuce.loadFileAsString());
}

TEST (Ajustes, SinPermisoParaGuardarNadaSeEscribeYLoIlegibleNoEsNada)
{
    vaciarHogar();
    const auto archivo = gestor::archivoAjustes();

    {
        // The inner scope ends the object before the check, so neither setValue nor the destructor
        // may have created the file.
        gestor::Ajustes sinGuardar (archivo, false);
        sinGuardar.setValue ("idioma", "en");
    }

    EXPECT_FALSE (archivo.exists());

    // The tag is never closed, so this does not parse as XML; the expected result is an empty set
    // of settings.
    ASSERT_TRUE (archivo.create().wasOk() && archivo.replaceWithText ("<html>no son ajustes"));
    gestor::Ajustes ilegibles (archivo, true);
    EXPECT_TRUE (ilegibles.getAllProperties().getAllKeys().isEmpty());
}
