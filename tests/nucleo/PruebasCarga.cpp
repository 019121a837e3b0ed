/*
 * Checks how a plugin bundle is judged before use: whether it holds libraries for x86-64 Linux,
 * whether the system loader can load them, and which message the user gets if not. The tests fill
 * a bundle with bare ELF headers, small compiled libraries or plain text, or take real bundles
 * from a package, and compare the error text, where an empty one means success. The parts behind
 * the message, such as reading the loader's list, picking the newest version and naming the
 * package, are also tested directly on texts. Messages follow the shared flag ingles, so a test
 * that turns it on must turn it off again for those that expect Spanish.
 */
#include <Arbol.h>
#include <Bibliotecas.h>
#include <Entorno.h>
#include <Hogar.h>
#include <PaquetesReales.h>
#include <ZipsReales.h>
#include <base/Idioma.h>
#include <sistema/Carga.h>
#include <sistema/Elf.h>
#include <sistema/Paquetes.h>
#include <gtest/gtest.h>

#include <cstring>
#include <elf.h>

namespace
{
    // The first bytes of an ELF file: the identity and the header fields the check reads.
    juce::MemoryBlock cabecera (unsigned char clase, juce::uint16 maquina, juce::uint16 tipo = ET_DYN)
    {
        // The two classes have headers of different sizes, 64 and 52 bytes. The block starts as
        // zeros, so the fields not set below, such as the offsets of the tables, stay at 0.
        juce::MemoryBlock bytes (clase == ELFCLASS64 ? sizeof (Elf64_Ehdr) : sizeof (Elf32_Ehdr), true);
        auto* b = static_cast<unsigned char*> (bytes.getData());
        std::memcpy (b, ELFMAG, SELFMAG);
        b[EI_CLASS] = clase;
        b[EI_DATA] = ELFDATA2LSB;
        b[EI_VERSION] = EV_CURRENT;
        // The type and the machine follow the 16 identity bytes in both classes, so offsets 16 and
        // 18 serve for either. The values are copied in the byte order of this machine, which on
        // x86-64 is the little-endian order declared above.
        std::memcpy (b + 16, &tipo, 2);
        std::memcpy (b + 18, &maquina, 2);
        return bytes;
    }

    juce::MemoryBlock texto (const char* t)
    {
        // The closing zero is left out, so the file holds just the visible bytes: three for the
        // Windows row.
        return { t, std::strlen (t) };
    }

    void escribir (const juce::File& archivo, const juce::MemoryBlock& datos)
    {
        // An ASSERT needs a function that returns nothing, and its failure leaves this helper
        // alone: the calling test is marked as failed but goes on.
        ASSERT_TRUE (archivo.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (archivo.replaceWithData (datos.getData(), datos.getSize()));
    }

    bool compilar (const juce::StringArray& linea, const juce::File& carpeta)
    {
        juce::StringArray orden { "cc", "-shared", "-fPIC" };
        // The caller's arguments come last, and their file names are relative to the folder given.
        orden.addArray (linea);
        return reales::ejecutar (orden, carpeta);
    }
}

class Carga : public ::testing::Test
{
protected:
    void SetUp() override { vaciarHogar(); }

