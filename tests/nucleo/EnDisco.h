#pragma once

// What the tests of the disk's primitives and of the placement share: a home folder emptied for each
// test, with a file of the user's in it that nothing may touch.

#include <Hogar.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

inline void escribir (const juce::File& f, const juce::String& texto, int modo = 0644)
{
    ASSERT_TRUE (f.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (f.replaceWithText (texto));
    ASSERT_EQ (::chmod (f.getFullPathName().toRawUTF8(), (mode_t) modo), 0);
}

inline void enlazar (const juce::File& enlace, const juce::File& destino)
{
    ASSERT_EQ (::symlink (destino.getFullPathName().toRawUTF8(), enlace.getFullPathName().toRawUTF8()), 0);
}

inline bool sinRestos (const juce::File& carpeta)
{
    return carpeta.findChildFiles (juce::File::findFilesAndDirectories, false, ".*").isEmpty();
}

class Disco : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vaciarHogar();
        escribir (delUsuario.getChildFile ("importante.txt"), "no tocar");
    }

    juce::File hogar { "~" };
    juce::File delUsuario = hogar.getChildFile ("documentos");
    juce::File temporal = hogar.getChildFile ("tmp");
    juce::File trabajo = temporal.getChildFile ("QuorvelGestor");
};
