/*
 * Unpacks zip archives with gestor::extraerZip and checks what comes out, what is refused and with
 * which message. Archives are built in memory, made by real tools, or hostile on purpose. The
 * extraer helper saves the bytes as a.zip, takes a huella of the home folder outside tmp, unpacks
 * into destino and compares again; tests that bring their own archive or cut first call extraerZip
 * directly. Nothing clears destino between two extractions in one test, so the loops delete it
 * themselves. Two tests also cover how entry names are read and how much memory a bad file costs.
 */
#include <AlAzar.h>
#include <Arbol.h>
#include <Hogar.h>
#include <Plazos.h>
#include <ZipsHostiles.h>
#include <ZipsReales.h>
#include <disco/Disco.h>
#include <zip/Extraccion.h>
#include <zip/NombresDeEntrada.h>
#include <gtest/gtest.h>
#include <clocale>

namespace
{
    juce::MemoryBlock ceros (size_t n)
    {
        // The second argument asks juce::MemoryBlock to zero the bytes; without it they would be
        // uninitialised.
        return juce::MemoryBlock (n, true);
    }

    // Takes the block by value and moves it in, so a temporary of 64 MiB is not copied again.
    zips::Entrada archivoDe (const juce::String& nombre, juce::MemoryBlock datos)
    {
        auto e = zips::archivo (nombre, {});
        e.contenido = std::move (datos);
        return e;
    }
}

class Extraccion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vaciarHogar();
        // create() also makes the missing folder fuera. The file is the one that must still read
        // "no tocar" after each hostile archive.
        ASSERT_TRUE (fuera.getChildFile ("secreto.txt").create().wasOk());
        ASSERT_TRUE (fuera.getChildFile ("secreto.txt").replaceWithText ("no tocar"));
        // Leaves trabajo empty and does not create destino, so a test can tell whether an
        // extraction did.
        ASSERT_TRUE (trabajo.deleteRecursively() && trabajo.createDirectory().wasOk());
    }

    // Extracts the archive as a.zip into trabajo/x; the home folder outside trabajo must not change.
    gestor::Resultado extraer (const juce::MemoryBlock& zip)
    {
        const auto archivo = trabajo.getChildFile ("a.zip");
        EXPECT_TRUE (zips::guardar (archivo, zip));
        // "tmp" is left out because trabajo lies under it, and unpacking has to write there.
        const auto antes = huella (hogar, { "tmp" });
        const auto r = gestor::extraerZip (archivo, destino, corte);
        EXPECT_EQ (huella (hogar, { "tmp" }), antes) << "something outside the work folder changed";
        return r;
    }

    juce::File hogar { "~" };
    // The paths build on one another, hogar to trabajo to destino, so these members must stay in
    // this order: initializers run in declaration order.
    juce::File fuera = hogar.getChildFile ("fuera");
    juce::File trabajo = hogar.getChildFile ("tmp/QuorvelGestor");
    juce::File destino = trabajo.getChildFile ("x");
    gestor::Corte corte;
};

TEST_F (Extraccion, UnBundleSaleEnteroConSusBitsDeEjecucion)
{
    auto entradas = zips::bundle ("Raz", "2.1.0");
    // Each extra entry tests one mode: 0444 comes out as 0644, 04755 as 0755, and the folder's
    // 0700 stays.
    entradas.push_back (zips::archivo ("Raz.vst3/Contents/Resources/solo-lectura.txt", "r", 0444));
    entradas.push_back (zips::archivo ("Raz.vst3/Contents/x86_64-linux/ayudante", "#!/bin/sh\n", 04755));
    // A folder with no files in it: it comes out only if folder entries are handled themselves,
    // not just as parents of files.
    entradas.push_back (zips::carpeta ("Raz.vst3/Contents/Vacia/", 0700));

    ASSERT_TRUE (extraer (zips::crear (entradas)).wasOk());

    const auto contenido = destino.getChildFile ("Raz.vst3/Contents");
    EXPECT_TRUE (contenido.getChildFile ("Resources/moduleinfo.json").loadFileAsString().contains ("\"Version\": \"2.1.0\""));
    EXPECT_EQ (modoDe (contenido.getChildFile ("x86_64-linux/Raz.so")), 0755);
    EXPECT_EQ (modoDe (contenido.getChildFile ("x86_64-linux/ayudante")), 0755) << "never set-user-id";
    EXPECT_EQ (modoDe (contenido.getChildFile ("Resources/solo-lectura.txt")), 0644) << "the owner can always write";
    EXPECT_EQ (modoDe (contenido.getChildFile ("Vacia")), 0700);
}

