/*
 * Exercises the disk helpers on real folders: the private work folder, deleting and copying trees,
 * a folder handle that refuses links, and replacing one or several files as a whole. Most tests
 * build a small tree with files and links, take the huella of what must stay as it was, make the
 * call and compare again. Full disks come from repeating the call in a child process under a
 * file-size limit. One case gives files to another owner, so it has to run as root.
 */
#include "EnDisco.h"
#include <Arbol.h>
#include <ConLimite.h>
#include <SinCortar.h>
#include <disco/CarpetaTrabajo.h>
#include <disco/Disco.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

TEST_F (Disco, LaCarpetaDeTrabajoEsPropiaSoloDelUsuarioYSeVaConElTrabajo)
{
    const auto muerto = temporal.getChildFile ("QuorvelGestor-muerto");
    escribir (muerto.getChildFile ("resto/de/antes.zip"), "viejo");
    // chmod is not subject to the umask, so the leftover really is open to everyone. It must be
    // removed all the same: its mode does not protect it.
    ASSERT_EQ (::chmod (muerto.getFullPathName().toRawUTF8(), 0777), 0);

    // Stays alive to the end of the test and so keeps its folder locked while otra.crear clears
    // leftovers with the same prefix.
    gestor::CarpetaTrabajo viva;
    ASSERT_TRUE (viva.crear (trabajo).wasOk());
    EXPECT_FALSE (muerto.exists()) << "a dead job's folder of this account is removed";
    escribir (viva.ruta().getChildFile ("en/curso.zip"), "de un trabajo vivo");

    // Declared outside the block so that the path can still be checked once otra is destroyed.
    juce::File ruta;
    {
        gestor::CarpetaTrabajo otra;
        ASSERT_TRUE (otra.crear (trabajo).wasOk());
        ruta = otra.ruta();

        EXPECT_NE (ruta, viva.ruta());
        EXPECT_EQ (ruta.getParentDirectory(), temporal);
        EXPECT_TRUE (ruta.getFileName().startsWith ("QuorvelGestor-"));
        EXPECT_TRUE (ruta.isDirectory());
        EXPECT_EQ (ruta.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        EXPECT_EQ (modoDe (ruta), 0700);
        EXPECT_EQ (viva.ruta().getChildFile ("en/curso.zip").loadFileAsString(), "de un trabajo vivo")
            << "a living job's folder, locked, is left alone";
    }

    // Leaving the block destroyed otra, and its folder went with it; the one held by viva must
    // not.
    EXPECT_FALSE (ruta.exists());
    EXPECT_TRUE (viva.ruta().isDirectory());
}

TEST_F (Disco, LoQueOtrosPonenEnElTemporalNoSeUsaNiEstorba)
{
    // Has the prefix that crear looks for when it clears leftovers, while trabajo is the very path
    // it is given. Each case puts its obstacle at both.
    const auto parecido = temporal.getChildFile ("QuorvelGestor-ajeno");
    struct Caso { const char* nombre; std::function<void (const juce::File&)> preparar; };
    const std::vector<Caso> casos {
        { "a link to a folder of the user", [&] (const juce::File& f) { enlazar (f, delUsuario); } },
        { "a link to nowhere", [&] (const juce::File& f) { enlazar (f, hogar.getChildFile ("no-existe")); } },
        { "a file", [&] (const juce::File& f) { escribir (f, "x"); } },
        { "another user's folder", [&] (const juce::File& f)
          {
              escribir (f.getChildFile ("suyo.zip"), "de otro");
              // The folder and the file in it both change owner. A failed ASSERT_EQ returns from
              // this lambda only, not from the test, and compiles here because the lambda returns
              // void.
              for (const auto& e : { f, f.getChildFile ("suyo.zip") })
                  ASSERT_EQ (::chown (e.getFullPathName().toRawUTF8(), 65534, 65534), 0) << "changing an owner needs root";
          } },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);

        for (const auto& f : { trabajo, parecido })
        {
            // Takes away the previous case's obstacle, even if it is a link or belongs to someone
            // else. In the first round there may be nothing to delete, which counts as success.
            ASSERT_TRUE (gestor::borrarArbol (f).wasOk());
            caso.preparar (f);
        }

        const auto antes = huella (hogar);
        {
            // The inner block ends propia before the second huella, so its folder is gone by then
            // and the obstacles must be just as they were set up.
            gestor::CarpetaTrabajo propia;
            ASSERT_TRUE (propia.crear (trabajo).wasOk());
            EXPECT_EQ (propia.ruta().getParentDirectory(), temporal);
            EXPECT_EQ (modoDe (propia.ruta()), 0700);
        }
        EXPECT_EQ (huella (hogar), antes);
    }
}

TEST_F (Disco, SinTemporalDondeEscribirNoHayCarpetaDeTrabajo)
{
    const auto noHay = hogar.getChildFile ("no-hay/QuorvelGestor");
    gestor::CarpetaTrabajo propia;

    // The message names the parent folder, the one that cannot be written to, and not the path
    // that was asked for.
    EXPECT_EQ (propia.crear (noHay).getErrorMessage(), "No se puede escribir " + noHay.getParentDirectory().getFullPathName());
}

