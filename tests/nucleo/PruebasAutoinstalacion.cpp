/*
 * Checks how the program installs itself for one user, from the text of its desktop entry to the
 * folders it picks. The fixture lays out a home folder with a runnable marker program in it, and
 * its tests hand that program to colocarEnCarpetaDeUsuario. They then compare the copy, the menu
 * entry and the desktop entry on disk, and learn from the marcador.txt beside the copy whether it
 * was started. That start goes on after the call returns, so tests wait with arrancoEn before they
 * take a snapshot or delete the mark. The last test leaves the install aside and drives the folder
 * lookups through environment variables and user-dirs.dirs files.
 */
#include <Arbol.h>
#include <Autoinstalacion.h>
#include <ConLimite.h>
#include <Entorno.h>
#include <EntradaEscritorio.h>
#include <Hogar.h>
#include <Marcadores.h>
#include <Proceso.h>
#include <disco/CarpetasUsuario.h>
#include <gtest/gtest.h>

#include <optional>
#include <pwd.h>
#include <unistd.h>

TEST (EntradaEscritorio, ExecCitaLaRutaComoPideElFormato)
{
    struct Caso { const char* ruta; const char* valor; };
    // Two layers of escaping meet here. Quoting puts a backslash before a quote, backtick, dollar
    // or backslash, and the entry file's own string rule then doubles each backslash. So a" is
    // written as a, two backslashes and the quote, and a single backslash ends up as four. A
    // percent sign is doubled because it would start a field code, and a line feed takes the
    // string rule alone.
    const std::vector<Caso> casos {
        { "/home/ana/.local/share/Quorvel/Quorvel", "\"/home/ana/.local/share/Quorvel/Quorvel\"" },
        { "/home/ana maria/Quorvel", "\"/home/ana maria/Quorvel\"" },
        { "/home/a\"b/Quorvel", "\"/home/a\\\\\"b/Quorvel\"" },
        { "/home/a`b/Quorvel", "\"/home/a\\\\`b/Quorvel\"" },
        { "/home/a$b/Quorvel", "\"/home/a\\\\$b/Quorvel\"" },
        { "/home/a\\b/Quorvel", "\"/home/a\\\\\\\\b/Quorvel\"" },
        { "/home/100%/Quorvel", "\"/home/100%%/Quorvel\"" },
        { "/home/a\nb/Quorvel", "\"/home/a\\nb/Quorvel\"" },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.ruta);
        EXPECT_EQ (valorExec (caso.ruta), caso.valor);
        // Reading the value back must give the very path that went in, so the two functions have
        // to change together.
        EXPECT_EQ (rutaDeExec (valorExec (caso.ruta)), caso.ruta);
    }

    EXPECT_EQ (rutaDeExec ("\"/a\"b\""), "") << "a quote inside must be escaped";
    EXPECT_EQ (rutaDeExec ("\"/a %f\""), "") << "a field code is no path";
    // Only the quoted form is read back; any value that cannot be read gives an empty text, not an
    // error.
    EXPECT_EQ (rutaDeExec ("/sin/comillas"), "");
}

// The whole text is compared, so the order of the keys and the last line feed count too. In the
// second path the backslash is doubled under Path= but the percent sign stays single, since field
// codes have a meaning in Exec alone.
TEST (EntradaEscritorio, TextoLineaALinea)
{
    EXPECT_EQ (textoEntradaEscritorio (juce::File ("/home/ana/.local/share/Quorvel/Quorvel")),
               "[Desktop Entry]\nType=Application\nName=Quorvel\n"
               "Comment=Instala y actualiza los plugins de Quorvel\nComment[en]=Installs and updates Quorvel plugins\n"
               "Exec=\"/home/ana/.local/share/Quorvel/Quorvel\"\nTerminal=false\nCategories=AudioVideo;Audio;\n");

    // A "%" in the path: the program is started by its name from its folder.
    EXPECT_TRUE (textoEntradaEscritorio (juce::File ("/home/100%\\x/.local/share/Quorvel/Quorvel"))
                     .contains ("\nPath=/home/100%\\\\x/.local/share/Quorvel\nExec=env \"./Quorvel\"\nTerminal=false\n"));
}

