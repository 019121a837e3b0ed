/*
 * Builds small fake VST3 bundles and checks how one is put into a plugin folder, above all over
 * one that is already there. The old version is copied straight into place, the new one goes
 * through colocarBundle, and fingerprints of the folder trees are compared. The rule behind the
 * tests is that the destination holds one complete version, not a blend, whether the placement
 * finishes, runs out of room or is killed. What an interrupted placement leaves beside the bundle
 * is put right by limpiarRestos.
 */
#include "EnDisco.h"
#include <Arbol.h>
#include <ConLimite.h>
#include <Plazos.h>
#include <Proceso.h>
#include <SinCortar.h>
#include <disco/Colocacion.h>
#include <disco/Disco.h>
#include <gtest/gtest.h>

#include <csignal>

namespace
{
    // A bundle folder whose files tell which version it is; `solo` names a file only this version has.
    juce::File bundleEn (const juce::File& carpeta, const juce::String& version, const juce::String& solo = {})
    {
        // The folder name is fixed, so two versions need different parent folders. A second call
        // on the same parent rewrites the files below but keeps an earlier solo file.
        const auto b = carpeta.getChildFile ("Raz.vst3");
        escribir (b.getChildFile ("Contents/Resources/moduleinfo.json"), "{ \"Version\": \"" + version + "\" }");
        // For a version such as 1.0 the library is 300,007 characters long, well over the 100000
        // that the full-disk test sets as its limit.
        escribir (b.getChildFile ("Contents/x86_64-linux/Raz.so"), "ELF " + version + juce::String::repeatedString ("x", 300000), 0755);

        if (solo.isNotEmpty())
            escribir (b.getChildFile ("Contents/" + solo), solo);

        return b;
    }
}

class Colocacion : public Disco
{
protected:
    void SetUp() override
    {
        Disco::SetUp();
        ASSERT_TRUE (vst3.createDirectory().wasOk());
    }

    // These initialisers run before SetUp and only work out paths. SetUp creates vst3; viejo and
    // nuevo appear on disk once bundleEn writes into them.
    juce::File vst3 = hogar.getChildFile (".vst3");
    juce::File viejo = temporal.getChildFile ("viejo");
    juce::File nuevo = temporal.getChildFile ("nuevo");
};

TEST_F (Colocacion, ReemplazaElBundleEnteroYNoDejaRestos)
{
    const auto raz = vst3.getChildFile ("Raz.vst3");
    ASSERT_TRUE (gestor::copiarArbol (bundleEn (viejo, "1.0", "solo-el-viejo"), raz, sinCortar()).wasOk());

    ASSERT_TRUE (gestor::colocarBundle (bundleEn (nuevo, "2.0"), vst3, gestor::Traslado::copiar, sinCortar()).wasOk());
    EXPECT_EQ (huella (raz), huella (nuevo.getChildFile ("Raz.vst3")));
    // A replacement that merged the two trees would leave this file behind.
    EXPECT_FALSE (raz.getChildFile ("Contents/solo-el-viejo").exists());
    EXPECT_TRUE (sinRestos (vst3));
}

