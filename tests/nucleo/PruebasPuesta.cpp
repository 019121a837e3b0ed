#include <DiscoFuse.h>
#include <Hogar.h>
#include <disco/Carpeta.h>
#include <disco/Disco.h>
#include <gtest/gtest.h>

namespace
{
    enum class Clase { archivo, carpeta, enlace };

    // What stands at a name: the text of its file, or of the file "f" in its folder; with "->"
    // before it when it is a link.
    juce::String contenido (const juce::File& f)
    {
        const auto enlace = f.isSymbolicLink() ? juce::String ("-> ") : juce::String();
        return enlace + (f.isDirectory() ? f.getChildFile ("f").loadFileAsString() : f.loadFileAsString());
    }

    void crear (const juce::File& f, Clase clase, const juce::String& texto, const juce::File& fuera)
    {
        switch (clase)
        {
            case Clase::archivo:
                ASSERT_TRUE (f.replaceWithText (texto));
                break;

            case Clase::carpeta:
                ASSERT_TRUE (f.getChildFile ("f").create().wasOk() && f.getChildFile ("f").replaceWithText (texto));
                break;

            case Clase::enlace:
                ASSERT_TRUE (fuera.getChildFile ("f").create().wasOk() && fuera.getChildFile ("f").replaceWithText (texto));
                ASSERT_TRUE (fuera.createSymbolicLink (f, true));
                break;
        }
    }
}

// The new entry takes its name and the old one ends at its set-aside name, on a disk that swaps two
// entries in one step and on a FUSE share that refuses to, for a file (the executable), a folder
// (a bundle) and the user's link to a folder elsewhere (whose target is never touched).
TEST (Puesta, ElNuevoTomaElNombreYElViejoQuedaApartado)
{
    vaciarHogar();
    const juce::File hogar ("~");
    const auto real = hogar.getChildFile ("real");
    std::unique_ptr<DiscoFuse> fuse;

    if (DiscoFuse::falta().isEmpty())
        fuse = std::make_unique<DiscoFuse> (real, hogar.getChildFile ("fuse"));
    else
        std::printf ("SKIPPED the FUSE rows: this machine lacks %s\n", DiscoFuse::falta().toRawUTF8());

    struct Disco { const char* nombre; juce::File carpeta; };
    std::vector<Disco> discos { { "disk", hogar.getChildFile ("disco") } };

    if (fuse != nullptr)
    {
        ASSERT_TRUE (fuse->montado());
        discos.push_back ({ "FUSE", hogar.getChildFile ("fuse") });
    }

    for (const auto& disco : discos)
    {
        for (const auto clase : { Clase::archivo, Clase::carpeta, Clase::enlace })
        {
            SCOPED_TRACE (juce::String (disco.nombre) + " " + juce::String ((int) clase));
            const auto carpeta = disco.carpeta.getChildFile (juce::String ((int) clase));
            const auto fuera = hogar.getChildFile ("fuera" + juce::String ((int) clase) + disco.nombre);
            ASSERT_TRUE (carpeta.createDirectory().wasOk());
            const auto destino = carpeta.getChildFile ("Raz");
            crear (destino, clase, "viejo", fuera);
            crear (gestor::hermanoNuevo (destino), clase == Clase::enlace ? Clase::carpeta : clase, "nuevo", {});

            const gestor::Carpeta abierta (carpeta, gestor::Carpeta::SiEsEnlace::rechazar);
            ASSERT_EQ (gestor::ponerEnSuSitio (abierta, destino, "Raz.aparte"), gestor::Puesta::hecha);

            EXPECT_EQ (contenido (destino), "nuevo");
            EXPECT_EQ (contenido (carpeta.getChildFile ("Raz.aparte")), clase == Clase::enlace ? "-> viejo" : "viejo");
            EXPECT_FALSE (gestor::hermanoNuevo (destino).exists());

            if (clase == Clase::enlace)
            {
                EXPECT_EQ (fuera.getChildFile ("f").loadFileAsString(), "viejo");
            }
        }

        // A first placement, where nothing stood: a FUSE share refuses to rename on that condition.
        for (const auto clase : { Clase::archivo, Clase::carpeta })
        {
            SCOPED_TRACE (juce::String (disco.nombre) + " first " + juce::String ((int) clase));
            const auto carpeta = disco.carpeta.getChildFile ("primera" + juce::String ((int) clase));
            ASSERT_TRUE (carpeta.createDirectory().wasOk());
            const auto destino = carpeta.getChildFile ("Raz");
            crear (gestor::hermanoNuevo (destino), clase, "nuevo", {});

            const gestor::Carpeta abierta (carpeta, gestor::Carpeta::SiEsEnlace::rechazar);
            ASSERT_EQ (gestor::ponerEnSuSitio (abierta, destino, "Raz.aparte"), gestor::Puesta::hecha);
            EXPECT_EQ (contenido (destino), "nuevo");
            EXPECT_FALSE (gestor::hermanoNuevo (destino).exists());
            EXPECT_FALSE (carpeta.getChildFile ("Raz.aparte").exists());
        }
    }
}

TEST (Puesta, UnNombreLibreSeTomaYUnoOcupadoPorOtroNoSeToca)
{
    vaciarHogar();
    const auto carpeta = juce::File ("~").getChildFile ("vst3");
    ASSERT_TRUE (carpeta.createDirectory().wasOk());
    const gestor::Carpeta abierta (carpeta, gestor::Carpeta::SiEsEnlace::rechazar);
    const auto destino = carpeta.getChildFile ("Raz");

    ASSERT_TRUE (gestor::hermanoNuevo (destino).replaceWithText ("nuevo"));
    EXPECT_EQ (gestor::ponerEnSuSitio (abierta, destino, "Raz.aparte"), gestor::Puesta::hecha);
    EXPECT_EQ (destino.loadFileAsString(), "nuevo");
    EXPECT_FALSE (carpeta.getChildFile ("Raz.aparte").exists());

    // Without a hidden sibling there is nothing to put, and the old entry stays.
    EXPECT_NE (gestor::ponerEnSuSitio (abierta, destino, "Raz.aparte"), gestor::Puesta::hecha);
    EXPECT_EQ (destino.loadFileAsString(), "nuevo");
}
