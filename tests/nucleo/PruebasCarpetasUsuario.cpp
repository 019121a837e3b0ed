/*
 * Puts a table of environments through the three folder lookups, gestor::carpetaPersonal,
 * carpetaDatos and carpetaEscritorio, and compares what each gives with the folders expected. A
 * row writes its files, sets HOME, XDG_DATA_HOME and XDG_CONFIG_HOME for the length of an inner
 * block, asks for the home, and hands that home to the other two lookups. The rows share one
 * folder on disk, so a row has to delete what it wrote before the next one starts.
 */
#include <Entorno.h>
#include <Hogar.h>
#include <disco/CarpetasUsuario.h>
#include <gtest/gtest.h>

#include <optional>
#include <pwd.h>
#include <unistd.h>

// The folders the per-user placement (app/Autoinstalacion) writes to, under that suite's name.
TEST (Autoinstalacion, LasCarpetasDelUsuarioSonLasQueUsaSuEscritorio)
{
    // The home folder is resolved here, before any row changes HOME, because juce::File expands
    // "~" from that variable.
    vaciarHogar();
    const juce::File hogar ("~");
    const auto h = hogar.getChildFile ("casa");
    const auto config = h.getChildFile ("conf");
    // Serves the row whose HOME is a regular file. Creating it also creates its parent, "casa",
    // which the rows with a valid home need to exist.
    ASSERT_TRUE (h.getChildFile ("un archivo").create().wasOk());

    struct Caso
    {
        const char* nombre;
        // An optional keeps "not set" apart from "set to nothing": {} leaves the variable out,
        // while "" gives it an empty value, and both cases have rows.
        std::optional<juce::String> home, datosXdg, configXdg;   // unset when none
        std::vector<std::pair<juce::File, juce::String>> archivos;   // written before the row, removed after it
        // An empty juce::File stands for "no such folder".
        juce::File esperadoHogar, esperadoDatos, esperadoEscritorio;
    };

    const auto dirs = [] (const juce::File& carpeta) { return carpeta.getChildFile ("user-dirs.dirs"); };
    const auto enConfig = dirs (h.getChildFile (".config"));
    const auto local = h.getChildFile (".local/share");
    const auto escritorioComun = h.getChildFile ("Desktop");

    // With no HOME, the home folder of this user in the password database.
    const auto* usuario = ::getpwuid (::getuid());
    // Stays empty when the user has no entry or the entry's folder is not on disk, so the test
    // also runs on accounts without a home.
    const juce::File delSistema (usuario != nullptr && juce::File (usuario->pw_dir).isDirectory() ? juce::String (usuario->pw_dir) : juce::String());
    // In the order home, data, desktop. The two subfolders are derived only from a real home, so
    // an empty one stays empty in all three.
    const std::vector<juce::File> sinNada { delSistema, delSistema == juce::File() ? juce::File() : delSistema.getChildFile (".local/share"),
                                            delSistema == juce::File() ? juce::File() : delSistema.getChildFile ("Desktop") };

    // In the row with escapes, the second line wins over "Primero" and its value \"mesa\" \$1 is
    // read as "mesa" $1. In the row after it, "Mesa" is relative and $HOME/Otra has no quotes, so
    // the earlier $HOME/Mesa stands.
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
            // The pointer belongs to the string inside the row, which outlives the block below;
            // taking the optional by reference avoids pointing into a copy.
            const auto valor = [] (const std::optional<juce::String>& v) { return v.has_value() ? v->toRawUTF8() : nullptr; };
            const VariableEntorno home ("HOME", valor (caso.home));
            const VariableEntorno datosXdg ("XDG_DATA_HOME", valor (caso.datosXdg));
            const VariableEntorno configXdg ("XDG_CONFIG_HOME", valor (caso.configXdg));

            const auto encontrado = gestor::carpetaPersonal();
            EXPECT_EQ (encontrado, caso.esperadoHogar);

            // Without a home there is nothing to pass on, so those rows check the home alone.
            if (encontrado != juce::File())
            {
                EXPECT_EQ (gestor::carpetaDatos (encontrado), caso.esperadoDatos);
                EXPECT_EQ (gestor::carpetaEscritorio (encontrado), caso.esperadoEscritorio);
            }
        }

        // A user-dirs.dirs left behind would decide the desktop of the rows that follow.
        for (const auto& [archivo, texto] : caso.archivos)
            ASSERT_TRUE (archivo.deleteFile());
    }
}
