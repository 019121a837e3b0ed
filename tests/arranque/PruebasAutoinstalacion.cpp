/*
 * Puts a small marker program from a downloads folder into the user's data folder with
 * colocarEnCarpetaDeUsuario, then checks the copy, both desktop entries, the icon and the start
 * that follows. The fixture lays out an emptied home for each test. The proof of a start is
 * marcador.txt beside the copy, so tests that expect a new start, or none, delete it first. Where
 * nothing may change, huella is taken before and after and the two are compared.
 */
#include <Arbol.h>
#include <Autoinstalacion.h>
#include <ConLimite.h>
#include <EntradaEscritorio.h>
#include <Hogar.h>
#include <Marcadores.h>
#include <Plazos.h>
#include <Proceso.h>
#include <gtest/gtest.h>

#include <unistd.h>

class Autoinstalacion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vaciarHogar();
        ASSERT_TRUE (descargas.createDirectory().wasOk() && escritorio.createDirectory().wasOk());
        ASSERT_TRUE (juce::File (QUORVEL_MARCADOR).copyFileTo (programa));
        ASSERT_TRUE (programa.setExecutePermission (true));
    }

    // Members are initialised in the order they are declared and the later paths are built from
    // earlier ones, so datos has to stay above copia and menu, and escritorio above enEscritorio.
    // They just name files; SetUp creates the two folders and the program.
    juce::File hogar { "~" };
    juce::File descargas = hogar.getChildFile ("Descargas");
    juce::File escritorio = hogar.getChildFile ("Escritorio");
    juce::File programa = descargas.getChildFile ("Quorvel");
    juce::File datos = hogar.getChildFile (".local/share");
    juce::File copia = ejecutableDeUsuario (datos);
    juce::File menu = datos.getChildFile ("applications/quorvel.desktop");
    juce::File enEscritorio = escritorio.getChildFile ("quorvel.desktop");
};

TEST_F (Autoinstalacion, DesdeOtraCarpetaSeCopiaEscribeLasEntradasYArranca)
{
    // Eight bytes of PNG signature and the six of " icono" make 14. The length is given by hand so
    // that the literal's closing zero stays out.
    const juce::MemoryBlock icono ("\x89PNG\r\n\x1a\n icono", 14);
    ASSERT_TRUE (colocarEnCarpetaDeUsuario (programa, datos, escritorio, icono));

    EXPECT_EQ (bytesDe (copia), bytesDe (programa));
    EXPECT_EQ (modoDe (copia), 0755);
    EXPECT_EQ (modoDe (menu), 0644);
    EXPECT_EQ (modoDe (enEscritorio), 0755);

    // Line feeds alone, and a text every menu takes.
    const auto texto = textoEntradaEscritorio (copia);
    EXPECT_EQ (menu.loadFileAsString(), texto);
    EXPECT_EQ (enEscritorio.loadFileAsString(), texto);
    // juce::File::replaceWithText turns line ends into CR LF unless told otherwise, so an entry
    // written with its defaults would fail here.
    EXPECT_FALSE (menu.loadFileAsString().containsChar ('\r'));

    // The icon the entries name, in the user's icon theme, as given.
    const auto archivoIcono = datos.getChildFile ("icons/hicolor/256x256/apps/quorvel.png");
    EXPECT_EQ (iconoDeUsuario (datos), archivoIcono);
    EXPECT_EQ (bytesDe (archivoIcono), icono);
    EXPECT_EQ (modoDe (archivoIcono), 0644);
    EXPECT_TRUE (texto.contains ("\nIcon=quorvel\n"));

    for (const auto& entrada : { menu, enEscritorio })
    {
        Proceso validar ({ "desktop-file-validate", entrada.getFullPathName() });
        ASSERT_TRUE (validar.esperarFin (10000));
        EXPECT_EQ (validar.codigo(), 0) << validar.salida();
        EXPECT_EQ (validar.salida(), "");
    }

    EXPECT_TRUE (arrancoEn (copia.getParentDirectory()));
    EXPECT_TRUE (copia.getParentDirectory().findChildFiles (juce::File::findFiles, false, ".*").isEmpty());
}

TEST_F (Autoinstalacion, SinCarpetaDeEscritorioSoloLaEntradaDelMenu)
{
    escritorio.deleteRecursively();
    ASSERT_TRUE (colocarEnCarpetaDeUsuario (programa, datos, escritorio));
    EXPECT_TRUE (menu.existsAsFile());
    EXPECT_FALSE (escritorio.exists());
}

TEST_F (Autoinstalacion, DesdeLaCopiaDelUsuarioOUnEnlaceANadaSeEscribe)
{
    ASSERT_TRUE (colocarEnCarpetaDeUsuario (programa, datos, escritorio));
    ASSERT_TRUE (arrancoEn (copia.getParentDirectory()));
    // Taken after arrancoEn, so that the started program's marker is already counted. bin is left
    // out because the link made next lives there.
    const auto antes = huella (hogar, { "bin" });

    const auto enlace = hogar.getChildFile ("bin/quorvel");
    ASSERT_TRUE (enlace.getParentDirectory().createDirectory().wasOk());
    ASSERT_EQ (::symlink (copia.getFullPathName().toRawUTF8(), enlace.getFullPathName().toRawUTF8()), 0);

    // A home folder reached through a link of its own gives the copy another path.
    const auto otroHogar = hogar.getSiblingFile (hogar.getFileName() + "-enlace");
    ASSERT_EQ (::symlink (hogar.getFullPathName().toRawUTF8(), otroHogar.getFullPathName().toRawUTF8()), 0);

    // The same file is reached by its own path, by a link in bin, and through a data folder behind
    // a linked home. Comparing path texts would recognise just the first, so the links have to be
    // resolved.
    EXPECT_FALSE (colocarEnCarpetaDeUsuario (copia, datos, escritorio));
    EXPECT_FALSE (colocarEnCarpetaDeUsuario (enlace, datos, escritorio));
    EXPECT_FALSE (colocarEnCarpetaDeUsuario (copia, otroHogar.getChildFile (".local/share"), escritorio));
    ::unlink (otroHogar.getFullPathName().toRawUTF8());
    EXPECT_EQ (huella (hogar, { "bin" }), antes);
}