TEST_F (Colocacion, UnBundleQueEsUnEnlaceSeCambiaPorLaCarpetaSinTocarSuDestino)
{
    const auto otroDisco = hogar.getChildFile ("otro-disco/Raz.vst3");
    ASSERT_TRUE (otroDisco.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (gestor::copiarArbol (bundleEn (viejo, "1.0"), otroDisco, sinCortar()).wasOk());
    ASSERT_TRUE (vst3.createDirectory().wasOk());
    enlazar (vst3.getChildFile ("Raz.vst3"), otroDisco);
    // A placement that followed the link would write 2.0 into this folder, so its fingerprint is
    // taken beforehand.
    const auto antes = huella (otroDisco);

    ASSERT_TRUE (gestor::colocarBundle (bundleEn (nuevo, "2.0"), vst3, gestor::Traslado::copiar, sinCortar()).wasOk());
    EXPECT_FALSE (vst3.getChildFile ("Raz.vst3").isSymbolicLink());
    EXPECT_EQ (huella (vst3.getChildFile ("Raz.vst3")), huella (nuevo.getChildFile ("Raz.vst3")));
    EXPECT_EQ (huella (otroDisco), antes);
}

TEST_F (Colocacion, UnDiscoLlenoDejaElViejoIntacto)
{
    const auto raz = vst3.getChildFile ("Raz.vst3");
    ASSERT_TRUE (gestor::copiarArbol (bundleEn (viejo, "1.0"), raz, sinCortar()).wasOk());
    const auto antes = huella (vst3);

    // The new bundle is written here, while the arguments are built, so the limit falls on the
    // placement and not on preparing its source.
    EXPECT_EQ (enProcesoConLimite (100000, { "colocar", bundleEn (nuevo, "2.0").getFullPathName(), vst3.getFullPathName() }),
               "No se puede copiar en " + raz.getFullPathName());
    // The whole folder is compared, not just Raz.vst3, so a half-written hidden copy would show
    // too.
    EXPECT_EQ (huella (vst3), antes);
}

TEST_F (Colocacion, LosRestosDeUnaColocacionCortadaSeArreglan)
{
    const auto raz = vst3.getChildFile ("Raz.vst3");
    const auto huellaVieja = huella (bundleEn (viejo, "1.0"));

    struct Caso { const char* nombre; bool bundle; bool nuevoOculto; bool viejoApartado; };
    // The flags say which of Raz.vst3, its hidden new sibling and its hidden old sibling exist.
    // Version 1.0 is expected in each case: in the second nothing is in place and the old one must
    // come back, although a full 2.0 lies beside it.
    const std::vector<Caso> casos {
        { "cut while copying", true, true, false },
        { "cut after setting the old one aside", false, true, true },
        { "cut before removing the old one", true, false, true },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        vst3.deleteRecursively();
        ASSERT_TRUE (vst3.createDirectory().wasOk());

        const auto copiar = [] (const juce::File& de, const juce::File& a) { return gestor::copiarArbol (de, a, sinCortar()).wasOk(); };
        // Each of these lines reads as "if the flag is set, the copy must succeed": with the flag
        // off, the left side is true and nothing is copied.
        ASSERT_TRUE (! caso.bundle || copiar (viejo.getChildFile ("Raz.vst3"), raz));
        ASSERT_TRUE (! caso.nuevoOculto || copiar (bundleEn (nuevo, "2.0"), gestor::hermanoNuevo (raz)));
        ASSERT_TRUE (! caso.viejoApartado || copiar (viejo.getChildFile ("Raz.vst3"), gestor::hermanoViejo (raz)));

        gestor::limpiarRestos (vst3);
        EXPECT_EQ (huella (raz), huellaVieja);
        EXPECT_TRUE (sinRestos (vst3));
    }
}

TEST_F (Colocacion, UnaRutaDelLargoMaximoSeEscribeAunqueLaDeSuCopiaOcultaNoQuepa)
{
    // The longest path the system takes is 4095 bytes; a hidden sibling's name is longer.
    const auto archivo = rutaDeLargo (hogar.getChildFile ("archivo"), 4095 - 16).getChildFile ("quorvel.desktop");
    // The folder takes 4079 bytes, the separator one and quorvel.desktop 15, which makes 4095.
    ASSERT_EQ (archivo.getFullPathName().getNumBytesAsUTF8(), 4095u);
    ASSERT_TRUE (archivo.getParentDirectory().createDirectory().wasOk());

    for (const auto* texto : { "uno", "dos" })
    {
        // The first pass creates the file and the second replaces it; both words are three bytes
        // long.
        ASSERT_TRUE (gestor::reemplazarArchivo (archivo, juce::MemoryBlock (texto, 3), 0644).wasOk()) << texto;
        EXPECT_EQ (archivo.loadFileAsString(), texto);
    }

    ASSERT_TRUE (gestor::reemplazarConCopia (archivo, delUsuario.getChildFile ("importante.txt"), 0644).wasOk());
    EXPECT_EQ (archivo.loadFileAsString(), "no tocar");
    EXPECT_TRUE (sinRestos (archivo.getParentDirectory()));

    // A bundle is put in place, then replaced; its files lie deeper than any path can name.
    const auto carpeta = rutaDeLargo (hogar.getChildFile ("vst3"), 4095 - 9);
    const auto raz = carpeta.getChildFile ("Raz.vst3");
    // Here the folder takes 4086 bytes, the separator one and Raz.vst3 eight, again 4095.
    ASSERT_EQ (raz.getFullPathName().getNumBytesAsUTF8(), 4095u);
    ASSERT_TRUE (carpeta.createDirectory().wasOk());

    for (const auto* version : { "1.0", "2.0" })
    {
        SCOPED_TRACE (version);
        nuevo.deleteRecursively();
        ASSERT_TRUE (gestor::colocarBundle (bundleEn (nuevo, version), carpeta, gestor::Traslado::copiar, sinCortar()).wasOk());
        EXPECT_TRUE (raz.isDirectory());
        EXPECT_TRUE (sinRestos (carpeta));
    }

    // With nothing left over, cleaning must leave the bundle where it is.
    gestor::limpiarRestos (carpeta);
    EXPECT_TRUE (raz.isDirectory());
}

TEST_F (Colocacion, MuertoEnCualquierMomentoDejaUnBundleEntero)
{
    // Each version has a file of its own, so a mixture of the two matches neither fingerprint.
    const auto a = bundleEn (viejo, "1.0", "solo-a");
    const auto b = bundleEn (nuevo, "2.0", "solo-b");
    const auto raz = vst3.getChildFile ("Raz.vst3");
    ASSERT_TRUE (gestor::copiarArbol (a, raz, sinCortar()).wasOk());
    const juce::StringArray enteros { huella (a), huella (b) };
    // The fixed seed repeats the same delays in each run, from 20 to 219 ms. The bundle is not
    // reset between rounds, so each one starts from what the last kill left.
    juce::Random azar (3);

    for (int vez = 0; vez < 25; ++vez)
    {
        SCOPED_TRACE (vez);
        Proceso hijo ({ QUORVEL_AYUDANTE, "--colocar-sin-fin", a.getFullPathName(), b.getFullPathName(), vst3.getFullPathName() });
        ASSERT_TRUE (hijo.empezado());
        dejarPasarSinMensajes (20 + azar.nextInt (200));
        // SIGKILL cannot be caught, so the child gets no chance to tidy up.
        hijo.enviarSenal (SIGKILL);
        ASSERT_TRUE (hijo.esperarFin (5000));

        // Checked before any cleaning: a whole bundle must stand under its own name at the very
        // moment of the kill.
        EXPECT_TRUE (enteros.contains (huella (raz))) << huella (raz);
        gestor::limpiarRestos (vst3);
        EXPECT_TRUE (enteros.contains (huella (raz)));
        EXPECT_TRUE (sinRestos (vst3));
    }
}