    // The folder must be declared before the bundle, whose path is built from it.
    CarpetaTemporal sitio;
    juce::File bundle = sitio.carpeta.getChildFile ("Raz.vst3");
};

TEST_F (Carga, UnBundleSinBibliotecaParaEstaMaquinaNoTraeLaVersionParaLinux)
{
    struct Caso { const char* nombre; juce::StringArray rutas; std::vector<juce::MemoryBlock> datos; };
    // Each path goes with the data at the same position; one ending in a slash just makes a folder
    // and its data is not used. The folder name is no proof, as an aarch64 header inside
    // x86_64-linux is refused, and so is a 32-bit one marked as x86-64. In the last row one
    // foreign library is enough to refuse the bundle, though the other is good.
    const std::vector<Caso> casos {
        { "no library at all", {}, {} },
        { "an empty x86_64-linux folder", { "x86_64-linux/" }, { {} } },
        { "only an aarch64 library", { "aarch64-linux/Raz.so" }, { cabecera (ELFCLASS64, EM_AARCH64) } },
        { "an aarch64 library in the x86-64 folder", { "x86_64-linux/Raz.so" }, { cabecera (ELFCLASS64, EM_AARCH64) } },
        { "only a 32-bit library", { "i386-linux/Raz.so" }, { cabecera (ELFCLASS32, EM_386) } },
        { "a 32-bit library in the x86-64 folder", { "x86_64-linux/Raz.so" }, { cabecera (ELFCLASS32, EM_386) } },
        { "a 32-bit x86-64 library", { "x86_64-linux/Raz.so" }, { cabecera (ELFCLASS32, EM_X86_64) } },
        { "an x86-64 program, not a library", { "x86_64-linux/Raz.so" }, { cabecera (ELFCLASS64, EM_X86_64, ET_EXEC) } },
        { "only the Windows one", { "x86_64-win/Raz.vst3" }, { texto ("MZ\x90") } },
        { "a text named .so", { "x86_64-linux/Raz.so" }, { texto ("placeholder") } },
        { "a good library beside an aarch64 one", { "x86_64-linux/A.so", "x86_64-linux/B.so" },
          { zips::bibliotecaMinima(), cabecera (ELFCLASS64, EM_AARCH64) } },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        bundle.deleteRecursively();
        // This folder makes the bundle exist even in the row that has no library, so the message
        // is about the library and not about a missing bundle.
        ASSERT_TRUE (bundle.getChildFile ("Contents/Resources").createDirectory().wasOk());

        for (int i = 0; i < caso.rutas.size(); ++i)
        {
            if (caso.rutas[i].endsWith ("/"))
                ASSERT_TRUE (bundle.getChildFile ("Contents/" + caso.rutas[i]).createDirectory().wasOk());
            else
                escribir (bundle.getChildFile ("Contents/" + caso.rutas[i]), caso.datos[(size_t) i]);
        }

        // The wrong architecture must be told in the same words by the full check and by the one
        // that looks at the architecture alone.
        EXPECT_EQ (gestor::comprobarCarga (bundle, "Raz").getErrorMessage(), juce::String::fromUTF8 ("Raz no trae la versión para Linux x86-64"));
        EXPECT_EQ (gestor::comprobarArquitectura (bundle, "Raz").getErrorMessage(),
                   juce::String::fromUTF8 ("Raz no trae la versión para Linux x86-64"));
    }

    // A good library in the same place passes, which shows that the refusals above come from the
    // libraries and not from how the test builds its bundle.
    bundle.deleteRecursively();
    escribir (bundle.getChildFile ("Contents/x86_64-linux/Raz.so"), zips::bibliotecaMinima());
    EXPECT_TRUE (gestor::comprobarCarga (bundle, "Raz").wasOk());
}

TEST_F (Carga, LaListaDelCargadorDiceQueFalta)
{
    struct Caso { const char* texto; juce::StringArray versiones, bibliotecas; const char* glibc; };
    // Versions are kept in the order they first appear and without repeats: GLIBC_2.38 is reported
    // twice and listed once. A missing library is recognised both in the "not found" lines and in
    // the error with which the loader gives up. An invalid header is also an error from the
    // loader, but it names no missing library.
    const std::vector<Caso> casos {
        { "\tlinux-vdso.so.1 (0x00007f)\n\tlibc.so.6 => /lib/x86_64-linux-gnu/libc.so.6 (0x00007f)\n", {}, {}, "" },
        { "/p/a.so: /lib/x86_64-linux-gnu/libm.so.6: version `GLIBC_2.38' not found (required by /p/a.so)\n"
          "/p/a.so: /lib/x86_64-linux-gnu/libc.so.6: version `GLIBC_2.4' not found (required by /p/a.so)\n"
          "/p/a.so: /lib/x86_64-linux-gnu/libstdc++.so.6: version `GLIBCXX_3.4.32' not found (required by /p/a.so)\n"
          "/p/a.so: /lib/x86_64-linux-gnu/libc.so.6: version `GLIBC_2.38' not found (required by /p/a.so)\n",
          { "GLIBC_2.38", "GLIBC_2.4", "GLIBCXX_3.4.32" }, {}, "GLIBC_2.38" },
        { "\tlibGL.so.1 => not found\n\tlibX11.so.6 => /lib/x86_64-linux-gnu/libX11.so.6 (0x1)\n\tlibGLX.so.0 => not found\n", {},
          { "libGL.so.1", "libGLX.so.0" }, "" },
        { "/p/a.so: error while loading shared libraries: libGL.so.1: cannot open shared object file: No such file or directory\n", {},
          { "libGL.so.1" }, "" },
        { "/p/a.so: error while loading shared libraries: /p/a.so: invalid ELF header\n", {}, {}, "" },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.texto);
        const auto faltas = gestor::faltasEnLista (caso.texto);
        EXPECT_EQ (faltas.versiones, caso.versiones);
        EXPECT_EQ (faltas.bibliotecas, caso.bibliotecas);
        // Version parts are compared as numbers, so 2.38 is newer than 2.4 although it sorts
        // before it as text.
        EXPECT_EQ (gestor::glibcMasNueva (faltas.versiones), caso.glibc);
    }