TEST_F (Autoinstalacion, UnaCopiaEnMarchaConservaSuArchivo)
{
    ASSERT_TRUE (colocarEnCarpetaDeUsuario (programa, datos, escritorio));

    // A program running from the copy holds its file open.
    juce::FileInputStream enMarcha (copia);
    // On Linux an open stream goes on reading the file it opened even after another is renamed
    // over its path. Were the copy rewritten in place, the read at the end would not give the old
    // bytes.
    ASSERT_TRUE (enMarcha.openedOk());
    const auto antes = bytesDe (copia);

    ASSERT_TRUE (programa.appendText ("otra versión"));
    ASSERT_TRUE (colocarEnCarpetaDeUsuario (programa, datos, escritorio));

    EXPECT_EQ (bytesDe (copia), bytesDe (programa));
    juce::MemoryOutputStream leido;
    leido.writeFromInputStream (enMarcha, -1);
    EXPECT_EQ (leido.getMemoryBlock().toBase64Encoding(), antes);
}

TEST_F (Autoinstalacion, UnaCopiaFallidaNoEscribeNiArrancaNada)
{
    ASSERT_TRUE (colocarEnCarpetaDeUsuario (programa, datos, escritorio));
    ASSERT_TRUE (arrancoEn (copia.getParentDirectory()));
    copia.getSiblingFile ("marcador.txt").deleteFile();
    menu.deleteFile();
    enEscritorio.deleteFile();
    // The program now takes more than 200000 bytes, twice the 100000 that the child process below
    // is limited to, so its copy cannot be finished.
    ASSERT_TRUE (programa.appendText (juce::String::repeatedString ("x", 200000)));
    const auto antes = huella (hogar, { "Descargas" });

    EXPECT_EQ (enProcesoConLimite (100000, { "autoinstalar", programa.getFullPathName(), datos.getFullPathName(), escritorio.getFullPathName() }),
               "false");
    // Leaves time before looking: a program started by mistake would need a moment to write its
    // marker.
    dejarPasarSinMensajes();
    EXPECT_EQ (huella (hogar, { "Descargas" }), antes) << "the previous copy stays whole, and no entry is written";
    EXPECT_FALSE (copia.getSiblingFile ("marcador.txt").exists()) << "nothing was started";
}

TEST_F (Autoinstalacion, CadaEntradaArrancaElArchivoJustoAunqueLaRutaTengaDeTodo)
{
    // The long case in numbers: 4045 bytes plus the 42 of
    // "/.local/share/applications/quorvel.desktop" make 4087, and Linux takes paths of up to 4095
    // bytes.
    const std::vector<juce::File> hogares {
        hogar.getChildFile ("casa con blancos"), hogar.getChildFile ("casa \"con\" comillas"),
        hogar.getChildFile ("casa `con` acentos graves"), hogar.getChildFile ("casa $(con) dolar"),
        hogar.getChildFile ("casa \\con\\ barras"),
        hogar.getChildFile ("casa al 100% = %f %% %"),
        // The menu entry's path comes within a few bytes of the longest path the system takes.
        rutaDeLargo (hogar.getChildFile ("larga"), 4045),
        rutaDeLargo (hogar.getChildFile ("larga y al 100%"), 4045),
    };

    for (const auto& otra : hogares)
    {
        SCOPED_TRACE (otra.getFullPathName().substring (0, 300));
        // Checks the table itself: a path with the filler "hhh" must measure exactly 4045 bytes,
        // and one without it must not.
        ASSERT_EQ (otra.getFullPathName().getNumBytesAsUTF8() == 4045, otra.getFullPathName().contains ("hhh"));
        ASSERT_TRUE (otra.getChildFile ("Escritorio").createDirectory().wasOk());
        ASSERT_TRUE (colocarEnCarpetaDeUsuario (programa, otra.getChildFile (".local/share"), otra.getChildFile ("Escritorio")));
        const auto suCopia = ejecutableDeUsuario (otra.getChildFile (".local/share"));
        ASSERT_TRUE (arrancoEn (suCopia.getParentDirectory()));

        for (const auto& entrada : { otra.getChildFile (".local/share/applications/quorvel.desktop"), otra.getChildFile ("Escritorio/quorvel.desktop") })
        {
            SCOPED_TRACE (entrada.getFileName());
            ASSERT_TRUE (entrada.existsAsFile());
            EXPECT_EQ (entrada.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no hidden copy is left";
            Proceso validar ({ "desktop-file-validate", entrada.getFullPathName() });
            ASSERT_TRUE (validar.esperarFin (10000));
            EXPECT_EQ (validar.codigo(), 0) << validar.salida();
            // The marker goes before each launch, so that the one found afterwards comes from gio
            // and not from the start made while placing the copy or from the entry before. That is
            // why arrancoEn is awaited above first.
            suCopia.getSiblingFile ("marcador.txt").deleteFile();
            Proceso gio ({ "gio", "launch", entrada.getFullPathName() });
            ASSERT_TRUE (gio.esperarFin (10000));
            EXPECT_EQ (gio.codigo(), 0) << gio.salida();
            EXPECT_TRUE (arrancoEn (suCopia.getParentDirectory()));
        }
    }
}