class Autoinstalacion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vaciarHogar();
        ASSERT_TRUE (descargas.createDirectory().wasOk() && escritorio.createDirectory().wasOk());
        // The marker program plays the download. Tests tell that a copy of it ran by the
        // marcador.txt in the copy's folder.
        ASSERT_TRUE (juce::File (QUORVEL_MARCADOR).copyFileTo (programa));
        ASSERT_TRUE (programa.setExecutePermission (true));
    }

    // The paths below are built from this one, and members are initialised in the order they are
    // declared, so it has to stay first. They are just names until SetUp makes the folders.
    juce::File hogar { "~" };
    juce::File descargas = hogar.getChildFile ("Descargas");
    juce::File escritorio = hogar.getChildFile ("Escritorio");
    juce::File programa = descargas.getChildFile ("Quorvel");
    juce::File datos = hogar.getChildFile (".local/share");
    // The place of the copy is asked of the code under test, so the tests follow it if the layout
    // inside the data folder changes.
    juce::File copia = ejecutableDeUsuario (datos);
    juce::File menu = datos.getChildFile ("applications/quorvel.desktop");
    juce::File enEscritorio = escritorio.getChildFile ("quorvel.desktop");
};

TEST_F (Autoinstalacion, DesdeOtraCarpetaSeCopiaEscribeLasEntradasYArranca)
{
    ASSERT_TRUE (colocarEnCarpetaDeUsuario (programa, datos, escritorio));

    EXPECT_EQ (bytesDe (copia), bytesDe (programa));
    // The modes are octal. The copy must be runnable and the menu entry is just read, but the
    // entry on the desktop needs the execute bit too, because some desktops refuse to launch one
    // without it.
    EXPECT_EQ (modoDe (copia), 0755);
    EXPECT_EQ (modoDe (menu), 0644);
    EXPECT_EQ (modoDe (enEscritorio), 0755);

    // Line feeds alone, and a text every menu takes.
    const auto texto = textoEntradaEscritorio (copia);
    EXPECT_EQ (menu.loadFileAsString(), texto);
    EXPECT_EQ (enEscritorio.loadFileAsString(), texto);
    EXPECT_FALSE (menu.loadFileAsString().containsChar ('\r'));

    for (const auto& entrada : { menu, enEscritorio })
    {
        Proceso validar ({ "desktop-file-validate", entrada.getFullPathName() });
        ASSERT_TRUE (validar.esperarFin (10000));
        // The exit code alone is not enough: the validator can print a warning or a hint and still
        // return 0, so its output must be empty as well.
        EXPECT_EQ (validar.codigo(), 0) << validar.salida();
        EXPECT_EQ (validar.salida(), "");
    }

    EXPECT_TRUE (arrancoEn (copia.getParentDirectory()));
    // A name that starts with a dot here would be a temporary copy that was never moved into place
    // or removed.
    EXPECT_TRUE (copia.getParentDirectory().findChildFiles (juce::File::findFiles, false, ".*").isEmpty());
}

TEST_F (Autoinstalacion, SinCarpetaDeEscritorioSoloLaEntradaDelMenu)
{
    // A missing desktop folder is no failure: the call still returns true, and it must not create
    // the folder.
    escritorio.deleteRecursively();
    ASSERT_TRUE (colocarEnCarpetaDeUsuario (programa, datos, escritorio));
    EXPECT_TRUE (menu.existsAsFile());
    EXPECT_FALSE (escritorio.exists());
}