    // Here 17 beats 3 and 2 in the second part. GLIBCXX_3.4.32 has the highest number but belongs
    // to the C++ library, so it must not count.
    EXPECT_EQ (gestor::glibcMasNueva ({ "GLIBC_2.2.5", "GLIBC_2.17", "GLIBC_2.3.4", "GLIBCXX_3.4.32" }), "GLIBC_2.17");
    // The prefix picks the family first, which drops the GLIBC_ and CXXABI_ entries; then 32 beats
    // 30 and 9.
    EXPECT_EQ (gestor::masNuevaDe ("GLIBCXX_", { "GLIBCXX_3.4.9", "GLIBC_2.38", "GLIBCXX_3.4.32", "CXXABI_1.3.13", "GLIBCXX_3.4.30" }),
               "GLIBCXX_3.4.32");
}

TEST_F (Carga, LosPluginsDeLaSiguienteDebianNecesitanUnGlibcQueEsteNoTiene)
{
    // The expected message depends on the system that runs the test: its glibc has to be older
    // than 2.38, or these plugins would not be refused for it.
    const auto paquete = bundlesDelPaquete ("vst3sdk-plugins");
    ASSERT_TRUE (paquete.isDirectory()) << "scripts/preparar.sh --pruebas fetches the package into " << paquete.getFullPathName();
    int vistos = 0;

    for (const auto& e : juce::RangedDirectoryIterator (paquete, false, "*.vst3", juce::File::findDirectories))
    {
        SCOPED_TRACE (e.getFile().getFileName());
        ++vistos;
        const auto nombre = e.getFile().getFileNameWithoutExtension();
        // The architecture is right, so the refusal that follows can only come from loading.
        EXPECT_TRUE (gestor::comprobarArquitectura (e.getFile(), nombre).wasOk());
        EXPECT_EQ (gestor::comprobarCarga (e.getFile(), nombre).getErrorMessage(), nombre + juce::String::fromUTF8 (" necesita un Linux más nuevo que este (GLIBC_2.38)"));

        // What the library's own headers ask agrees with what the loader missed.
        juce::StringArray pedidas;

        for (const auto& b : gestor::bibliotecasLinux (e.getFile()))
            pedidas.addArray (gestor::leerElf (b)->versionesPedidas);

        EXPECT_EQ (gestor::glibcMasNueva (pedidas), "GLIBC_2.38");
    }

    // The count keeps the loop from passing with no bundles, or with just part of the package.
    EXPECT_EQ (vistos, 18);
}