TEST_F (Disco, BorrarNuncaSigueUnEnlace)
{
    const auto arbol = temporal.getChildFile ("arbol");
    escribir (arbol.getChildFile ("a/b.txt"), "b");
    // One link lies inside the tree and the next is itself the path to delete, since a deletion
    // could follow either.
    enlazar (arbol.getChildFile ("a/hacia-fuera"), delUsuario);
    enlazar (temporal.getChildFile ("enlace"), delUsuario);
    const auto antes = huella (delUsuario);

    EXPECT_TRUE (gestor::borrarArbol (arbol).wasOk());
    EXPECT_TRUE (gestor::borrarArbol (temporal.getChildFile ("enlace")).wasOk());
    // A path that does not exist is a success, so callers need not check first.
    EXPECT_TRUE (gestor::borrarArbol (temporal.getChildFile ("no-existe")).wasOk());

    EXPECT_FALSE (arbol.exists());
    // existsAsFile follows the link, and its target is a folder, so isSymbolicLink is the half
    // that would notice a link left behind.
    EXPECT_FALSE (temporal.getChildFile ("enlace").existsAsFile() || temporal.getChildFile ("enlace").isSymbolicLink());
    EXPECT_EQ (huella (delUsuario), antes);
}

TEST_F (Disco, UnaCarpetaAbiertaNuncaPasaPorUnEnlaceDeDentro)
{
    const auto carpeta = temporal.getChildFile ("carpeta");
    escribir (carpeta.getChildFile ("propio.txt"), "propio");
    // The two links inside carpeta lead to a file and to a folder of the user; a third, outside,
    // leads to carpeta itself.
    enlazar (carpeta.getChildFile ("archivo"), delUsuario.getChildFile ("importante.txt"));
    enlazar (carpeta.getChildFile ("carpeta"), delUsuario);
    enlazar (temporal.getChildFile ("enlace"), carpeta);
    const auto antes = huella (delUsuario);

    // Whether the opened path may itself be a link is the caller's choice: rechazar gives a handle
    // that is not open, seguir one that works.
    EXPECT_FALSE (gestor::Carpeta (temporal.getChildFile ("enlace"), gestor::Carpeta::SiEsEnlace::rechazar).abierta());
    const gestor::Carpeta porEnlace (temporal.getChildFile ("enlace"), gestor::Carpeta::SiEsEnlace::seguir);
    ASSERT_TRUE (porEnlace.abierta());
    EXPECT_TRUE (porEnlace.existe ("propio.txt"));

    const gestor::Carpeta dentro (carpeta, gestor::Carpeta::SiEsEnlace::rechazar);
    ASSERT_TRUE (dentro.abierta());
    EXPECT_FALSE (dentro.abrirCarpeta ("carpeta").abierta());
    EXPECT_FALSE (dentro.leerArchivo ("archivo").valido());
    // Creating a file under a name held by a link must fail, because opening through it would
    // write to the user's file.
    EXPECT_FALSE (dentro.crearArchivo ("archivo", 0644).valido());
    EXPECT_FALSE (gestor::abrirParaLeer (carpeta.getChildFile ("archivo")).valido());

    struct stat st {};
    // estado describes the link itself, as lstat does, and not the folder it leads to.
    ASSERT_TRUE (dentro.estado ("carpeta", st));
    EXPECT_TRUE (S_ISLNK (st.st_mode));

    // Exchanged and removed, a link moves or goes itself, and what it points at stays as it was.
    ASSERT_TRUE (dentro.renombrar ("propio.txt", "archivo", RENAME_EXCHANGE));
    // RENAME_EXCHANGE swaps two existing names in one step: "archivo" is now the plain file and
    // "propio.txt" the link, so the next deletion removes a link.
    EXPECT_EQ (carpeta.getChildFile ("archivo").loadFileAsString(), "propio");
    EXPECT_TRUE (carpeta.getChildFile ("propio.txt").isSymbolicLink());
    EXPECT_TRUE (dentro.borrarArchivo ("propio.txt"));
    EXPECT_TRUE (dentro.borrarArchivo ("carpeta"));
    EXPECT_EQ (huella (delUsuario), antes);
}

TEST_F (Disco, CopiarGuardaLosBitsDeEjecucionYNoSigueEnlaces)
{
    const auto origen = temporal.getChildFile ("origen");
    // Modes are reduced to two forms: 04755 keeps its execute bits but loses set-user-id and
    // becomes 0755, while 0444 gains write permission for the owner and becomes 0644.
    escribir (origen.getChildFile ("bin/programa"), "#!/bin/sh\n", 04755);
    escribir (origen.getChildFile ("leeme"), "hola", 0444);
    const auto destino = temporal.getChildFile ("destino");

    ASSERT_TRUE (gestor::copiarArbol (origen, destino, sinCortar()).wasOk());
    EXPECT_EQ (modoDe (destino.getChildFile ("bin/programa")), 0755);
    EXPECT_EQ (modoDe (destino.getChildFile ("leeme")), 0644);
    EXPECT_EQ (destino.getChildFile ("leeme").loadFileAsString(), "hola");

    // Added after the first copy, which has to succeed. With a link anywhere in the source the
    // copy fails as a whole; it is not skipped.
    enlazar (origen.getChildFile ("enlace"), delUsuario);
    EXPECT_TRUE (gestor::copiarArbol (origen, temporal.getChildFile ("otro"), sinCortar()).failed());
}