TEST_F (Autoinstalacion, DesdeLaCopiaDelUsuarioOUnEnlaceANadaSeEscribe)
{
    ASSERT_TRUE (colocarEnCarpetaDeUsuario (programa, datos, escritorio));
    ASSERT_TRUE (arrancoEn (copia.getParentDirectory()));
    // The snapshot waits for the first start, or the marcador.txt written late would look like a
    // change. The bin folder is left out because the link made below goes there.
    const auto antes = huella (hogar, { "bin" });

    const auto enlace = hogar.getChildFile ("bin/quorvel");
    ASSERT_TRUE (enlace.getParentDirectory().createDirectory().wasOk());
    ASSERT_EQ (::symlink (copia.getFullPathName().toRawUTF8(), enlace.getFullPathName().toRawUTF8()), 0);

    // A home folder reached through a link of its own gives the copy another path.
    const auto otroHogar = hogar.getSiblingFile (hogar.getFileName() + "-enlace");
    // This link lies beside the home folder and not inside it, so the snapshot cannot see it and
    // the test removes it itself.
    ASSERT_EQ (::symlink (hogar.getFullPathName().toRawUTF8(), otroHogar.getFullPathName().toRawUTF8()), 0);

    EXPECT_FALSE (colocarEnCarpetaDeUsuario (copia, datos, escritorio));
    EXPECT_FALSE (colocarEnCarpetaDeUsuario (enlace, datos, escritorio));
    // The program and its target are the same file under two different paths. Comparing the path
    // texts would miss that and copy the file onto itself.
    EXPECT_FALSE (colocarEnCarpetaDeUsuario (copia, otroHogar.getChildFile (".local/share"), escritorio));
    ::unlink (otroHogar.getFullPathName().toRawUTF8());
    EXPECT_EQ (huella (hogar, { "bin" }), antes);
}

TEST_F (Autoinstalacion, UnaCopiaEnMarchaConservaSuArchivo)
{
    ASSERT_TRUE (colocarEnCarpetaDeUsuario (programa, datos, escritorio));

    // A program running from the copy holds its file open.
    juce::FileInputStream enMarcha (copia);
    ASSERT_TRUE (enMarcha.openedOk());
    const auto antes = bytesDe (copia);

    // The added text makes the new program differ from the installed copy, so a second install
    // that did nothing would fail the comparison below.
    ASSERT_TRUE (programa.appendText ("otra versión"));
    ASSERT_TRUE (colocarEnCarpetaDeUsuario (programa, datos, escritorio));

    EXPECT_EQ (bytesDe (copia), bytesDe (programa));
    juce::MemoryOutputStream leido;
    // The stream was opened before the second install and is read here from its start to its end.
    // It still gives the old bytes only if the new copy came in as another file under the same
    // name; writing over the old one would change what a running program reads.
    leido.writeFromInputStream (enMarcha, -1);
    // The bytes read are put in the same base64 form that bytesDe returns, so the two texts can be
    // compared.
    EXPECT_EQ (leido.getMemoryBlock().toBase64Encoding(), antes);
}

TEST_F (Autoinstalacion, UnaCopiaFallidaNoEscribeNiArrancaNada)
{
    ASSERT_TRUE (colocarEnCarpetaDeUsuario (programa, datos, escritorio));
    // The first start must be over before its mark is deleted, or the mark could come back later
    // and pass for a second start.
    ASSERT_TRUE (arrancoEn (copia.getParentDirectory()));
    copia.getSiblingFile ("marcador.txt").deleteFile();
    menu.deleteFile();
    enEscritorio.deleteFile();
    // The 200000 bytes added here exceed the limit of 100000 given below, however small the marker
    // program is, so the copy cannot be completed.
    ASSERT_TRUE (programa.appendText (juce::String::repeatedString ("x", 200000)));
    const auto antes = huella (hogar, { "Descargas" });

    // The install runs in a process of its own so that the limit does not bind the test program.
    // Its result comes back as text, hence the quoted false.
    EXPECT_EQ (enProcesoConLimite (100000, { "autoinstalar", programa.getFullPathName(), datos.getFullPathName(), escritorio.getFullPathName() }),
               "false");
    // A program started by mistake needs a moment to leave its mark; without this pause the checks
    // below could pass too early.
    juce::Thread::sleep (300);
    EXPECT_EQ (huella (hogar, { "Descargas" }), antes) << "the previous copy stays whole, and no entry is written";
    EXPECT_FALSE (copia.getSiblingFile ("marcador.txt").exists()) << "nothing was started";
}