TEST_F (Carga, UnaBibliotecaQueFaltaSeNombraAunqueLaVeaElEntornoDeEsteProceso)
{
    const auto aparte = sitio.carpeta.getChildFile ("aparte");
    ASSERT_TRUE (aparte.createDirectory().wasOk());
    ASSERT_TRUE (aparte.getChildFile ("a.c").replaceWithText ("int quorvel_aparte (void) { return 1; }\n"));
    ASSERT_TRUE (compilar ({ "-o", "libquorvel-aparte.so", "a.c" }, aparte));

    const auto linux = bundle.getChildFile ("Contents/x86_64-linux");
    ASSERT_TRUE (linux.createDirectory().wasOk());
    ASSERT_TRUE (linux.getChildFile ("r.c").replaceWithText ("int quorvel_aparte (void);\nint raz (void) { return quorvel_aparte(); }\n"));
    // The -L option helps the linker find the library now but records no path in Raz.so, so the
    // loader has no way to reach that folder later. The library is named after the source that
    // needs it because the linker reads its arguments in order.
    ASSERT_TRUE (compilar ({ "-o", "Raz.so", "r.c", "-L" + aparte.getFullPathName(), "-lquorvel-aparte" }, linux));
    ASSERT_TRUE (linux.getChildFile ("r.c").deleteFile());

    // A DAW started from the desktop does not see this process's loader settings, so neither does the check.
    VariableEntorno camino ("LD_LIBRARY_PATH", aparte.getFullPathName().toRawUTF8());
    // Either variable would be enough for the loader to find the library, so the check has to run
    // it without both for the message below to appear.
    VariableEntorno precarga ("LD_PRELOAD", aparte.getChildFile ("libquorvel-aparte.so").getFullPathName().toRawUTF8());
    // No package name follows, since paqueteDe knows none for this library.
    EXPECT_EQ (gestor::comprobarCarga (bundle, "Raz").getErrorMessage(), "Raz: falta la biblioteca del sistema libquorvel-aparte.so");

    // A library the bundle carries beside its own, found through its run path, is there for a DAW too.
    ASSERT_TRUE (aparte.getChildFile ("libquorvel-aparte.so").copyFileTo (linux.getChildFile ("libquorvel-aparte.so")));
    ASSERT_TRUE (linux.getChildFile ("r.c").replaceWithText ("int quorvel_aparte (void);\nint raz (void) { return quorvel_aparte(); }\n"));
    // The loader replaces $ORIGIN with the folder of Raz.so itself, so the run path still holds
    // wherever the bundle is installed. The text must reach the linker unexpanded.
    ASSERT_TRUE (compilar ({ "-o", "Raz.so", "r.c", "-L.", "-lquorvel-aparte", "-Wl,-rpath,$ORIGIN" }, linux));
    ASSERT_TRUE (linux.getChildFile ("r.c").deleteFile());
    EXPECT_TRUE (gestor::comprobarCarga (bundle, "Raz").wasOk());
}