TEST_F (Disco, ReemplazarUnArchivoEsTodoONada)
{
    const auto destino = hogar.getChildFile ("bin/programa");
    escribir (destino, "viejo");

    ASSERT_TRUE (gestor::reemplazarArchivo (destino, juce::MemoryBlock ("nuevo", 5), 0755).wasOk());
    EXPECT_EQ (destino.loadFileAsString(), "nuevo");
    EXPECT_EQ (modoDe (destino), 0755);
    // The new content is prepared beside the target, so a success must leave no temporary file in
    // that folder.
    EXPECT_TRUE (sinRestos (destino.getParentDirectory()));

    // A link in its place is replaced itself; what it pointed at stays.
    destino.deleteFile();
    enlazar (destino, delUsuario.getChildFile ("importante.txt"));
    ASSERT_TRUE (gestor::reemplazarArchivo (destino, juce::MemoryBlock ("otro", 4), 0644).wasOk());
    EXPECT_FALSE (destino.isSymbolicLink());
    EXPECT_EQ (delUsuario.getChildFile ("importante.txt").loadFileAsString(), "no tocar");

    // A full disk leaves the old file as it was, and no part of the new one.
    const auto grande = temporal.getChildFile ("grande");
    // 100,000 bytes against a limit of 50,000: the write fails partway, before the new file can
    // take the old one's name. The child reads the new content from this file.
    escribir (grande, juce::String::repeatedString ("x", 100000));
    EXPECT_EQ (enProcesoConLimite (50000, { "reemplazar", destino.getFullPathName(), grande.getFullPathName() }),
               "No se puede escribir " + destino.getFullPathName());
    EXPECT_EQ (destino.loadFileAsString(), "otro");
    EXPECT_TRUE (sinRestos (destino.getParentDirectory()));
}

TEST_F (Disco, ReemplazarVariosEsTodosONinguno)
{
    const auto carpeta = hogar.getChildFile ("sitio");
    const auto uno = carpeta.getChildFile ("uno"), dos = carpeta.getChildFile ("dos");
    escribir (uno, "uno viejo");
    const auto nuevos = [] (const char* a, const char* b)
    {
        // Names are relative to the folder passed along with them. strlen leaves out the closing
        // zero, so the files hold the text alone.
        return std::vector<gestor::ArchivoNuevo> { { "uno", juce::MemoryBlock (a, std::strlen (a)) }, { "dos", juce::MemoryBlock (b, std::strlen (b)) } };
    };

    // One there before, one new.
    ASSERT_TRUE (gestor::reemplazarJuntos (carpeta, nuevos ("uno nuevo", "dos nuevo"), 0644).wasOk());
    EXPECT_EQ (uno.loadFileAsString(), "uno nuevo");
    EXPECT_EQ (dos.loadFileAsString(), "dos nuevo");
    EXPECT_EQ (modoDe (dos), 0644);
    EXPECT_TRUE (sinRestos (carpeta));

    // A folder at one name, or a write that fails on the second, leaves both as they were.
    const auto antes = huella (carpeta);
    const auto tercero = carpeta.getChildFile ("tres");
    ASSERT_TRUE (tercero.createDirectory().wasOk());
    // "uno" could be replaced and comes first; "tres" is a folder and cannot. If the first were
    // put in place before the second was found to fail, and not put back, the huella below would
    // differ.
    const std::vector<gestor::ArchivoNuevo> conCarpeta { { "uno", juce::MemoryBlock ("otro", 4) }, { "tres", juce::MemoryBlock ("x", 1) } };
    EXPECT_EQ (gestor::reemplazarJuntos (carpeta, conCarpeta, 0644).getErrorMessage(), "No se puede escribir " + tercero.getFullPathName());
    // The test made this folder after taking the huella, so it has to go before the comparison.
    ASSERT_TRUE (tercero.deleteRecursively());
    EXPECT_EQ (huella (carpeta), antes);

    // "corto" is 5 bytes and fits under the limit of 50; the 100 letters for "dos" do not. The
    // failure thus comes after one good write, and the message names the second file.
    EXPECT_EQ (enProcesoConLimite (50, { "reemplazar-juntos", carpeta.getFullPathName(), "uno", "corto", "dos", juce::String::repeatedString ("x", 100) }),
               "No se puede escribir " + dos.getFullPathName());
    EXPECT_EQ (huella (carpeta), antes);
    EXPECT_TRUE (sinRestos (carpeta));
}