TEST_F (Autoinstalacion, CadaEntradaArrancaElArchivoJustoAunqueLaRutaTengaDeTodo)
{
    // Quotes, backticks, $( and backslashes mean something to a shell or to the quoting, and % to
    // the field codes. For the long rows, 4045 bytes plus the 42 of
    // "/.local/share/applications/quorvel.desktop" make 4087, just under the 4096 of PATH_MAX,
    // which counts the closing zero.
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
        // Both sides must agree: a path filled up with the letter h measures exactly 4045 bytes,
        // and the others do not. This catches a wrong fill before the test relies on it.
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
            // The install and the entry before this one left their mark too. It is removed before
            // each launch, so the start seen below can come from this entry alone.
            suCopia.getSiblingFile ("marcador.txt").deleteFile();
            // The entry is launched through GLib's own reader, so the escaping is judged by a real
            // desktop parser and not just by rutaDeExec.
            Proceso gio ({ "gio", "launch", entrada.getFullPathName() });
            ASSERT_TRUE (gio.esperarFin (10000));
            EXPECT_EQ (gio.codigo(), 0) << gio.salida();
            EXPECT_TRUE (arrancoEn (suCopia.getParentDirectory()));
        }
    }
}

TEST_F (Autoinstalacion, LasCarpetasDelUsuarioSonLasQueUsaSuEscritorio)
{
    const auto h = hogar.getChildFile ("casa");
    const auto config = h.getChildFile ("conf");
    // Creating the file also creates its parent, the home folder that most rows use. A row further
    // down passes the file itself as the home.
    ASSERT_TRUE (h.getChildFile ("un archivo").create().wasOk());

    struct Caso
    {
        const char* nombre;
        std::optional<juce::String> home, datosXdg, configXdg;   // unset when none
        std::vector<std::pair<juce::File, juce::String>> archivos;   // written before the row, removed after it
        // An empty File means that no folder is expected. When that is the home, the other two are
        // not compared.
        juce::File esperadoHogar, esperadoDatos, esperadoEscritorio;
    };

    const auto dirs = [] (const juce::File& carpeta) { return carpeta.getChildFile ("user-dirs.dirs"); };
    const auto enConfig = dirs (h.getChildFile (".config"));
    const auto local = h.getChildFile (".local/share");
    const auto escritorioComun = h.getChildFile ("Desktop");

    // With no HOME, the home folder of this user in the password database.
    const auto* usuario = ::getpwuid (::getuid());
    // The account running the tests may have no entry in the password database, or one whose
    // folder does not exist. The rows without a HOME then expect no home at all.
    const juce::File delSistema (usuario != nullptr && juce::File (usuario->pw_dir).isDirectory() ? juce::String (usuario->pw_dir) : juce::String());
    const std::vector<juce::File> sinNada { delSistema, delSistema == juce::File() ? juce::File() : delSistema.getChildFile (".local/share"),
                                            delSistema == juce::File() ? juce::File() : delSistema.getChildFile ("Desktop") };

    // Only absolute paths count, so a relative or empty variable acts as if unset. In
    // user-dirs.dirs the last usable line wins: after "$HOME/Mesa", a relative "Mesa" and an
    // unquoted $HOME/Otra are passed over and Mesa stays. In the row with escapes, \"mesa\" \$1 is
    // read as "mesa" $1, and the spaces before the key do no harm.
    const std::vector<Caso> casos {
        { "no HOME", {}, {}, {}, {}, sinNada[0], sinNada[1], sinNada[2] },
        { "an empty HOME", "", {}, {}, {}, sinNada[0], sinNada[1], sinNada[2] },
        { "nothing set", h.getFullPathName(), {}, {}, {}, h, local, escritorioComun },
        { "an absolute data home", h.getFullPathName(), "/srv/datos de ana", {}, {}, h, juce::File ("/srv/datos de ana"), escritorioComun },
        { "a relative data home is unset", h.getFullPathName(), "datos", {}, {}, h, local, escritorioComun },
        { "an empty data home is unset", h.getFullPathName(), "", {}, {}, h, local, escritorioComun },
        { "user-dirs.dirs in .config", h.getFullPathName(), {}, {},
          { { enConfig, "# made by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\nXDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n" } },
          h, local, h.getChildFile ("Escritorio") },
        { "user-dirs.dirs in the config home, .config's ignored", h.getFullPathName(), {}, config.getFullPathName(),
          { { enConfig, "XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n" }, { dirs (config), "XDG_DESKTOP_DIR=\"/srv/mesa\"\n" } },
          h, local, juce::File ("/srv/mesa") },
        { "a relative config home is unset", h.getFullPathName(), {}, "conf",
          { { enConfig, "XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n" }, { dirs (config), "XDG_DESKTOP_DIR=\"/srv/mesa\"\n" } },
          h, local, h.getChildFile ("Escritorio") },
        { "the last line counts, escapes are read", h.getFullPathName(), {}, {},
          { { enConfig, "XDG_DESKTOP_DIR=\"$HOME/Primero\"\n  XDG_DESKTOP_DIR=\"$HOME/Mi \\\"mesa\\\" \\$1\"\n" } },
          h, local, h.getChildFile ("Mi \"mesa\" $1") },
        { "a value that is no path is skipped", h.getFullPathName(), {}, {},
          { { enConfig, "XDG_DESKTOP_DIR=\"$HOME/Mesa\"\nXDG_DESKTOP_DIR=\"Mesa\"\nXDG_DESKTOP_DIR=$HOME/Otra\n" } },
          h, local, h.getChildFile ("Mesa") },
        { "the home itself turns the desktop off", h.getFullPathName(), {}, {}, { { enConfig, "XDG_DESKTOP_DIR=\"$HOME/\"\n" } },
          h, local, juce::File() },
        { "a home that does not exist", h.getChildFile ("no existe").getFullPathName(), {}, {}, {}, {}, {}, {} },
        { "a home that is a file", h.getChildFile ("un archivo").getFullPathName(), {}, {}, {}, {}, {}, {} },
        { "a relative home", "casa", {}, {}, {}, {}, {}, {} },
        { "a home written with a tilde", "~/casa", {}, {}, {}, {}, {}, {} },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);

        for (const auto& [archivo, texto] : caso.archivos)
            ASSERT_TRUE (archivo.getParentDirectory().createDirectory().wasOk() && archivo.replaceWithText (texto));

        {
            // The pointer leads into the string held by the row, which outlives the calls below. A
            // null stands for a variable that is not set, which differs from an empty one.
            const auto valor = [] (const std::optional<juce::String>& v) { return v.has_value() ? v->toRawUTF8() : nullptr; };
            const VariableEntorno home ("HOME", valor (caso.home));
            const VariableEntorno datosXdg ("XDG_DATA_HOME", valor (caso.datosXdg));
            // All three variables are given in every row, even when unset, so that the settings of
            // whoever runs the tests cannot change the result.
            const VariableEntorno configXdg ("XDG_CONFIG_HOME", valor (caso.configXdg));

            const auto encontrado = gestor::carpetaPersonal();
            EXPECT_EQ (encontrado, caso.esperadoHogar);

            if (encontrado != juce::File())
            {
                EXPECT_EQ (gestor::carpetaDatos (encontrado), caso.esperadoDatos);
                EXPECT_EQ (gestor::carpetaEscritorio (encontrado), caso.esperadoEscritorio);
            }
        }

        // A user-dirs.dirs left behind would be read by the next rows and move their desktop
        // folder.
        for (const auto& [archivo, texto] : caso.archivos)
            ASSERT_TRUE (archivo.deleteFile());
    }
}