// The loader's list stops at the first library it cannot find, so a missing library would hide
// that the system's C library is too old, and installing it would not help: the version, which the
// libraries' own headers tell, is named first, whichever library of the bundle asks for it.
TEST_F (Carga, UnLinuxDemasiadoViejoSeNombraAntesQueLaBibliotecaQueFalta)
{
    // The test needs a library that is really absent here, so it takes one of these three that the
    // system lacks.
    const auto falta = bibliotecas::laQueFalta ({ "libsndfile.so.1", "libfftw3f.so.3", "libjack.so.0" });
    ASSERT_TRUE (falta.isNotEmpty()) << "a system with none of these libraries";
    const auto paquete = gestor::paqueteDe (falta);
    // With an empty package name the expected message would lose its last part, and the rows would
    // no longer check that it is added.
    ASSERT_TRUE (paquete.isNotEmpty());

    const auto nueva = bibliotecas::pidiendo (true);
    const auto nuevaYFalta = bibliotecas::pidiendo (true, falta);
    const auto vieja = bibliotecas::pidiendo (false);
    const auto viejaYFalta = bibliotecas::pidiendo (false, falta);
    ASSERT_GT (nuevaYFalta.getSize(), 0u) << "cc builds the fixtures";

    const auto linuxNuevo = juce::String::fromUTF8 ("Raz 2.0 necesita un Linux más nuevo que este (GLIBC_2.38)");
    const auto sinBiblioteca = "Raz 2.0: falta la biblioteca del sistema " + falta + paquete;

    struct Caso { const char* nombre; std::vector<juce::MemoryBlock> bibliotecas; juce::String mensaje; };
    // The third row is the hard one: the first library lacks a dependency and the second asks for
    // a newer GLIBC, so the check may not stop at the first problem it meets. The last row expects
    // an empty message, which means the bundle loads.
    const std::vector<Caso> casos {
        { "a newer GLIBC", { nueva }, linuxNuevo },
        { "a newer GLIBC and a missing library", { nuevaYFalta }, linuxNuevo },
        { "a missing library before another one's newer GLIBC", { viejaYFalta, nueva }, linuxNuevo },
        { "a missing library", { viejaYFalta }, sinBiblioteca },
        { "a missing library beside one that loads", { vieja, viejaYFalta }, sinBiblioteca },
        { "a GLIBC this system has", { vieja }, {} },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        bundle.deleteRecursively();

        // The libraries are named A.so, B.so and so on by position, so the order of a row is also
        // the order of their names.
        for (size_t i = 0; i < caso.bibliotecas.size(); ++i)
            escribir (bundle.getChildFile ("Contents/x86_64-linux/" + juce::String::charToString ((juce::juce_wchar) ('A' + i)) + ".so"),
                      caso.bibliotecas[i]);

        EXPECT_EQ (gestor::comprobarCarga (bundle, "Raz 2.0").getErrorMessage(), caso.mensaje);
    }

    // In English.
    ingles = true;
    bundle.deleteRecursively();
    escribir (bundle.getChildFile ("Contents/x86_64-linux/A.so"), nuevaYFalta);
    EXPECT_EQ (gestor::comprobarCarga (bundle, "Raz 2.0").getErrorMessage(), "Raz 2.0 needs a newer Linux than this one (GLIBC_2.38)");
    bundle.deleteRecursively();
    escribir (bundle.getChildFile ("Contents/x86_64-linux/A.so"), viejaYFalta);
    // The package text is asked for again because paquete was filled while the messages were in
    // Spanish.
    EXPECT_EQ (gestor::comprobarCarga (bundle, "Raz 2.0").getErrorMessage(),
               "Raz 2.0: the system library " + falta + " is missing" + gestor::paqueteDe (falta));
    // The flag outlives this test, and others compare Spanish messages.
    ingles = false;
}

TEST_F (Carga, ElPaqueteDeUnaBibliotecaSeNombraComoLoLlamaCadaDistribucion)
{
    struct Caso { const char* biblioteca; const char* es; const char* en; };
    // The Debian name comes first, and Fedora and Arch share one mention when they use the same
    // name, as with libxcb. The match is exact: without the final .1, or in capitals, a known
    // library gives an empty text, which adds nothing to the message.
    const std::vector<Caso> casos {
        { "libsndfile.so.1", " (paquete libsndfile1; en Fedora y Arch, libsndfile)", " (package libsndfile1; on Fedora and Arch, libsndfile)" },
        { "libGL.so.1", " (paquete libgl1; en Fedora, libglvnd-glx; en Arch, libglvnd)", " (package libgl1; on Fedora, libglvnd-glx; on Arch, libglvnd)" },
        { "libfftw3f.so.3", " (paquete libfftw3-single3; en Fedora, fftw-libs-single; en Arch, fftw)",
          " (package libfftw3-single3; on Fedora, fftw-libs-single; on Arch, fftw)" },
        { "libxcb.so.1", " (paquete libxcb1; en Fedora y Arch, libxcb)", " (package libxcb1; on Fedora and Arch, libxcb)" },
        { "libX11.so.6", " (paquete libx11-6; en Fedora, libX11; en Arch, libx11)", " (package libx11-6; on Fedora, libX11; on Arch, libx11)" },
        { "libfreetype.so.6", " (paquete libfreetype6; en Fedora, freetype; en Arch, freetype2)",
          " (package libfreetype6; on Fedora, freetype; on Arch, freetype2)" },
        { "libquorvel-aparte.so", "", "" },
        { "libsndfile.so", "", "" },
        { "LIBSNDFILE.SO.1", "", "" },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.biblioteca);
        EXPECT_EQ (gestor::paqueteDe (caso.biblioteca), caso.es);
        // The language changes between two calls for the same library, so the text must be chosen
        // on each call and not kept from the first.
        ingles = true;
        EXPECT_EQ (gestor::paqueteDe (caso.biblioteca), caso.en);
        // It goes back to Spanish within the loop because the next row starts with the Spanish
        // text.
        ingles = false;
    }
}