TEST_F (Extraccion, LosArchivosHostilesSeRechazanSinTocarNadaFuera)
{
    for (const auto& hostil : zipsHostiles (fuera))
    {
        SCOPED_TRACE (hostil.nombre);
        // Clears what an earlier archive may have unpacked before it was refused, so that each one
        // meets the same empty place.
        destino.deleteRecursively();
        EXPECT_EQ (extraer (hostil.zip).getErrorMessage(), hostil.mensaje ("a.zip", destino));
        EXPECT_EQ (fuera.getChildFile ("secreto.txt").loadFileAsString(), "no tocar");
    }
}

TEST_F (Extraccion, UnArchivoMuyComprimibleQueDiceLaVerdadSeExtrae)
{
    // 64 << 20 is 67,108,864 zeros, which deflate to a tiny fraction of that. The declared size is
    // true, so a high ratio alone must not get an archive refused.
    ASSERT_TRUE (extraer (zips::crear ({ archivoDe ("ceros.bin", ceros (64 << 20)) })).wasOk());
    EXPECT_EQ (destino.getChildFile ("ceros.bin").getSize(), 64 << 20);
}

TEST_F (Extraccion, SeRindeCuandoSeLePide)
{
    const auto archivo = trabajo.getChildFile ("a.zip");
    ASSERT_TRUE (zips::guardar (archivo, zips::crear (zips::bundle ("Raz", "1.0"))));
    // Cut before the call, with a good archive already saved, so the stop is the one reason to
    // end.
    corte.cortar();
    const auto r = gestor::extraerZip (archivo, destino, corte);

    EXPECT_TRUE (r.es (gestor::Resultado::Tipo::cancelado));
    EXPECT_EQ (r.getErrorMessage(), "cancelado");
    // Says nothing about whether destino itself exists, only that no entry was unpacked into it.
    EXPECT_TRUE (destino.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
}

TEST_F (Extraccion, DesdeLaMemoriaComoDesdeUnArchivo)
{
    const auto zip = zips::crear (zips::bundle ("Raz", "1.0"));
    // This overload reads the archive from memory; "g.zip" is just the name that messages show, as
    // the failure below does.
    ASSERT_TRUE (gestor::extraerZip (zip, "g.zip", destino, corte).wasOk());
    EXPECT_TRUE (destino.getChildFile ("Raz.vst3/Contents/Info.plist").existsAsFile());

    destino.deleteRecursively();
    EXPECT_EQ (gestor::extraerZip (juce::MemoryBlock ("nada", 4), "g.zip", destino, corte).getErrorMessage(),
               juce::String::fromUTF8 ("Zip dañado: g.zip"));
}

namespace
{
    // The peak resident memory of this process since the last call, in MiB.
    double picoDeMemoriaMiB()
    {
        const auto estado = juce::File ("/proc/self/status").loadFileAsString();
        // The kernel gives VmHWM in kB, followed by the unit; getLargeIntValue reads the digits
        // and stops there. Dividing by 1,024 gives MiB.
        const auto pico = estado.fromFirstOccurrenceOf ("VmHWM:", false, false).trim().getLargeIntValue();
        // Writing 5 to clear_refs resets the peak to the current size. It comes after the read, or
        // the value wanted would be lost.
        juce::File ("/proc/self/clear_refs").replaceWithText ("5");
        return (double) pico / 1024.0;
    }
}

TEST_F (Extraccion, LosArchivosComoLosHacenLasHerramientasSeExtraen)
{
    // Names flagged as UTF-8 must read the same whatever the locale: this process runs in "C".
    ASSERT_STREQ (std::setlocale (LC_CTYPE, nullptr), "C");

    // Lies beside trabajo and not in it. The tools run with this as their working folder, so entry
    // names are relative to it.
    const auto fuente = trabajo.getParentDirectory().getChildFile ("fuente");
    reales::escribir (fuente, zips::bundle ("Raz", "2.0"));
    ASSERT_TRUE (fuente.getChildFile (juce::String::fromUTF8 ("Ñandú.txt")).replaceWithText ("sí"));
    const auto archivo = trabajo.getChildFile ("a.zip");

    // hacer makes the archive and returns false if its tool failed. An empty mensaje means the
    // extraction must succeed; esperado is then a path that must come out with the same content as
    // in fuente.
    struct Caso { const char* nombre; std::function<bool()> hacer; juce::String mensaje; juce::String esperado; };
    // Three ways to store "Ñandú.txt", flagged UTF-8, unflagged UTF-8 and code page 437, must all
    // give the same name. The long comment and the trailing data push the end record 40,000 and
    // 30,000 bytes away from the end of the file, so a reader has to search backwards that far.
    const std::vector<Caso> casos {
        { "python3 zipfile, UTF-8 names",
          [&] { return reales::conPython ("zipfile.ZipFile(sys.argv[1], 'w').write('\\u00d1and\\u00fa.txt')", archivo, fuente); },
          {}, juce::String::fromUTF8 ("Ñandú.txt") },
        { "a 40 KB archive comment",
          [&] { return reales::conPython ("z = zipfile.ZipFile(sys.argv[1], 'w'); z.write('Raz.vst3/Contents/Resources/moduleinfo.json'); "
                                          "z.comment = b'c' * 40000; z.close()", archivo, fuente); },
          {}, "Raz.vst3/Contents/Resources/moduleinfo.json" },
        { "30 KB of data after the archive",
          [&] { return reales::ejecutar ({ "zip", "-q", archivo.getFullPathName(), "Raz.vst3/Contents/Resources/moduleinfo.json" }, fuente)
                       && reales::conPython ("open(sys.argv[1], 'ab').write(os.urandom(30000))", archivo, fuente); },
          {}, "Raz.vst3/Contents/Resources/moduleinfo.json" },
        { "Zip64 from zip -fz",
          [&] { return reales::ejecutar ({ "zip", "-q", "-r", "-fz", archivo.getFullPathName(), "Raz.vst3" }, fuente); },
          {}, "Raz.vst3/Contents/x86_64-linux/Raz.so" },
        { "Info-ZIP's zip, UTF-8 names without the flag",
          [&] { return reales::ejecutar ({ "zip", "-q", archivo.getFullPathName(), juce::String::fromUTF8 ("Ñandú.txt") }, fuente); },
          {}, juce::String::fromUTF8 ("Ñandú.txt") },
        { "Windows' zip writer, a code page 437 name",
          [&] { return reales::comoWindows (fuente, { juce::String::fromUTF8 ("Ñandú.txt"), "Raz.vst3/Contents/Info.plist" }, archivo); },
          {}, juce::String::fromUTF8 ("Ñandú.txt") },
        { "7-Zip's Deflate64",
          [&]
          {
              // 7-Zip stores an entry that deflating would not shrink.
              return fuente.getChildFile ("Raz.vst3/Contents/Resources/texto.txt").replaceWithText (juce::String::repeatedString ("la ", 10000))
                     && reales::enDeflate64 (fuente, { "Raz.vst3" }, archivo);
          },
          juce::String::fromUTF8 ("El zip usa un método de compresión que no se puede leer (Deflate64): a.zip"), {} },
        { "encrypted by zip -P",
          [&] { return reales::ejecutar ({ "zip", "-q", "-P", "clave", archivo.getFullPathName(), "Raz.vst3/Contents/Resources/moduleinfo.json" }, fuente); },
          juce::String::fromUTF8 ("El zip está cifrado: a.zip"), {} },
        { "a text file",
          [&] { return archivo.replaceWithText ("<html>no</html>"); },
          juce::String::fromUTF8 ("Zip dañado: a.zip"), {} },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        // The zip tool adds to an archive that already exists, so one left from the previous case
        // would mix its entries in.
        archivo.deleteFile();
        // Without this, a file from an earlier case could pass for the expected one, and a refusal
        // could not be told by destino being absent.
        gestor::borrarArbol (destino);
        ASSERT_TRUE (caso.hacer());

        const auto r = gestor::extraerZip (archivo, destino, corte);
        EXPECT_EQ (r.getErrorMessage(), caso.mensaje);

        if (caso.mensaje.isNotEmpty())
        {
            EXPECT_FALSE (destino.exists()) << "refused before anything is unpacked";
        }

        if (caso.esperado.isNotEmpty())
        {
            EXPECT_TRUE (destino.getChildFile (caso.esperado).existsAsFile());
            EXPECT_EQ (destino.getChildFile (caso.esperado).loadFileAsString(), fuente.getChildFile (caso.esperado).loadFileAsString());
        }
    }
}

TEST_F (Extraccion, LaSombraDelFinderNoSeExtrae)
{
    const auto fuente = trabajo.getParentDirectory().getChildFile ("fuente");
    reales::escribir (fuente, zips::bundle ("Raz", "2.0"));
    const auto archivo = trabajo.getChildFile ("a.zip");
    ASSERT_TRUE (reales::comoElFinder (fuente, "Raz.vst3", "Carpeta/", true, archivo));

    ASSERT_TRUE (gestor::extraerZip (archivo, destino, corte).wasOk());
    EXPECT_FALSE (destino.getChildFile ("__MACOSX").exists());
    // Both trees must match as a whole, so a shadow file left anywhere under Carpeta would show as
    // a difference.
    EXPECT_EQ (huella (destino.getChildFile ("Carpeta")), huella (fuente));
}

TEST_F (Extraccion, LaSombraDelFinderSeReconocePorSusPiezas)
{
    // An entry is dropped when a folder in its path is exactly __MACOSX, or when its last name
    // starts with "._" or is exactly .DS_Store. Near misses stay: "._" in the middle of a name, a
    // folder that starts with "._", and longer or shorter names such as __MACOSXj and DS_Store.
    const struct
    {
        const char* nombre;
        bool sale;
    } casos[] = {
        { "__MACOSX/a.txt", false },
        { "b/__MACOSX/c.txt", false },
        { "d/._e.txt", false },
        { "._f.txt", false },
        { "g/h._i.txt", true },
        { "__MACOSXj/k.txt", true },
        { "l/__MACOSX.txt", true },
        { "._m/n.txt", true },
        { ".DS_Store", false },
        { "o/.DS_Store", false },
        { "p/.DS_Store.txt", true },
        { "q/DS_Store", true },
    };

    std::vector<zips::Entrada> entradas;

    for (const auto& caso : casos)
        entradas.push_back (zips::archivo (caso.nombre, "x"));

    // All the names go into one archive, so skipping an entry must not stop those after it.
    ASSERT_TRUE (extraer (zips::crear (entradas)).wasOk());

    for (const auto& caso : casos)
        EXPECT_EQ (destino.getChildFile (caso.nombre).existsAsFile(), caso.sale) << caso.nombre;
}

TEST_F (Extraccion, LosNombresSinMarcaDeUtf8SeLeenEnLaPaginaDeCodigos437)
{
    const struct
    {
        // Some literals are split in two because a hex escape takes in each hex digit that
        // follows: written together, "\x07" and "b" would be a single escape.
        const char* bytes;
        // Bytes that are valid UTF-8 come back unchanged; otherwise the name is converted from
        // code page 437, so the second and third cases reach the same name from different bytes. A
        // backslash is kept as it is. With no value, the name is refused: there, a control
        // character stands beside a byte that is not UTF-8.
        std::optional<std::string> nombre;
    } casos[] = {
        { "Raz.vst3/Contents/Info.plist", "Raz.vst3/Contents/Info.plist" },
        { "\xc3\x91" "and\xc3\xba.txt", "\xc3\x91" "and\xc3\xba.txt" },
        { "\xa5" "and\xa3.txt", "\xc3\x91" "and\xc3\xba.txt" },
        { "Caf\x82\\L\x82\x82me.txt", "Caf\xc3\xa9\\L\xc3\xa9\xc3\xa9me.txt" },
        { "\x80\x9e\xe1\xff", "\xc3\x87\xe2\x82\xa7\xc3\x9f\xc2\xa0" },
        { "\xb0\xc5\xdb\xea\xfd", "\xe2\x96\x91\xe2\x94\xbc\xe2\x96\x88\xce\xa9\xc2\xb2" },
        { "a\x81\x07" "b", std::nullopt },
        { "a\x81\tb", std::nullopt },
        { "a\x81\x7f", std::nullopt },
    };

    for (const auto& caso : casos)
        EXPECT_EQ (gestor::nombreDeEntrada (caso.bytes), caso.nombre) << caso.bytes;
}

TEST_F (Extraccion, UnArchivoEnormeQueNoEsZipFallaSinLeerseEntero)
{
    const auto archivo = trabajo.getChildFile ("a.zip");

    {
        // The block closes the stream before the extraction, so that everything written is in the
        // file when it is read.
        juce::FileOutputStream salida (archivo);
        const auto bloque = bytesAlAzar (1 << 20, 7);

        // 600 times 1 MiB makes 629,145,600 bytes, enough for a full read to show in both time and
        // memory.
        for (int i = 0; i < 600; ++i)
            ASSERT_TRUE (salida.write (bloque.getData(), bloque.getSize()));
    }

    // The first call is made for its reset, and its value is dropped: it would include the peak of
    // everything run so far. The second gives the starting level.
    picoDeMemoriaMiB();
    const auto antes = picoDeMemoriaMiB();
    const auto inicio = juce::Time::getMillisecondCounter();
    EXPECT_EQ (gestor::extraerZip (archivo, destino, corte).getErrorMessage(), juce::String::fromUTF8 ("Zip dañado: a.zip"));
    EXPECT_LT (juce::Time::getMillisecondCounter() - inicio, msEnSeguida);
    // The peak may rise by less than 20 MiB for a file of 600 MiB, so loading it whole, or even a
    // tenth of it, would fail here.
    EXPECT_LT (picoDeMemoriaMiB() - antes, 20.0);
    EXPECT_FALSE (destino.exists());
}
