/*
 * Runs the installer, its resumed downloads, the uninstall and the going back to a kept version
 * against a local test server and an emptied home, and judges them by error messages, server
 * counters and fingerprints of whole folder trees. A test serves an archive with publicar(),
 * describes it with a plugin() entry and calls instalar(), which hands the fixture's settings,
 * catalog and cancel switch to the program's code. Reanudacion and Retiradas extend the
 * Instalacion fixture with breaking downloads and with removals. Table-driven tests reuse one
 * fixture, so leftovers, counters and the cancel switch carry over between cases unless the loop
 * resets them or measures a difference. Several tests need root, or start a helper process that
 * can be killed or run as another account.
 */
#include <AlAzar.h>
#include <Arbol.h>
#include <Bibliotecas.h>
#include <Catalogos.h>
#include <DiscoPequeno.h>
#include <Entorno.h>
#include <Hogar.h>
#include <PaquetesReales.h>
#include <Plazos.h>
#include <Proceso.h>
#include <ServidorPrueba.h>
#include <SinCortar.h>
#include <ZipsHostiles.h>
#include <ZipsReales.h>
#include <catalogo/Registro.h>
#include <catalogo/Versiones.h>
#include <confianza/Suma.h>
#include <control/Limpieza.h>
#include <disco/Cerrojo.h>
#include <disco/Colocacion.h>
#include <disco/Disco.h>
#include <disco/Lugares.h>
#include <disco/Nombres.h>
#include <disco/Papelera.h>
#include <instalacion/Instalacion.h>
#include <instalacion/Retirada.h>
#include <sistema/Carga.h>
#include <sistema/Paquetes.h>
#include <zip/Extraccion.h>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
    // Builds a catalog entry by convention: plugin ("raz", "Raz") has the display name "RAZ",
    // version "2.0" and archive "raz-linux.zip". Expected messages rely on this, since some name
    // the id, others the display name and others the archive. The size and the sum are left unset;
    // a test that wants them checked fills them in.
    gestor::Plugin plugin (const juce::String& id, const juce::String& bundle, const juce::String& archivo = {})
    {
        gestor::Plugin p;
        p.id = id;
        p.nombre = id.toUpperCase();
        p.bundle = bundle;
        p.version = "2.0";
        p.archivo = archivo.isNotEmpty() ? archivo : id + "-linux.zip";
        return p;
    }

    // Another manager of the same account, as a process of its own: the tests' helper program
    // installing the plugins ("id:Bundle") from base.
    std::unique_ptr<Proceso> otroGestor (const juce::String& base, const juce::StringArray& plugins)
    {
        // The helper gets the base address first and then one "id:Bundle" argument per plugin. The
        // process is returned by pointer so that a test can keep it running beside its own work,
        // kill it, or hold two of them at once.
        juce::StringArray linea { QUORVEL_AYUDANTE, "--instalar", base };
        linea.addArray (plugins);
        return std::make_unique<Proceso> (linea);
    }

    // The work folders beside the VST3 folder: of a running job, or left by a dead one.
    juce::Array<juce::File> trabajos()
    {
        // The name of the model folder serves as a prefix: a job's own folder adds something after
        // it, so the trailing "*" finds it together with an entry of exactly the model's name. The
        // path is worked out at each call and so follows a VST3 folder that a test has turned into
        // a link.
        const auto modelo = gestor::carpetaTrabajoInstalacion();
        return modelo.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false, modelo.getFileName() + "*");
    }
}

// True when the folder has no entry directly inside it whose name starts with a dot, the form used
// for half-placed and set-aside bundles. It does not look into subfolders, and a folder that does
// not exist counts as having no leftovers.
inline bool sinRestosEn (const juce::File& carpeta)
{
    return carpeta.findChildFiles (juce::File::findFilesAndDirectories, false, ".*").isEmpty();
}

// Gives a test an emptied home, a file outside the VST3 folder that must survive, a served folder
// and the installer's settings. The members depend on their order of declaration: the server is
// built on the folder declared before it, and is destroyed before that folder goes.
class Instalacion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Emptying comes first, because the file to be protected is created in the same home right
        // after it.
        vaciarHogar();
        ASSERT_TRUE (fuera.getChildFile ("secreto.txt").create().wasOk());
        ASSERT_TRUE (fuera.getChildFile ("secreto.txt").replaceWithText ("no tocar"));
        // Archives are looked for beside the catalog, so this one address decides where downloads
        // go: "raz-linux.zip" is asked for as "descargas/raz-linux.zip". Tests change it to a slow
        // path, a local file or another server without touching the plugins.
        como.origen = gestor::Origen (servidor.direccion ("descargas/catalogo.json"));
        como.carpetaTrabajo = gestor::carpetaTrabajoInstalacion();
        // Progress lines gather over the whole test, so a test that installs twice finds the lines
        // of both calls in avisos.
        como.progreso = [this] (const juce::String& t) { avisos.add (t); };
    }

    // Puts the archive where the catalog's address leads, replacing one already there under that
    // name. A failed ASSERT leaves this function but not the test that called it, so the test goes
    // on with the failure recorded.
    void publicar (const juce::String& archivo, const juce::MemoryBlock& zip)
    {
        ASSERT_TRUE (zips::guardar (sitio.carpeta.getChildFile ("descargas/" + archivo), zip));
    }

    // Installs without a list for set-aside plugins, so the first failure ends the job and becomes
    // its result. Tests of the other mode call gestor::instalarPlugins themselves and pass that
    // list.
    gestor::Resultado instalar (const juce::Array<gestor::Plugin>& lista)
    {
        return gestor::instalarPlugins (lista, como, catalogo, corte);
    }

    juce::File hogar { "~" };
    // Stands for the user's own documents. Hostile archives, a planted link and a forged record
    // aim here, and the text in secreto.txt shows whether anything got through.
    juce::File fuera = hogar.getChildFile ("documentos");
    // Only a path: the folder itself does not exist after SetUp, which lets a test make it a link,
    // a plain file or a mounted disk first.
    juce::File vst3 = gestor::carpetaVst3();
    CarpetaTemporal sitio;
    ServidorPrueba servidor { sitio.carpeta };
    // The settings outlive a single call of instalar(), callbacks included. A test that loops over
    // cases must replace a callback that captured something of an earlier case before installing
    // again.
    gestor::Instalacion como;
    // Starts empty. The installer does not need the plugin to be listed here; a test adds entries
    // when it wants to see the installed versions read back into them.
    gestor::Catalogo catalogo;
    juce::StringArray avisos;
    // Once cut it stays cut, and a later install with it would end as cancelled too, until
    // reanudar() is called.
    gestor::Corte corte;
};

// Pins which folders of an archive count as plugins of their own. Wherever such a bundle lies in
// the archive, it ends directly in the VST3 folder under its own name.
TEST_F (Instalacion, CadaFormaDeArchivoPoneSusBundles)
{
    struct Caso { const char* nombre; std::vector<zips::Entrada> entradas; juce::StringArray bundles; };
    // Takes the first list by value, so the entries are added to a copy and the result can be
    // nested in the table below.
    const auto juntos = [] (std::vector<zips::Entrada> a, const std::vector<zips::Entrada>& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    };

    // The expected names are written in sorted order because the names found are sorted before
    // comparing. The two nested cases differ on purpose: Eco under Raz's Contents/Extra is
    // installed as a second plugin, while Eco directly under Raz.vst3 remains a part of Raz and
    // gets no place of its own.
    const std::vector<Caso> casos {
        { "a bundle at the top", zips::bundle ("Raz", "2.0"), { "Raz.vst3" } },
        { "a bundle in a plain folder", zips::bundle ("Raz", "2.0", "Raz 2.0/"), { "Raz.vst3" } },
        { "two bundles", juntos (zips::bundle ("Raz", "2.0"), zips::bundle ("Eco", "1.0")), { "Eco.vst3", "Raz.vst3" } },
        { "a bundle deep inside another's Contents", juntos (zips::bundle ("Raz", "2.0"), zips::bundle ("Eco", "1.0", "Raz.vst3/Contents/Extra/")),
          { "Eco.vst3", "Raz.vst3" } },
        { "a bundle right inside another", juntos (zips::bundle ("Raz", "2.0"), zips::bundle ("Eco", "1.0", "Raz.vst3/")), { "Raz.vst3" } },
        { "a bundle beside an AAX one", juntos (zips::bundle ("Raz", "2.0"), { zips::archivo ("Raz.aaxplugin/Contents/Info.plist", "x") }),
          { "Raz.vst3" } },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        // Without this, Eco.vst3 from the two-bundle case would still be there in a later case
        // that expects Raz.vst3 alone.
        vst3.deleteRecursively();
        publicar ("raz-linux.zip", zips::crear (caso.entradas));

        ASSERT_TRUE (instalar ({ plugin ("raz", "Raz") }).wasOk());
        juce::StringArray puestos;

        for (const auto& f : vst3.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            puestos.add (f.getFileName());

        puestos.sort (false);
        EXPECT_EQ (puestos, caso.bundles);
        EXPECT_EQ (gestor::versionInstalada ("Raz").texto(), "2.0");
        // The mode is octal: the library keeps its execute bits on the way through the archive,
        // the work folder and the placement.
        EXPECT_EQ (modoDe (vst3.getChildFile ("Raz.vst3/Contents/x86_64-linux/Raz.so")), 0755);
        EXPECT_TRUE (trabajos().isEmpty());
    }
}

// An archive made on a Mac carries a second set of entries under __MACOSX and names starting with
// "._". They must neither be taken for a plugin nor end up inside the installed one, wherever they
// stand in the archive.
TEST_F (Instalacion, UnZipDelFinderPoneElBundleRealByteAByte)
{
    const auto fuente = sitio.carpeta.getChildFile ("fuente");
    // The bundle is written out as real files first, since these files are both what the archive
    // is made from and what the installed tree is compared with.
    reales::escribir (fuente, zips::bundle ("Raz", "2.0"));
    const auto archivo = sitio.carpeta.getChildFile ("descargas/raz-linux.zip");
    ASSERT_TRUE (archivo.getParentDirectory().createDirectory().wasOk());

    // Two prefixes and two positions of the shadow entries make four archives. An unpacker that
    // decides by the first entry it meets would pass with one order and fail with the other.
    for (const auto* prefijo : { "", "Carpeta/" })
    {
        for (const auto sombraPrimero : { true, false })
        {
            SCOPED_TRACE (juce::String ("in '") + prefijo + "', shadow " + (sombraPrimero ? "first" : "last"));
            vst3.deleteRecursively();
            archivo.deleteFile();
            ASSERT_TRUE (reales::comoElFinder (fuente, "Raz.vst3", prefijo, sombraPrimero, archivo));

            ASSERT_TRUE (instalar ({ plugin ("raz", "Raz") }).wasOk());
            // The source folder holds nothing but the bundle, so equal fingerprints prove two
            // things: the bundle came over whole, and no shadow file was left beside it or in it.
            EXPECT_EQ (huella (vst3), huella (fuente));
        }
    }

    // The shadow alone is no plugin.
    vst3.deleteRecursively();
    // Both entries have a path that mentions Raz.vst3, one as a folder under __MACOSX and one as a
    // file called "._Raz.vst3". A search for the ".vst3" ending alone would find a plugin in
    // either of them.
    ASSERT_TRUE (reales::conPython ("z = zipfile.ZipFile(sys.argv[1], 'w'); z.writestr('__MACOSX/Raz.vst3/Contents/._Info.plist', "
                                    + juce::String (reales::appleDouble()) + "); z.writestr('Raz/._Raz.vst3', b'x'); z.close()",
                                    archivo, sitio.carpeta));
    EXPECT_EQ (instalar ({ plugin ("raz", "Raz") }).getErrorMessage(), "El zip no trae plugins: raz");
    EXPECT_FALSE (vst3.getChildFile ("Raz.vst3").exists());
}

// The shadow rule applies to each folder on the way to a bundle and not just to the bundle's own
// name: a complete Raz.vst3 is ignored when "._Raz" is the first folder of its path, and also when
// it stands in the middle.
TEST_F (Instalacion, UnBundleDentroDeUnaCarpetaDeLaSombraNoEsUnPlugin)
{
    for (const auto* prefijo : { "._Raz/", "a/._Raz/b/" })
    {
        SCOPED_TRACE (prefijo);
        publicar ("raz-linux.zip", zips::crear (zips::bundle ("Raz", "2.0", prefijo)));
        EXPECT_EQ (instalar ({ plugin ("raz", "Raz") }).getErrorMessage(), "El zip no trae plugins: raz");
        EXPECT_FALSE (vst3.getChildFile ("Raz.vst3").exists());
    }
}

// Two bundles of one name would compete for the same place in the VST3 folder, and the order of
// the entries would decide which one stays. The archive is refused instead, before the copy
// already installed is touched.
TEST_F (Instalacion, DosBundlesDelMismoNombreSeRechazanSinTocarNada)
{
    publicar ("raz-linux.zip", zips::crear (zips::bundle ("Raz", "1.0")));
    ASSERT_TRUE (instalar ({ plugin ("raz", "Raz") }).wasOk());
    const auto antes = huella (vst3);

    // Eco appears once and could be installed by itself. The fingerprint below shows that the
    // clash over Raz holds it back as well.
    auto entradas = zips::bundle ("Eco", "2.0");

    for (const auto& e : zips::bundle ("Raz", "2.0", "linux/"))
        entradas.push_back (e);

    for (const auto& e : zips::bundle ("Raz", "2.1", "otra/"))
        entradas.push_back (e);

    publicar ("raz-linux.zip", zips::crear (entradas));
    EXPECT_EQ (instalar ({ plugin ("raz", "Raz") }).getErrorMessage(), "El zip trae dos veces Raz.vst3");
    EXPECT_EQ (huella (vst3), antes);
    EXPECT_TRUE (trabajos().isEmpty());
}

// The bundle the catalog names must be in the archive with the same capitals. On a file system
// that tells capitals apart, "AGain.vst3" would be placed beside the installed "again.vst3" and
// leave the old one in use.
TEST_F (Instalacion, UnZipSinElBundleDelCatalogoSeRechazaAntesDeColocarNada)
{
    publicar ("eco-linux.zip", zips::crear (zips::bundle ("Eco", "2.0")));
    ASSERT_TRUE (vst3.getChildFile ("again.vst3/Contents/Info.plist").create().wasOk());
    const auto antes = huella (vst3);

    struct Caso { const char* nombre; std::vector<zips::Entrada> entradas; };
    const std::vector<Caso> casos {
        { "the bundle's name in other capitals", zips::bundle ("AGain", "2.0") },
        { "another bundle", zips::bundle ("Otro", "2.0") },
        { "the bundle in a folder, in other capitals", zips::bundle ("AGAIN", "2.0", "again/") },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        publicar ("again-linux.zip", zips::crear (caso.entradas));

        // Eco has a good archive but comes second in the list. The job ends at the first plugin,
        // so Eco must not be placed either.
        EXPECT_EQ (instalar ({ plugin ("again", "again"), plugin ("eco", "Eco") }).getErrorMessage(),
                   "El zip no trae again.vst3: again-linux.zip");
        EXPECT_EQ (huella (vst3), antes) << "not even the other bundle of the archive, nor a plugin after it";
        EXPECT_TRUE (trabajos().isEmpty());
    }

    // Its own bundle brings the others along.
    auto entradas = zips::bundle ("again", "2.0");

    // The opposite case: when the named bundle is there, an extra bundle with a name the catalog
    // does not know is no reason to refuse the archive, and both are placed.
    for (const auto& e : zips::bundle ("AGainExtra", "2.0"))
        entradas.push_back (e);

    publicar ("again-linux.zip", zips::crear (entradas));
    ASSERT_TRUE (instalar ({ plugin ("again", "again") }).wasOk());
    EXPECT_EQ (gestor::versionInstalada ("again").texto(), "2.0");
    EXPECT_EQ (gestor::versionInstalada ("AGainExtra").texto(), "2.0");
}

// A window can show a full bar and then the word for installing only if the reports come in that
// order, so the order is pinned here as well as the numbers.
TEST_F (Instalacion, LaDescargaAcabaEnElCienPorCienYLuegoSeAnunciaLaInstalacion)
{
    const auto raz = zips::crear (zips::bundle ("Raz", "2.0"));
    const auto eco = zips::crear (zips::bundle ("Eco", "1.0"));
    publicar ("raz-linux.zip", raz);
    publicar ("eco-linux.zip", eco);

    // The three callbacks write into one list, which keeps the order between them. Three separate
    // lists could not show that the last "avance" came before "instalando".
    juce::StringArray sucesos;
    como.progreso = [&] (const juce::String& t) { sucesos.add ("descargando " + t); };
    como.avance = [&] (juce::int64 recibidos, juce::int64 total) { sucesos.add ("avance " + juce::String (recibidos) + "/" + juce::String (total)); };
    como.instalando = [&] (const juce::String& nombre) { sucesos.add ("instalando " + nombre); };

    ASSERT_TRUE (instalar ({ plugin ("raz", "Raz"), plugin ("eco", "Eco") }).wasOk());

    const auto entero = [] (const juce::MemoryBlock& zip) { return "avance " + juce::String ((juce::int64) zip.getSize()) + "/" + juce::String ((juce::int64) zip.getSize()); };
    const auto primero = sucesos.indexOf ("instalando RAZ");
    const auto segundo = sucesos.indexOf ("instalando ECO");
    // indexOf gives -1 for a line that is missing and 0 for the first one. Asking for more than 0
    // therefore also guarantees that there is an element before it, which the next checks read.
    ASSERT_GT (primero, 0) << sucesos.joinIntoString (" | ");
    ASSERT_GT (segundo, 0) << sucesos.joinIntoString (" | ");
    EXPECT_EQ (sucesos[primero - 1], entero (raz)) << sucesos.joinIntoString (" | ");
    EXPECT_EQ (sucesos[segundo - 1], entero (eco)) << sucesos.joinIntoString (" | ");

    // How many "avance" lines there are depends on how the bytes arrive, so they are dropped
    // before the rest is compared exactly.
    juce::StringArray sinAvance;

    for (const auto& s : sucesos)
        if (! s.startsWith ("avance "))
            sinAvance.add (s);

    // Each unpacked and placed before the next download.
    EXPECT_EQ (sinAvance, juce::StringArray ({ "descargando RAZ (1/2)", "instalando RAZ", "descargando ECO (2/2)", "instalando ECO" }));
}

// Entry names in an old code page must come out as UTF-8 on disk. Otherwise the file would be
// there under a garbled name and the lookup by "Léeme.txt" below would find nothing.
TEST_F (Instalacion, UnZipDeWindowsConNombresEnLaPaginaDeCodigos437SeInstala)
{
    const auto fuente = sitio.carpeta.getChildFile ("fuente");
    auto entradas = zips::bundle ("Raz", "2.0");
    entradas.push_back (zips::archivo (juce::String::fromUTF8 ("Raz.vst3/Contents/Resources/Léeme.txt"), juce::String::fromUTF8 ("¡Hola!")));
    reales::escribir (fuente, entradas);

    // The archiver is given the entry names one by one, in the same order in which the bundle
    // lists them.
    juce::StringArray rutas;

    for (const auto& e : entradas)
        rutas.add (e.nombre);

    const auto archivo = sitio.carpeta.getChildFile ("descargas/raz-linux.zip");
    ASSERT_TRUE (archivo.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (reales::comoWindows (fuente, rutas, archivo));

    ASSERT_TRUE (instalar ({ plugin ("raz", "Raz") }).wasOk());
    EXPECT_EQ (vst3.getChildFile (juce::String::fromUTF8 ("Raz.vst3/Contents/Resources/Léeme.txt")).loadFileAsString(), juce::String::fromUTF8 ("¡Hola!"));
    EXPECT_EQ (gestor::versionInstalada ("Raz").texto(), "2.0");
}

// The total shown to the user can come from the catalog or from the server's announced length.
// Each case takes one of the two away, and the total must be right from the first report to the
// last.
TEST_F (Instalacion, ElAvanceCuentaConElTamanoDelCatalogoYSiNoConElDelServidor)
{
    const auto relleno = bytesAlAzar (3 << 20, 3);
    auto entradas = zips::bundle ("Raz", "2.0");
    entradas.push_back (zips::archivo ("Raz.vst3/Contents/Resources/datos.bin", {}));
    entradas.back().contenido = relleno;
    // The filler is random and the entries are stored uncompressed, so the archive is a little
    // over 3 MiB and arrives in more than one piece.
    const auto zip = zips::crear (entradas, false);
    const auto tamano = (juce::int64) zip.getSize();
    publicar ("raz-linux.zip", zip);

    // A server that announces no length is followed by the catalog's size.
    struct Caso { juce::int64 bytes; const char* averia; };
    // With a catalog size of 0 the server's length has to serve; the answer without a length
    // leaves just the catalog's. The first path slows the answer down so that progress is reported
    // along the way.
    const std::vector<Caso> casos { { 0, "limitado/2000000/descargas/raz-linux.zip" },
                                    { tamano, "sinlongitud/descargas/raz-linux.zip" } };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.averia);
        servidor.averiar ("descargas/raz-linux.zip", caso.averia);
        std::vector<juce::int64> totales, recibidos;
        como.avance = [&] (juce::int64 r, juce::int64 total) { recibidos.push_back (r); totales.push_back (total); };
        auto p = plugin ("raz", "Raz");
        p.bytes = caso.bytes;

        ASSERT_TRUE (instalar ({ p }).wasOk());
        // At least two reports are needed for front() and back() to be different ones; with a
        // single report the checks below would say nothing about the start of the download.
        ASSERT_GE (totales.size(), 2u);
        EXPECT_EQ (totales.front(), tamano);
        EXPECT_EQ (totales.back(), tamano);
        EXPECT_EQ (recibidos.back(), tamano);
    }
}

// A server can end a body early, announcing only what it sends: the catalog's size tells the
// download is short, whether or not the catalog also gives the sum.
TEST_F (Instalacion, UnArchivoMasCortoQueElCatalogoEsUnaDescargaIncompleta)
{
    const auto zip = zips::crear (zips::bundle ("Raz", "2.0"));
    // The block ends 100 bytes before the archive does. The server sends it as a complete file, so
    // at the level of HTTP nothing is wrong with the answer.
    juce::MemoryBlock corto (zip.getData(), zip.getSize() - 100);
    gestor::Suma buena;
    buena.anadir (zip.getData(), zip.getSize());
    publicar ("raz-linux.zip", corto);
    const auto antes = huella (vst3);

    // With the sum given, the short file fails that test too, yet the expected message speaks of
    // an incomplete download. The size has to be compared before the sum, or the user would be
    // told of a wrong sum instead.
    for (const auto& suma : { buena.hex(), juce::String() })
    {
        SCOPED_TRACE (suma);
        auto p = plugin ("raz", "Raz");
        p.bytes = (juce::int64) zip.getSize();
        p.sha256 = suma;

        EXPECT_EQ (instalar ({ p }).getErrorMessage(), "Descarga incompleta: raz-linux.zip");
        EXPECT_EQ (huella (vst3), antes);
        EXPECT_TRUE (trabajos().isEmpty());
    }

    // Whole, it installs.
    publicar ("raz-linux.zip", zip);
    auto p = plugin ("raz", "Raz");
    p.bytes = (juce::int64) zip.getSize();
    p.sha256 = buena.hex();
    ASSERT_TRUE (instalar ({ p }).wasOk());
    EXPECT_EQ (gestor::versionInstalada ("Raz").texto(), "2.0");
}

// A bundle in another plugin format is not a reason to accept the archive, and it is not copied to
// the VST3 folder either.
TEST_F (Instalacion, SoloAaxNoTraePlugins)
{
    publicar ("raz-linux.zip", zips::crear ({ zips::archivo ("Raz.aaxplugin/Contents/Info.plist", "x") }));
    EXPECT_EQ (instalar ({ plugin ("raz", "Raz") }).getErrorMessage(), "El zip no trae plugins: raz");
    EXPECT_FALSE (vst3.getChildFile ("Raz.aaxplugin").exists());
}

// An update puts the new bundle in the place of the old one and does not merge the two. Afterwards
// the installed versions are read back for the whole catalog, including plugins that were not in
// the list.
TEST_F (Instalacion, ReemplazaElBundleEnteroYLeeDeNuevoTodoElCatalogo)
{
    publicar ("raz-linux.zip", zips::crear (zips::bundle ("Raz", "1.0")));
    ASSERT_TRUE (instalar ({ plugin ("raz", "Raz") }).wasOk());
    const auto soloViejo = vst3.getChildFile ("Raz.vst3/Contents/solo-el-viejo.txt");
    // A file the new version does not have. If the new files were written over the old folder, it
    // would still be there after the update.
    ASSERT_TRUE (soloViejo.replaceWithText ("x"));

    catalogo.plugins.add (plugin ("raz", "Raz"), plugin ("eco", "Eco"), plugin ("zum", "Zum"));
    publicar ("raz-linux.zip", zips::crear (zips::bundle ("Raz", "2.0")));
    publicar ("eco-linux.zip", zips::crear (zips::bundle ("Eco", "1.5")));

    ASSERT_TRUE (instalar ({ plugin ("raz", "Raz"), plugin ("eco", "Eco") }).wasOk());
    EXPECT_FALSE (soloViejo.exists());
    // The first line comes from the install of version 1.0 further up; the count in brackets
    // starts again with each call and gives the length of that call's list.
    EXPECT_EQ (avisos, juce::StringArray ({ "RAZ (1/1)", "RAZ (1/2)", "ECO (2/2)" }));
    EXPECT_EQ (catalogo.plugins[0].instalada.texto(), "2.0");
    EXPECT_EQ (catalogo.plugins[1].instalada.texto(), "1.5");
    // Zum is in the catalog but was not installed, so its version reads as empty.
    EXPECT_EQ (catalogo.plugins[2].instalada.texto(), "");
}

// The list is worked through one plugin at a time: what is placed before a failure stays, and what
// comes after it is not tried.
TEST_F (Instalacion, SiFallaLaSegundaDescargaLaPrimeraQuedaPuestaYNoSeSigue)
{
    publicar ("raz-linux.zip", zips::crear (zips::bundle ("Raz", "2.0")));
    publicar ("zum-linux.zip", zips::crear (zips::bundle ("Zum", "2.0")));
    catalogo.plugins.add (plugin ("raz", "Raz"));
    catalogo.plugins.add (plugin ("zum", "Zum"));

    // The bad plugin is in the middle on purpose. Raz before it shows that nothing is undone, and
    // Zum, whose archive is on the server, shows that the job did not go on.
    EXPECT_EQ (instalar ({ plugin ("raz", "Raz"), plugin ("eco", "Eco"), plugin ("zum", "Zum") }).getErrorMessage(),
               "HTTP 404: " + servidor.direccion ("descargas/eco-linux.zip"));
    EXPECT_TRUE (trabajos().isEmpty());
    // The catalog is brought up to date although the job failed. Otherwise Raz would be on the
    // disk at 2.0 and still be shown as missing.
    EXPECT_EQ (catalogo.plugins[0].instalada.texto(), "2.0");
    EXPECT_EQ (catalogo.plugins[1].instalada.texto(), "");
    EXPECT_FALSE (vst3.getChildFile ("Zum.vst3").exists());
}

// A server can answer with a page and a good status. Without a size or a sum in the catalog, the
// damage shows when the file is opened as a zip.
TEST_F (Instalacion, UnaPaginaEnLugarDelZipEsUnZipDanado)
{
    ASSERT_TRUE (sitio.carpeta.getChildFile ("descargas/raz-linux.zip").create().wasOk());
    ASSERT_TRUE (sitio.carpeta.getChildFile ("descargas/raz-linux.zip").replaceWithText ("<html><body>Not found</body></html>"));
    EXPECT_EQ (instalar ({ plugin ("raz", "Raz") }).getErrorMessage(), juce::String::fromUTF8 ("Zip dañado: raz-linux.zip"));
    EXPECT_TRUE (trabajos().isEmpty());
}

// File names in the catalog are plain text and have to be encoded to make an address. Left as they
// are, the blank or the accented letter would make a broken request; encoded twice, they would ask
// for another file.
TEST_F (Instalacion, UnArchivoConBlancosOLetrasDeOtrasLenguasSeDescarga)
{
    for (const auto* archivo : { "Raz 4.1.1 linux.zip", "Raz-versión-ñ.zip" })
    {
        const auto nombre = juce::String::fromUTF8 (archivo);
        SCOPED_TRACE (nombre);
        publicar (nombre, zips::crear (zips::bundle ("Raz", "2.0")));
        const auto r = instalar ({ plugin ("raz", "Raz", nombre) });
        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
        // The server counts under the decoded name, so a count of one shows that the request named
        // exactly this file and was made once.
        EXPECT_EQ (servidor.peticiones ("descargas/" + nombre), 1);
        EXPECT_EQ (gestor::versionInstalada ("Raz").texto(), "2.0");
    }
}

// When the catalog is a path on the disk, the archives come from the same folder by file access;
// the server is running but receives no request.
TEST_F (Instalacion, ConUnCatalogoLocalLosArchivosVienenDeSuCarpeta)
{
    publicar ("raz-linux.zip", zips::crear (zips::bundle ("Raz", "2.0")));
    como.origen = gestor::Origen (sitio.carpeta.getChildFile ("descargas/catalogo.json").getFullPathName());

    ASSERT_TRUE (instalar ({ plugin ("raz", "Raz") }).wasOk());
    EXPECT_EQ (gestor::versionInstalada ("Raz").texto(), "2.0");
    EXPECT_EQ (servidor.totalPeticiones(), 0);
}

// The id becomes part of the work folder's path and the archive name part of an address, so
// neither may climb out of its folder. The names of the whole list are examined before the first
// download starts.
TEST_F (Instalacion, UnNombreQueNoEsSimpleFallaAntesDeDescargar)
{
    ASSERT_TRUE (vst3.getChildFile ("Otro.vst3/Contents/Info.plist").create().wasOk());
    const auto antes = huella (hogar);
    // Absolute paths, the home sign, dots and both kinds of slash: the forms in which a name stops
    // being a single entry inside a folder.
    const juce::StringArray nombres { "/etc/passwd", "~/x", "X.vst3/..", "..", ".", "", "a/b", "a\\b", "~" };

    for (const auto& nombre : nombres)
    {
        for (const auto enElId : { true, false })
        {
            SCOPED_TRACE (nombre + (enElId ? " as id" : " as archivo"));
            // The bad name is set on the finished entry and not passed to plugin(), since that
            // helper puts a default in place of an empty archive name.
            auto p = plugin ("raz", "Raz");
            (enElId ? p.id : p.archivo) = nombre;

            // Eco is first in the list and has a good name, yet the server sees no request.
            // Checking each plugin just before its own download would have asked for Eco first.
            EXPECT_EQ (instalar ({ plugin ("eco", "Eco"), p }).getErrorMessage(), juce::String::fromUTF8 ("Nombre no válido: ") + nombre);
            EXPECT_EQ (servidor.totalPeticiones(), 0);
            EXPECT_EQ (huella (hogar), antes);
        }
    }
}

// The model's path for the work folder can already be taken, by a link to somewhere else or by
// another account's folder. The job has to make one of its own, and must neither follow the link
// nor clear the foreign folder away.
TEST_F (Instalacion, UnaCarpetaDeTrabajoAjenaNoSeUsaNiSeBorraNiEstorba)
{
    publicar ("raz-linux.zip", zips::crear (zips::bundle ("Raz", "2.0")));
    // The link points at the user's documents. Clearing the work folder through it would delete
    // secreto.txt, and unpacking through it would fill that folder.
    ASSERT_EQ (::symlink (fuera.getFullPathName().toRawUTF8(), como.carpetaTrabajo.getFullPathName().toRawUTF8()), 0);
    // This name begins like a leftover of a dead job, which the next install clears away. The
    // difference is the owner, set below to another account.
    const auto deOtro = como.carpetaTrabajo.getSiblingFile (como.carpetaTrabajo.getFileName() + "-suyo");
    ASSERT_TRUE (deOtro.getChildFile ("raz").createDirectory().wasOk());

    for (const auto& f : { deOtro, deOtro.getChildFile ("raz") })
        ASSERT_EQ (::chown (f.getFullPathName().toRawUTF8(), 65534, 65534), 0) << "changing an owner needs root";

    // Besides the plugin, only the record of what was installed is written.
    const auto antes = huella (hogar, { ".vst3", "Quorvel", ".cache", ".config" });

    const auto r = instalar ({ plugin ("raz", "Raz") });
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (gestor::versionInstalada ("Raz").texto(), "2.0");
    // Equal fingerprints show that the planted link, what it leads to and the other account's
    // folder are all as they were.
    EXPECT_EQ (huella (hogar, { ".vst3", "Quorvel", ".cache", ".config" }), antes);
}

// Users move the VST3 folder to a bigger disk and leave a link behind. The link has to stay a
// link, with the bundle landing in the folder it leads to.
TEST_F (Instalacion, UnaCarpetaVst3QueEsUnEnlaceSeSigue)
{
    const auto otroDisco = hogar.getChildFile ("otro-disco/vst3");
    ASSERT_TRUE (otroDisco.createDirectory().wasOk());
    ASSERT_EQ (::symlink (otroDisco.getFullPathName().toRawUTF8(), vst3.getFullPathName().toRawUTF8()), 0);
    publicar ("raz-linux.zip", zips::crear (zips::bundle ("Raz", "2.0")));
    // Asked for again because the answer depends on where the VST3 folder leads: the value taken
    // in SetUp dates from before the link existed.
    como.carpetaTrabajo = gestor::carpetaTrabajoInstalacion();
    juce::File trabajo;
    // The work folder is gone when instalar() returns, so its place is noted from inside the job,
    // at the moment the plugin is about to be installed.
    como.instalando = [&] (const juce::String&) { trabajo = trabajos().getFirst(); };

    ASSERT_TRUE (instalar ({ plugin ("raz", "Raz") }).wasOk());
    EXPECT_TRUE (vst3.isSymbolicLink());
    EXPECT_TRUE (otroDisco.getChildFile ("Raz.vst3/Contents/Info.plist").existsAsFile());
    // Work and destination then lie on the same disk, where a bundle can be put in place by a
    // rename and need not be copied.
    EXPECT_EQ (trabajo.getParentDirectory(), otroDisco.getParentDirectory()) << "the work folder lies beside the folder the link leads to";
    EXPECT_TRUE (trabajo.getFileName().startsWith (".quorvel-trabajo-")) << trabajo.getFullPathName();
}

// When the first choice for the work folder cannot be created, the job goes on in the reserve
// folder and does not fail.
TEST_F (Instalacion, DondeNoCabeLaCarpetaDeTrabajoJuntoALaVst3SirveLaTemporal)
{
    // A plain file where the folder beside the VST3 folder would go refuses it.
    como.carpetaTrabajo = fuera.getChildFile ("secreto.txt").getChildFile (".quorvel-trabajo");
    publicar ("raz-linux.zip", zips::crear (zips::bundle ("Raz", "2.0")));
    juce::Array<juce::File> enLaTemporal;
    // The reserve is looked at during the job and again at the end: one work folder while
    // installing, none afterwards.
    como.instalando = [&] (const juce::String&) { enLaTemporal = carpetasDeTrabajo (como.carpetaTrabajoDeReserva); };

    const auto r = instalar ({ plugin ("raz", "Raz") });
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (gestor::versionInstalada ("Raz").texto(), "2.0");
    EXPECT_EQ (enLaTemporal.size(), 1);
    EXPECT_TRUE (carpetasDeTrabajo (como.carpetaTrabajoDeReserva).isEmpty());
}

// A placement moves through hidden names, and a process that dies in between leaves them behind.
// The next install, though it is for another plugin, first brings the folder back to order.
TEST_F (Instalacion, LosRestosDeUnaInstalacionCortadaSeArreglanAlEmpezarLaSiguiente)
{
    publicar ("raz-linux.zip", zips::crear (zips::bundle ("Raz", "2.0")));
    publicar ("eco-linux.zip", zips::crear (zips::bundle ("Eco", "2.0")));
    ASSERT_TRUE (instalar ({ plugin ("eco", "Eco") }).wasOk());

    // Raz was set aside when the process died; a half copy of Eco lies hidden.
    ASSERT_TRUE (vst3.getChildFile ("Eco.vst3").copyDirectoryTo (vst3.getChildFile (".Raz.vst3.quorvel-viejo")));
    // The opposite leftover: an unfinished new copy while Eco.vst3 itself is in place. It is of no
    // use and has to go.
    ASSERT_TRUE (vst3.getChildFile (".Eco.vst3.quorvel-nuevo/Contents").createDirectory().wasOk());
    publicar ("zum-linux.zip", zips::crear (zips::bundle ("Zum", "2.0")));

    ASSERT_TRUE (instalar ({ plugin ("zum", "Zum") }).wasOk());
    EXPECT_TRUE (vst3.getChildFile ("Raz.vst3").isDirectory());
    EXPECT_TRUE (vst3.findChildFiles (juce::File::findFilesAndDirectories, false, ".*").isEmpty());
}

// A cancel in the middle of a transfer leaves neither a bundle nor a work folder, and is told
// apart from a failure by its type as well as its text.
TEST_F (Instalacion, CortadaDuranteLaDescargaNoInstalaNada)
{
    std::vector<zips::Entrada> grande = zips::bundle ("Raz", "2.0");
    // Two million bytes, stored uncompressed, make the download long enough to be still running
    // when the cut arrives; compressed, a row of equal letters would shrink to almost nothing.
    grande.push_back (zips::archivo ("Raz.vst3/Contents/relleno.bin", juce::String::repeatedString ("x", 2000000)));
    publicar ("raz-linux.zip", zips::crear (grande, false));
    // The slow path is put into the catalog's address, and the archive's address is made from that
    // one, so the download itself becomes slow.
    como.origen = gestor::Origen (servidor.direccion ("_/lento/10/descargas/catalogo.json"));
    // Reports with zero bytes received are passed over, so the cut falls after the transfer has
    // really begun.
    como.avance = [&] (juce::int64 recibidos, juce::int64) { if (recibidos > 0) corte.cortar(); };
    const auto r = instalar ({ plugin ("raz", "Raz") });

    EXPECT_TRUE (r.es (gestor::Resultado::Tipo::cancelado));
    EXPECT_EQ (r.getErrorMessage(), "cancelado");
    EXPECT_FALSE (vst3.getChildFile ("Raz.vst3").exists());
    EXPECT_TRUE (trabajos().isEmpty());
}

// Goes through a collection of archives made to write outside their folder or to break the
// unpacker. Each has to give its own message and leave the home as it was, with an installed Raz
// in it that could have been damaged.
TEST_F (Instalacion, NingunArchivoHostilCambiaNadaFueraDeLaCarpetaDeTrabajo)
{
    ASSERT_TRUE (vst3.getChildFile ("Raz.vst3/Contents/Info.plist").create().wasOk());
    const auto antes = huella (hogar, { "tmp", "Quorvel", ".cache" });

    for (const auto& hostil : zipsHostiles (fuera))
    {
        SCOPED_TRACE (hostil.nombre);
        publicar ("raz-linux.zip", hostil.zip);
        juce::File trabajo;
        // Some expected messages name a path in the work folder, whose name is known only while
        // the job runs. If the job ends before this call, trabajo stays an empty path.
        como.instalando = [&] (const juce::String&) { trabajo = trabajos().getFirst(); };

        const auto mensaje = instalar ({ plugin ("raz", "Raz") }).getErrorMessage();
        EXPECT_EQ (mensaje, hostil.mensaje ("raz-linux.zip", trabajo.getChildFile ("raz")));
        EXPECT_EQ (huella (hogar, { "tmp", "Quorvel", ".cache" }), antes);
        // A refused archive is not kept for resuming; otherwise the next try could start from the
        // same bad bytes.
        EXPECT_TRUE (gestor::carpetaDescargasGuardadas().findChildFiles (juce::File::findFilesAndDirectories, false).isEmpty());
        EXPECT_TRUE (trabajos().isEmpty());
    }
}

// When the work folder is on another disk than the VST3 folder, the bundle has to be copied, and
// the copy has to keep the contents and the execute permission of the library.
TEST_F (Instalacion, UnaCarpetaDeTrabajoEnOtroDiscoCopiaLosBundles)
{
    // /dev/shm is a memory file system of its own on Linux: a rename from it to the VST3 folder fails.
    char plantilla[] = "/dev/shm/quorvel-pruebas-XXXXXX";
    const juce::File otroDisco (::mkdtemp (plantilla));
    como.carpetaTrabajo = otroDisco.getChildFile ("QuorvelGestor");
    publicar ("raz-linux.zip", zips::crear (zips::bundle ("Raz", "2.0")));

    const auto r = instalar ({ plugin ("raz", "Raz") });
    // Removed before the result is examined, since a failed ASSERT leaves the test at once and the
    // folder would remain in /dev/shm, outside the home that the tests empty.
    otroDisco.deleteRecursively();

    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (gestor::versionInstalada ("Raz").texto(), "2.0");
    EXPECT_EQ (modoDe (vst3.getChildFile ("Raz.vst3/Contents/x86_64-linux/Raz.so")), 0755);
}

// The archive is compared with the catalog's sum before it is unpacked. Version 1.0 is installed
// first, so that a wrongly accepted archive would show as a changed tree.
TEST_F (Instalacion, UnaSumaQueNoCuadraNoDesempaquetaNada)
{
    const auto zip = zips::crear (zips::bundle ("Raz", "2.0"));
    publicar ("raz-linux.zip", zips::crear (zips::bundle ("Raz", "1.0")));
    ASSERT_TRUE (instalar ({ plugin ("raz", "Raz") }).wasOk());
    const auto antes = huella (vst3);

    gestor::Suma buena;
    buena.anadir (zip.getData(), zip.getSize());
    // Flips a single bit in the middle of a copy. The size is unchanged, so just the sum can tell
    // the two archives apart.
    auto cambiado = zip;
    static_cast<char*> (cambiado.getData())[cambiado.getSize() / 2] ^= 1;

    struct Caso { const char* nombre; juce::MemoryBlock servido; juce::String suma; bool exigir; };
    // In the last two cases the archive itself is good. A sum in capitals is refused because the
    // comparison is exact, and a missing one is refused only because exigirSumas is set.
    const std::vector<Caso> casos {
        { "one byte changed", cambiado, buena.hex(), false },
        { "a sum in capitals", zip, buena.hex().toUpperCase(), false },
        { "no sum where one must be", zip, {}, true },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        publicar ("raz-linux.zip", caso.servido);
        auto p = plugin ("raz", "Raz");
        p.sha256 = caso.suma;
        como.exigirSumas = caso.exigir;

        EXPECT_EQ (instalar ({ p }).getErrorMessage(), juce::String::fromUTF8 ("Suma no válida: raz-linux.zip"));
        EXPECT_EQ (huella (vst3), antes);
        EXPECT_TRUE (trabajos().isEmpty());
    }

    // The right sum installs, whether or not one must be given.
    for (const auto exigir : { false, true })
    {
        publicar ("raz-linux.zip", zip);
        auto p = plugin ("raz", "Raz");
        p.sha256 = buena.hex();
        como.exigirSumas = exigir;
        ASSERT_TRUE (instalar ({ p }).wasOk());
        EXPECT_EQ (gestor::versionInstalada ("Raz").texto(), "2.0");
    }
}

// The lock of the account lets one manager work at a time. A second one waits before doing
// anything, without requests or a work folder, and goes on by itself when the lock is free.
TEST_F (Instalacion, MientrasOtroGestorTrabajaSeEsperaYLuegoSeInstala)
{
    publicar ("raz-linux.zip", zips::crear (zips::bundle ("Raz", "2.0")));
    // Held in an optional so that the lock can be let go in the middle of the test, by reset(),
    // while the other thread is waiting for it.
    std::optional<gestor::Cerrojo> otro;
    otro.emplace();
    ASSERT_TRUE (otro->tomar (gestor::archivoCerrojo(), sinCortar(), {}).wasOk());

    // Atomic because the callback runs on the installing thread while this one reads the count.
    std::atomic<int> esperas { 0 };
    como.esperando = [&] { ++esperas; };
    // Starts as a failure, so a job that never stored its result could not pass for the success
    // expected below.
    auto r = gestor::Resultado::fallo ("sin acabar");
    std::thread trabajo ([&] { r = instalar ({ plugin ("raz", "Raz") }); });

    // The answer is kept and checked with EXPECT. An ASSERT here would leave the test with the
    // thread still joinable, and destroying such a thread ends the whole program.
    const auto esperando = esperarSinMensajes ([&] { return esperas > 0; }, 20000);
    // Leaves the job some time to do something wrong; without it the three checks below could run
    // before a job that ignores the lock had got anywhere.
    dejarPasarSinMensajes();
    EXPECT_TRUE (esperando);
    EXPECT_EQ (servidor.totalPeticiones(), 0) << "nothing is done while the other manager works";
    EXPECT_TRUE (trabajos().isEmpty());
    EXPECT_FALSE (vst3.getChildFile ("Raz.vst3").exists());

    otro.reset();
    trabajo.join();
    EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
    // The waiting is announced once, however long it lasts, and not at each new look at the lock.
    EXPECT_EQ (esperas, 1);
    EXPECT_EQ (gestor::versionInstalada ("Raz").texto(), "2.0");
    EXPECT_TRUE (trabajos().isEmpty());
}

// The lock stays taken until the end of the test, so the job can come back only because of the
// cut.
TEST_F (Instalacion, LaEsperaPorOtroGestorSeCortaEnseguida)
{
    publicar ("raz-linux.zip", zips::crear (zips::bundle ("Raz", "2.0")));
    gestor::Cerrojo otro;
    ASSERT_TRUE (otro.tomar (gestor::archivoCerrojo(), sinCortar(), {}).wasOk());

    std::atomic<bool> esperando { false };
    como.esperando = [&] { esperando = true; };
    // Starts as a success, the opposite of the result expected, so that an untouched value fails
    // the check of the message.
    auto r = gestor::Resultado::ok();
    std::thread trabajo ([&] { r = instalar ({ plugin ("raz", "Raz") }); });

    EXPECT_TRUE (esperarSinMensajes ([&] { return esperando.load(); }, 20000));
    corte.cortar();
    // Read after the cut, so the span measures how long the waiting job needs to notice it and
    // end.
    const auto desde = juce::Time::getMillisecondCounter();
    trabajo.join();

    EXPECT_LT (juce::Time::getMillisecondCounter() - desde, msEnSeguida) << "a cut wait ends at once, long before a closing window gives up on its job";
    EXPECT_EQ (r.getErrorMessage(), "cancelado");
    EXPECT_EQ (servidor.totalPeticiones(), 0);
    EXPECT_FALSE (vst3.getChildFile ("Raz.vst3").exists());
}

// A killed process cannot clean up after itself, so its work folder and partial download remain.
// The next install has to recognise the folder as abandoned, remove it, and not be held up by the
// dead one.
TEST_F (Instalacion, LoQueDejaUnGestorMuertoSeQuitaEnLaSiguiente)
{
    std::vector<zips::Entrada> grande = zips::bundle ("Raz", "2.0");
    grande.push_back (zips::archivo ("Raz.vst3/Contents/relleno.bin", juce::String::repeatedString ("x", 2000000)));
    publicar ("raz-linux.zip", zips::crear (grande, false));

    auto muerto = otroGestor (servidor.direccion ("_/lento/20/descargas/"), { "raz:Raz" });
    // The place of a kept download follows from its address, so the test can watch the file that
    // the other process is writing.
    const auto descarga = gestor::archivoGuardado (gestor::carpetaDescargasGuardadas(), juce::URL (servidor.direccion ("_/lento/20/descargas/raz-linux.zip")));
    // Waits for both signs of a job in full swing: its work folder exists and bytes have arrived.
    // Killed any earlier, it might leave nothing to clean.
    ASSERT_TRUE (esperarSinMensajes ([&] { return trabajos().size() == 1 && descarga.getSize() > 0; }, 20000)) << muerto->salida();
    muerto->enviarSenal (SIGKILL);
    ASSERT_TRUE (muerto->esperarFin (10000));
    // Makes sure that there really is a leftover; otherwise the check after the next install would
    // prove nothing.
    ASSERT_EQ (trabajos().size(), 1);

    publicar ("eco-linux.zip", zips::crear (zips::bundle ("Eco", "2.0")));
    ASSERT_TRUE (instalar ({ plugin ("eco", "Eco") }).wasOk());
    EXPECT_TRUE (trabajos().isEmpty());
    EXPECT_FALSE (vst3.getChildFile ("Raz.vst3").exists());
}

// Starts two real processes against the same VST3 folder, with different gaps between them.
// However they overlap, the result must be the same as that of one job alone.
TEST_F (Instalacion, DosGestoresALaVezAcabanConCadaBundleEnteroYSinRestos)
{
    // A plugin of many files takes long enough to unpack and place that two jobs meet.
    auto presetia = zips::bundle ("Presetia", "2.0");

    for (int i = 0; i < 1500; ++i)
        presetia.push_back (zips::archivo ("Presetia.vst3/Contents/Resources/Presets/" + juce::String (i) + ".preset", "preset " + juce::String (i)));

    publicar ("presetia-linux.zip", zips::crear (presetia));
    publicar ("eco-linux.zip", zips::crear (zips::bundle ("Eco", "2.0")));

    // What each bundle must hold: its archive, unpacked.
    const auto referencia = hogar.getChildFile ("referencia");
    ASSERT_TRUE (referencia.createDirectory().wasOk());

    // Each archive is unpacked into a folder that carries the archive's own file name, which is
    // where deSuArchivo below looks for it.
    for (const auto* archivo : { "presetia-linux.zip", "eco-linux.zip" })
        ASSERT_TRUE (gestor::extraerZip (sitio.carpeta.getChildFile (juce::String ("descargas/") + archivo), referencia.getChildFile (archivo), corte).wasOk());

    // Leads from a bundle to its unpacked archive: "Presetia.vst3" gives
    // "presetia-linux.zip/Presetia.vst3" under the reference folder.
    const auto deSuArchivo = [&] (const juce::String& bundle)
    {
        return referencia.getChildFile (bundle.upToFirstOccurrenceOf (".", false, false).toLowerCase() + "-linux.zip").getChildFile (bundle);
    };

    auto viejos = zips::bundle ("Presetia", "1.0");
    // A file that only the old version has. The comparison with the new archive fails if an update
    // leaves it behind.
    viejos.push_back (zips::archivo ("Presetia.vst3/Contents/solo-en-la-vieja.txt", "vieja"));

    for (const auto& e : zips::bundle ("Eco", "1.0"))
        viejos.push_back (e);

    const auto zipViejos = hogar.getChildFile ("viejos.zip");
    ASSERT_TRUE (zips::guardar (zipViejos, zips::crear (viejos)));

    // Another account's work folder, which must neither be used nor stand in the way.
    const auto deOtro = como.carpetaTrabajo;

    // desfase is the wait in milliseconds before the second process starts; actualizar says
    // whether the old versions are put in place first.
    struct Caso { const char* nombre; juce::StringArray plugins; juce::StringArray bundles; bool actualizar; int desfase; };
    const std::vector<Caso> casos {
        { "install, together", { "presetia:Presetia" }, { "Presetia.vst3" }, false, 0 },
        { "install, 20 ms apart", { "presetia:Presetia" }, { "Presetia.vst3" }, false, 20 },
        { "install, 150 ms apart", { "presetia:Presetia" }, { "Presetia.vst3" }, false, 150 },
        { "install, 300 ms apart", { "presetia:Presetia" }, { "Presetia.vst3" }, false, 300 },
        { "update all, together", { "presetia:Presetia", "eco:Eco" }, { "Presetia.vst3", "Eco.vst3" }, true, 0 },
        { "update all, 100 ms apart", { "presetia:Presetia", "eco:Eco" }, { "Presetia.vst3", "Eco.vst3" }, true, 100 },
        { "update all, 400 ms apart", { "presetia:Presetia", "eco:Eco" }, { "Presetia.vst3", "Eco.vst3" }, true, 400 },
    };

    int esperas = 0;

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        ASSERT_TRUE (gestor::borrarArbol (vst3).wasOk());

        // The foreign folder of the previous case is removed here too, so that each case starts
        // from a freshly made one.
        for (const auto& t : trabajos())
            ASSERT_TRUE (gestor::borrarArbol (t).wasOk());

        ASSERT_TRUE (deOtro.getChildFile ("presetia/suyo.txt").create().wasOk());

        for (const auto& f : { deOtro, deOtro.getChildFile ("presetia"), deOtro.getChildFile ("presetia/suyo.txt") })
            ASSERT_EQ (::chown (f.getFullPathName().toRawUTF8(), 65534, 65534), 0) << "changing an owner needs root";

        // Taken once the folder is complete and has its foreign owner, as the state both jobs have
        // to leave it in.
        const auto ajeno = huella (deOtro);

        if (caso.actualizar)
        {
            ASSERT_TRUE (gestor::extraerZip (zipViejos, vst3, corte).wasOk());
        }

        auto primero = otroGestor (servidor.direccion ("descargas/"), caso.plugins);
        dejarPasarSinMensajes (caso.desfase);
        auto segundo = otroGestor (servidor.direccion ("descargas/"), caso.plugins);

        for (auto* gestor : { primero.get(), segundo.get() })
        {
            // The second of the two may have to wait for all of the first one's work, hence the
            // long limit.
            ASSERT_TRUE (gestor->esperarFin (60000));
            EXPECT_EQ (gestor->codigo(), 0);
            // The last line tells the outcome, and earlier lines may speak of progress or waiting,
            // so it is the end of the output that counts.
            EXPECT_TRUE (gestor->salida().endsWith ("\nok")) << gestor->salida();
            esperas += gestor->salida().contains ("esperando") ? 1 : 0;
        }

        // Compares the whole tree with the unpacked archive. A file lost, left over from 1.0 or
        // written half by each job would show.
        for (const auto& b : caso.bundles)
            EXPECT_EQ (huella (vst3.getChildFile (b)), huella (deSuArchivo (b))) << b;

        EXPECT_TRUE (vst3.findChildFiles (juce::File::findFilesAndDirectories, false, ".*").isEmpty()) << "nothing hidden left behind";
        // The two jobs have removed their own work folders; the one that is left is the other
        // account's.
        EXPECT_EQ (trabajos(), juce::Array<juce::File> ({ deOtro }));
        EXPECT_EQ (huella (deOtro), ajeno);
    }

    // Counted over all the cases together, because timing decides whether two jobs meet in a given
    // one. If none ever met, the test would have shown nothing about the lock.
    EXPECT_GT (esperas, 0) << "the jobs that met waited for each other";
}

// Uses real plugins built against a newer C library than the test system has. The load check has
// to refuse them before the copy in use is replaced, since a user would otherwise lose a working
// plugin.
TEST_F (Instalacion, UnPluginQueNoCargaEnEsteSistemaNoSeInstalaNiSobreElQueHay)
{
    const auto sdk = bundlesDelPaquete ("vst3sdk-plugins");
    const auto zam = bundlesDelPaquete ("zam-plugins");
    ASSERT_TRUE (sdk.isDirectory() && zam.isDirectory()) << "scripts/preparar.sh --pruebas fetches them into " << sdk.getParentDirectory().getFullPathName();

    // The SDK's small example plugins in one archive, zipped by Info-ZIP's zip as a maker would.
    const auto todos = sitio.carpeta.getChildFile ("descargas/adelay-linux.zip");
    ASSERT_TRUE (todos.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (reales::ejecutar ({ "zip", "-q", "-r", "-1", todos.getFullPathName(), "utf16name.vst3", "channelcontext.vst3",
                                     "legacymidiccout.vst3", "prefetchable.vst3", "programchange.vst3", "syncdelay.vst3",
                                     "multiple-program-changes.vst3", "adelay.vst3", "again-sampleaccurate.vst3" },
                                   sdk));

    // A plugin that loads here, in an archive with one that does not, is held back with it.
    const auto mezcla = sitio.carpeta.getChildFile ("descargas/zamcomp-linux.zip");
    // The second call to zip adds to the archive the first one made. It takes two calls because
    // the bundles lie in different folders and zip stores the names relative to the folder it runs
    // in.
    ASSERT_TRUE (reales::ejecutar ({ "zip", "-q", "-r", "-1", mezcla.getFullPathName(), "ZamComp.vst3" }, zam));
    ASSERT_TRUE (reales::ejecutar ({ "zip", "-q", "-r", "-1", mezcla.getFullPathName(), "syncdelay.vst3" }, sdk));

    const auto adelay = plugin ("adelay", "adelay");
    const auto zamcomp = plugin ("zamcomp", "ZamComp");

    // The plugin's own bundle is named with its display name and version; a further bundle of the
    // archive, as syncdelay on the next line, goes by its bundle name alone.
    EXPECT_EQ (instalar ({ adelay }).getErrorMessage(), juce::String::fromUTF8 ("ADELAY 2.0 necesita un Linux más nuevo que este (GLIBC_2.38)"));
    EXPECT_EQ (instalar ({ zamcomp }).getErrorMessage(), juce::String::fromUTF8 ("syncdelay necesita un Linux más nuevo que este (GLIBC_2.38)"));
    EXPECT_EQ (vst3.getNumberOfChildFiles (juce::File::findFilesAndDirectories + juce::File::ignoreHiddenFiles), 0);

    // Over installed copies that load, as an update: they stay byte for byte, and so does any
    // plugin of the list after it that would have loaded.
    publicar ("raz-linux.zip", zips::crear (zips::bundle ("Raz", "2.0")));

    for (const auto& e : zips::bundle ("adelay", "1.0"))
        ASSERT_TRUE (zips::guardar (vst3.getChildFile (e.nombre), e.contenido));

    ASSERT_TRUE (zam.getChildFile ("ZamComp.vst3").copyDirectoryTo (vst3.getChildFile ("ZamComp.vst3")));
    const auto antes = huella (vst3);

    // Raz would load and its archive is on the server, but it follows a plugin that was refused
    // and the job ends there.
    EXPECT_EQ (instalar ({ adelay, plugin ("raz", "Raz") }).getErrorMessage(), juce::String::fromUTF8 ("ADELAY 2.0 necesita un Linux más nuevo que este (GLIBC_2.38)"));
    EXPECT_EQ (instalar ({ zamcomp }).getErrorMessage(), juce::String::fromUTF8 ("syncdelay necesita un Linux más nuevo que este (GLIBC_2.38)"));
    EXPECT_EQ (huella (vst3), antes);
    EXPECT_TRUE (trabajos().isEmpty());
}

// The counterpart with real plugins that do load here. It also shows where the version comes from
// when a bundle does not tell its own.
TEST_F (Instalacion, LosPluginsQueCarganAquiSeInstalan)
{
    const auto zam = bundlesDelPaquete ("zam-plugins");
    ASSERT_TRUE (zam.isDirectory()) << "scripts/preparar.sh --pruebas fetches it into " << zam.getFullPathName();
    const auto archivo = sitio.carpeta.getChildFile ("descargas/zamcomp-linux.zip");
    ASSERT_TRUE (archivo.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (reales::ejecutar ({ "zip", "-q", "-r", archivo.getFullPathName(), "ZamComp.vst3", "ZamDelay.vst3" }, zam));

    catalogo.plugins.add (plugin ("zamcomp", "ZamComp"));
    ASSERT_TRUE (instalar ({ plugin ("zamcomp", "ZamComp") }).wasOk());

    // ZamDelay came along in ZamComp's archive without being named in the catalog, and it is
    // placed as completely.
    for (const auto* b : { "ZamComp.vst3", "ZamDelay.vst3" })
        EXPECT_EQ (huella (vst3.getChildFile (b)), huella (zam.getChildFile (b))) << b;

    // Its bundles carry no version of their own: the record of the installation gives it, so the
    // card does not offer the same version again for ever.
    const auto& zamcomp = catalogo.plugins.getReference (0);
    EXPECT_EQ (zamcomp.instalada.texto(), "2.0");
    EXPECT_TRUE (zamcomp.instaladoPorElGestor);
    EXPECT_EQ (gestor::estadoDe (zamcomp), gestor::EstadoPlugin::alDia);

    // Copied over by hand, the bundle is the user's: the record says nothing of it any more.
    ASSERT_TRUE (gestor::borrarArbol (vst3.getChildFile ("ZamComp.vst3")).wasOk());
    // The bytes are the same as before. What differs is the folder itself, so the record must be
    // tied to the folder the program placed and not to its contents.
    ASSERT_TRUE (zam.getChildFile ("ZamComp.vst3").copyDirectoryTo (vst3.getChildFile ("ZamComp.vst3")));
    gestor::leerInstaladas (catalogo);
    // "?" means that a bundle is there whose version is not known, unlike the empty text for a
    // plugin that is not installed.
    EXPECT_EQ (zamcomp.instalada.texto(), "?");
    EXPECT_FALSE (zamcomp.instaladoPorElGestor);
}

// Refuses a bundle that has no library this machine can run. The folder name is not enough to go
// by, as the third case shows, so the head of the file is looked at as well.
TEST_F (Instalacion, UnBundleSinLaVersionParaLinuxX86_64NoSeInstalaNiSobreElQueHay)
{
    // The first bytes of an ELF library of another machine or word size.
    const auto elf = [] (unsigned char clase, unsigned char maquina)
    {
        // Sixty-four zeroed bytes are the length of a 64-bit ELF header; what is not set below
        // stays zero.
        juce::MemoryBlock bytes (64, true);
        auto* b = static_cast<unsigned char*> (bytes.getData());
        // The four magic bytes, then the class (1 for 32 bits, 2 for 64), then little-endian order
        // and the ELF version.
        const unsigned char identidad[] { 0x7f, 'E', 'L', 'F', clase, 1, 1 };
        std::memcpy (b, identidad, sizeof (identidad));
        // Offset 16 holds the file type, where 3 is a shared library, and offset 18 the machine.
        // Both fields are two bytes wide with the low byte first, so a machine number such as 183
        // for aarch64 fits in the one byte written here.
        b[16] = 3;
        b[18] = maquina;
        return bytes;
    };

    struct Caso { const char* nombre; juce::String ruta; juce::MemoryBlock contenido; };
    const std::vector<Caso> casos {
        { "only an aarch64 library", "aarch64-linux/Raz.so", elf (2, 183) },
        { "only a 32-bit library", "i386-linux/Raz.so", elf (1, 3) },
        { "a 32-bit library in the x86-64 folder", "x86_64-linux/Raz.so", elf (1, 3) },
        { "only the Windows one", "x86_64-win/Raz.vst3", juce::MemoryBlock ("MZ", 2) },
    };

    for (const auto& e : zips::bundle ("Raz", "1.0"))
        ASSERT_TRUE (zips::guardar (vst3.getChildFile (e.nombre), e.contenido));

    const auto antes = huella (vst3);

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        auto entradas = zips::bundle ("Raz", "2.0");
        // The first entry of zips::bundle is the library. Replacing it whole, path included,
        // leaves an otherwise normal bundle that has just the foreign library.
        entradas[0] = { "Raz.vst3/Contents/" + caso.ruta, caso.contenido, 0755, zips::Entrada::Tipo::archivo, {} };
        publicar ("raz-linux.zip", zips::crear (entradas));

        EXPECT_EQ (instalar ({ plugin ("raz", "Raz") }).getErrorMessage(), juce::String::fromUTF8 ("RAZ 2.0 no trae la versión para Linux x86-64"));
        EXPECT_EQ (huella (vst3), antes);
        EXPECT_TRUE (trabajos().isEmpty());
    }
}

namespace
{
    // The entries of a bundle whose library is this one.
    std::vector<zips::Entrada> bundleCon (const juce::String& nombre, const juce::MemoryBlock& biblioteca, const juce::String& prefijo = {})
    {
        // Relies on the library being the first entry that zips::bundle gives. Its path and mode
        // stay, and only the contents are exchanged for a library with the needs the test wants.
        auto entradas = zips::bundle (nombre, "2.0", prefijo);
        entradas[0].contenido = biblioteca;
        return entradas;
    }
}

// Of an archive with several bundles, the newer Linux that any of them needs is named before a
// library that the plugin's own lacks: installing the library would not be enough.
TEST_F (Instalacion, ElLinuxQueHaceFaltaSeNombraAntesQueUnaBibliotecaDeOtroBundle)
{
    // Picks a library that this system does not have, since a fixture asking for one that is
    // installed would load without trouble.
    const auto falta = bibliotecas::laQueFalta ({ "libsndfile.so.1", "libfftw3f.so.3", "libjack.so.0" });
    ASSERT_TRUE (falta.isNotEmpty()) << "a system with none of these libraries";
    // The first argument decides whether the library also asks for the newer C library. With
    // false, the missing system library is its one fault.
    const auto sinBiblioteca = bibliotecas::pidiendo (false, falta);
    const auto nueva = bibliotecas::pidiendo (true);
    ASSERT_GT (sinBiblioteca.getSize(), 0u) << "cc builds the fixtures";

    const auto juntos = [] (std::vector<zips::Entrada> a, const std::vector<zips::Entrada>& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    };

    struct Caso { const char* nombre; std::vector<zips::Entrada> entradas; juce::String mensaje; };
    // The second case decides the order: Raz is first and lacks a library, but Eco's need of a
    // newer Linux is what gets reported. The third shows that a fault in an extra bundle, in a
    // subfolder of the archive, is enough to refuse it all.
    const std::vector<Caso> casos {
        { "its own bundle lacks a library", bundleCon ("Raz", sinBiblioteca), "RAZ 2.0: falta la biblioteca del sistema " + falta + gestor::paqueteDe (falta) },
        { "its own lacks a library, another needs a newer Linux", juntos (bundleCon ("Raz", sinBiblioteca), bundleCon ("Eco", nueva)),
          juce::String::fromUTF8 ("Eco necesita un Linux más nuevo que este (GLIBC_2.38)") },
        { "another lacks a library", juntos (zips::bundle ("Raz", "2.0"), bundleCon ("Eco", sinBiblioteca, "extra/")),
          "Eco: falta la biblioteca del sistema " + falta + gestor::paqueteDe (falta) },
    };

    for (const auto& e : zips::bundle ("Raz", "1.0"))
        ASSERT_TRUE (zips::guardar (vst3.getChildFile (e.nombre), e.contenido));

    const auto antes = huella (vst3);

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        publicar ("raz-linux.zip", zips::crear (caso.entradas));
        EXPECT_EQ (instalar ({ plugin ("raz", "Raz") }).getErrorMessage(), caso.mensaje);
        EXPECT_EQ (huella (vst3), antes);
        EXPECT_TRUE (trabajos().isEmpty());
    }
}

// Update-all's way: each plugin stands on its own. Those that pass are installed; each that fails
// stays as it was, byte for byte, and is named with its reason, in the order of the list.
TEST_F (Instalacion, CadaUnoAparteInstalaLosQuePasanYDejaLosDemasComoEstaban)
{
    const auto falta = bibliotecas::laQueFalta ({ "libsndfile.so.1", "libfftw3f.so.3", "libjack.so.0" });
    ASSERT_TRUE (falta.isNotEmpty()) << "a system with none of these libraries";
    // Has both faults at once, so Zum's expected message also shows that the newer Linux is named
    // first within a single library.
    const auto nueva = bibliotecas::pidiendo (true, falta);
    const auto sinBiblioteca = bibliotecas::pidiendo (false, falta);
    ASSERT_GT (nueva.getSize(), 0u) << "cc builds the fixtures";

    // Installed at 1.0: Raz, Zum and Lib; the others not at all.
    for (const auto* nombre : { "Raz", "Zum", "Lib" })
        for (const auto& e : zips::bundle (nombre, "1.0"))
            ASSERT_TRUE (zips::guardar (vst3.getChildFile (e.nombre), e.contenido));

    publicar ("raz-linux.zip", zips::crear (zips::bundle ("Raz", "2.0")));
    publicar ("zum-linux.zip", zips::crear (bundleCon ("Zum", nueva)));
    publicar ("eco-linux.zip", zips::crear (zips::bundle ("Eco", "2.0")));
    publicar ("lib-linux.zip", zips::crear (bundleCon ("Lib", sinBiblioteca)));
    publicar ("sum-linux.zip", zips::crear (zips::bundle ("Sum", "2.0")));
    publicar ("dos-linux.zip", zips::crear (zips::bundle ("Dos", "2.0")));
    publicar ("otro-linux.zip", zips::crear (zips::bundle ("Otro", "2.0")));

    auto sum = plugin ("sum", "Sum");
    sum.sha256 = juce::String::repeatedString ("0", 64);
    // The path would lead to Raz's good archive one folder up. In this mode a bad name costs just
    // its own plugin, while without the list of set-aside ones it stops the job before the first
    // download.
    auto malNombre = plugin ("mal", "Mal", "../raz-linux.zip");

    // An id that would lead from the work folder to the VST3 folder beside it.
    auto malId = plugin ("../.vst3", "Raz", "raz-linux.zip");
    malId.nombre = "MALID";
    // Repeats the id of an entry that installs well, with an archive that does not hold Dos.vst3.
    // If unpacked files of the first were still in the work folder for that id, the missing bundle
    // could seem to be there.
    auto mismoId = plugin ("dos", "Dos");
    mismoId.archivo = "otro-linux.zip";
    mismoId.nombre = "OTRO";

    const juce::Array<gestor::Plugin> lista { plugin ("raz", "Raz"), plugin ("zum", "Zum"), plugin ("falta", "Falta"), plugin ("eco", "Eco"),
                                              malNombre, plugin ("lib", "Lib"), sum, plugin ("dos", "Dos"), mismoId, plugin ("zip", "Zip"), malId };
    ASSERT_TRUE (sitio.carpeta.getChildFile ("descargas/zip-linux.zip").replaceWithText ("<html>no</html>"));
    // The catalog gets the same list in the same order, so index 0 is Raz and index 1 is Zum in
    // the checks at the end.
    catalogo.plugins = lista;

    const auto antesZum = huella (vst3.getChildFile ("Zum.vst3"));
    const auto antesLib = huella (vst3.getChildFile ("Lib.vst3"));
    juce::StringArray apartados;

    // The fifth argument switches to the mode in which each plugin stands alone. Of the eleven in
    // the list three pass and eight are set aside, and the result is still a success.
    const auto r = gestor::instalarPlugins (lista, como, catalogo, corte, &apartados);
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();

    EXPECT_EQ (apartados, juce::StringArray (
        juce::String::fromUTF8 ("ZUM 2.0 necesita un Linux más nuevo que este (GLIBC_2.38)"),
        "FALTA: HTTP 404: " + servidor.direccion ("descargas/falta-linux.zip"),
        juce::String::fromUTF8 ("MAL: Nombre no válido: ../raz-linux.zip"),
        "LIB 2.0: falta la biblioteca del sistema " + falta + gestor::paqueteDe (falta),
        juce::String::fromUTF8 ("SUM: Suma no válida: sum-linux.zip"),
        "OTRO: El zip no trae Dos.vst3: otro-linux.zip",
        juce::String::fromUTF8 ("ZIP: Zip dañado: zip-linux.zip"),
        juce::String::fromUTF8 ("MALID: Nombre no válido: ../.vst3")))
        << apartados.joinIntoString (" | ");

    for (const auto* bundle : { "Raz", "Eco", "Dos" })
        EXPECT_EQ (gestor::versionInstalada (bundle).texto(), "2.0") << bundle;

    EXPECT_EQ (huella (vst3.getChildFile ("Zum.vst3")), antesZum);
    EXPECT_EQ (huella (vst3.getChildFile ("Lib.vst3")), antesLib);

    for (const auto* bundle : { "Falta", "Sum", "Otro", "Zip", "Mal" })
        EXPECT_FALSE (vst3.getChildFile (juce::String (bundle) + ".vst3").exists()) << bundle;

    EXPECT_TRUE (vst3.findChildFiles (juce::File::findFilesAndDirectories, false, ".*").isEmpty()) << "nothing half-placed left hidden";
    EXPECT_EQ (catalogo.plugins[0].instalada.texto(), "2.0");
    // Zum was refused, so reading the folder again has to give the old version and not the one
    // from the catalog.
    EXPECT_EQ (catalogo.plugins[1].instalada.texto(), "1.0");
    EXPECT_TRUE (trabajos().isEmpty());
}

// What would stop every plugin alike still ends the whole job: a cancel, or a transfer that keeps
// breaking, which every later download would wait out again. The plugins placed before it stay.
TEST_F (Instalacion, CadaUnoAparteAcabaConTodoAnteLoQueParariaATodos)
{
    for (const auto* nombre : { "Raz", "Eco", "Zum" })
        publicar (juce::String (nombre).toLowerCase() + "-linux.zip", zips::crear (zips::bundle (nombre, "2.0")));

    for (const auto& e : zips::bundle ("Raz", "1.0"))
        ASSERT_TRUE (zips::guardar (vst3.getChildFile (e.nombre), e.contenido));

    // Two pauses allow three tries, and ten milliseconds keep the case with the breaking transfer
    // short.
    como.reintentos.pausasMs = { 10, 10 };

    struct Caso { const char* nombre; const char* averia; bool cortar; juce::String mensaje; };
    const std::vector<Caso> casos {
        { "a cancel", nullptr, true, "cancelado" },
        { "a transfer that keeps breaking", "cortado", false, "Descarga incompleta: " + servidor.direccion ("descargas/eco-linux.zip") },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        servidor.averiar ("descargas/eco-linux.zip", caso.averia != nullptr ? caso.averia : "");
        // Cuts when Eco's download is announced, after Raz has been placed. The lambda refers to
        // the current case, so it is set anew in each pass.
        como.progreso = [&] (const juce::String& t) { if (caso.cortar && t.startsWith ("ECO")) corte.cortar(); };
        juce::StringArray apartados;

        // Falta comes first and gives a 404. That is a fault of one plugin and is set aside, while
        // the trouble with Eco, two places later, ends the job and leaves Zum without a request.
        const auto r = gestor::instalarPlugins ({ plugin ("falta", "Falta"), plugin ("raz", "Raz"), plugin ("eco", "Eco"), plugin ("zum", "Zum") },
                                                como, catalogo, corte, &apartados);
        EXPECT_EQ (r.getErrorMessage(), caso.mensaje);
        EXPECT_EQ (apartados, juce::StringArray ("FALTA: HTTP 404: " + servidor.direccion ("descargas/falta-linux.zip")));
        EXPECT_EQ (gestor::versionInstalada ("Raz").texto(), "2.0") << "the plugin that passed before it";
        EXPECT_FALSE (vst3.getChildFile ("Eco.vst3").exists());
        EXPECT_EQ (servidor.peticiones ("descargas/zum-linux.zip"), 0);
        EXPECT_TRUE (trabajos().isEmpty());
        // The first case leaves the switch cut; the second would otherwise end as cancelled before
        // reaching the transfer it is about.
        corte.reanudar();
    }
}

namespace
{
    constexpr juce::int64 mib = 1 << 20;

    // The archive of Raz 2.0 carrying these bytes, stored as they are, so that it is as large as they.
    juce::MemoryBlock razCon (const juce::MemoryBlock& relleno)
    {
        // The filler is assigned as bytes after the entry is made, and the false leaves the
        // archive uncompressed. Tests can then say at which byte a download breaks and know that
        // there is more to come after it.
        auto entradas = zips::bundle ("Raz", "2.0");
        entradas.push_back (zips::archivo ("Raz.vst3/Contents/Resources/datos.bin", {}));
        entradas.back().contenido = relleno;
        return zips::crear (entradas, false);
    }
}

// Downloads that break: an archive of three MiB served by the test server, with its sum and size in
// the catalog, and retries ten milliseconds apart.
class Reanudacion : public Instalacion
{
protected:
    // The base fixture has to be set up first, because it empties the home and gives the address
    // that the served archive hangs on.
    void SetUp() override
    {
        Instalacion::SetUp();
        // The 123 bytes beyond three MiB mean that a download cut at each MiB still needs a short
        // fourth part.
        servir (bytesAlAzar ((size_t) (3 * mib + 123), 11));
        // One pause stands between two tries, so four of them allow five tries in all; the counts
        // of 5 in the tables below come from here.
        como.reintentos.pausasMs = { 10, 10, 10, 10 };
    }

    // Puts an archive with these bytes on the server and its sum and size in the catalog.
    void servir (const juce::MemoryBlock& bytes)
    {
        // The filler, the archive and the catalog entry are renewed together. The checks compare
        // the installed file with relleno and the traffic with the size of zip, so changing one
        // alone would break them.
        relleno = bytes;
        zip = razCon (relleno);
        publicar ("raz-linux.zip", zip);
        raz = plugin ("raz", "Raz");
        raz.sha256 = sumaDe (zip);
        raz.bytes = (juce::int64) zip.getSize();
    }

    // The same path answered as the misbehaving one ("cortes/N/0/" breaks after N bytes), or as it is.
    void averiar (const juce::String& averia)
    {
        // For example "cortes/200000/0/" becomes "cortes/200000/0/descargas/raz-linux.zip" for the
        // same request address. The client sees no difference, so the kept file and its record
        // remain those of one address.
        servidor.averiar (ruta, averia.isEmpty() ? juce::String() : averia + ruta);
    }

    // Bytes sent by misbehaving answers are counted under their own "_/" path and not under the
    // plain one. Adding both gives the real traffic for the archive.
    juce::int64 enviados (const juce::StringArray& averias) const
    {
        auto total = servidor.bytesEnviados (ruta);

        for (const auto& a : averias)
            total += servidor.bytesEnviados ("_/" + a + ruta);

        return total;
    }

    // The name is made from the address, so this finds the partial file of raz on this test's
    // server and not that of the same archive served from another port.
    juce::File guardada() const { return gestor::archivoGuardado (gestor::carpetaDescargasGuardadas(), juce::URL (servidor.direccion (ruta))); }

    // Counts the bytes and the record kept beside them, so an empty list means that nothing is
    // left to resume from.
    juce::Array<juce::File> guardadas() const
    {
        return gestor::carpetaDescargasGuardadas().findChildFiles (juce::File::findFilesAndDirectories + juce::File::ignoreHiddenFiles, false);
    }

    // The bundle in the VST3 folder holds the archive's bytes.
    bool instaladoEntero() const { return bytesDe (vst3.getChildFile ("Raz.vst3/Contents/Resources/datos.bin")) == relleno; }

    // Runs f once, as the first try's body begins.
    void alEmpezar (std::function<void()> f)
    {
        // The flag lives in the lambda and keeps its value between reports because the lambda is
        // mutable. It replaces the progress callback, so a test can use one or the other.
        como.avance = [f, hecho = false] (juce::int64 recibidos, juce::int64) mutable
        {
            // The number is tested first, so a report of zero bytes does not use up the one run.
            if (recibidos > 0 && ! std::exchange (hecho, true))
                f();
        };
    }

    // The path on the server, which is at the same time the path of the file below the served
    // folder.
    const juce::String ruta = "descargas/raz-linux.zip";
    juce::MemoryBlock relleno, zip;
    gestor::Plugin raz;
};

// Three ways a broken download can go on. The final bytes have to be right in each, and the
// request count and the traffic show whether the program resumed or began again.
TEST_F (Reanudacion, UnaDescargaCortadaSigueDondeSeQuedoOEmpiezaDeNuevoYQuedaByteAByte)
{
    enum class Cambio { ninguno, arreglado, otroArchivo };
    struct Caso { const char* nombre; bool partes; Cambio trasElPrimero; int peticiones; bool otraVezEntero; const char* rango; };
    // The archive is a little over 3 MiB. Cut after each MiB it takes four requests, the last from
    // byte 3145728, which is 3 x 1048576. In the other two cases the second answer brings the
    // whole file, so the first MiB crosses twice; with the changed archive the program did ask for
    // the rest, from byte 1048576.
    const std::vector<Caso> casos {
        { "cut after every MiB, resumed each time", true, Cambio::ninguno, 4, false, "bytes=3145728-" },
        { "cut once, by a server that gives no parts", false, Cambio::arreglado, 2, true, nullptr },
        { "cut once, and the archive changed on the server", true, Cambio::otroArchivo, 2, true, "bytes=1048576-" },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        vst3.deleteRecursively();
        // The last case puts a different archive on the server and in relleno, so each pass starts
        // by restoring the usual one.
        servir (bytesAlAzar ((size_t) (3 * mib + 123), 11));
        servidor.darPartes (caso.partes);
        const auto averia = "cortes/" + juce::String (mib) + "/0/";
        const auto antes = servidor.peticiones (ruta);
        // The server's counters run on through the whole test; the checks use the difference from
        // here.
        const auto enviadosAntes = enviados ({ averia });
        averiar (averia);

        // A newer archive, which the catalog gives already, replaces the one being sent.
        const auto nuevoRelleno = bytesAlAzar ((size_t) (3 * mib + 123), 12);
        const auto nuevo = razCon (nuevoRelleno);

        // The catalog entry is changed before the install begins, while the server still sends the
        // old archive. The first MiB received is thus of a file whose sum could not match.
        if (caso.trasElPrimero == Cambio::otroArchivo)
        {
            raz.sha256 = sumaDe (nuevo);
            raz.bytes = (juce::int64) nuevo.getSize();
        }

        // The first try's answer has begun when the archive is put right, or replaced.
        alEmpezar ([&]
        {
            // In the first case the fault stays on, so the resumed answers are cut after a MiB
            // too.
            if (caso.trasElPrimero == Cambio::ninguno)
                return;

            averiar ({});

            if (caso.trasElPrimero == Cambio::otroArchivo)
            {
                publicar ("raz-linux.zip", nuevo);
                const auto archivo = sitio.carpeta.getChildFile (ruta);
                // Both archives have the same size and may be written within the same second.
                // Moving the time forward makes the change visible to a server that goes by size
                // and time.
                archivo.setLastModificationTime (archivo.getLastModificationTime() + juce::RelativeTime::seconds (10));
            }
        });

        const auto r = instalar ({ raz });

        // Done after the install and not before, since the new values are what the checks below
        // compare the result with.
        if (caso.trasElPrimero == Cambio::otroArchivo)
        {
            relleno = nuevoRelleno;
            zip = nuevo;
        }

        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
        EXPECT_TRUE (instaladoEntero());
        EXPECT_EQ (servidor.peticiones (ruta) - antes, caso.peticiones);

        // Every byte crossed once, but for a whole body asked again from its first.
        const auto enviadosAhora = enviados ({ averia }) - enviadosAntes;
        // In the first case the sum is exactly the size of the archive: no byte was sent twice
        // although it took four answers. The others add the one MiB that was thrown away.
        EXPECT_EQ (enviadosAhora, (juce::int64) zip.getSize() + (caso.otraVezEntero ? mib : 0));

        const auto ultima = servidor.ultimaSolicitud (ruta);
        EXPECT_EQ (ultima["range"], caso.rango != nullptr ? juce::String (caso.rango) : juce::String());
        // If-Range goes with each request for a part. It lets the server send the whole file when
        // the archive is no longer the same, so that two different files are not joined.
        EXPECT_EQ (ultima["if-range"].isNotEmpty(), caso.rango != nullptr);
        EXPECT_TRUE (guardadas().isEmpty()) << "an archive unpacked is kept no more";
        EXPECT_TRUE (trabajos().isEmpty());
        averiar ({});
    }
}

// Separates what another try can mend from what it cannot, counts the requests, and says what
// remains on the disk for a later install.
TEST_F (Reanudacion, LosReintentosAcabanEnLoQueOtroIntentoNoArregla)
{
    const auto url = servidor.direccion (ruta);
    const auto suma = juce::String::fromUTF8 ("Suma no válida: raz-linux.zip");
    const auto incompleta = "Descarga incompleta: " + url;

    enum class Guardado { nada, loQueVino };
    struct Caso { const char* nombre; const char* averia; const char* trasElPrimero; bool sumaBuena; juce::String mensaje; int peticiones; Guardado guardado; };
    // A wrong sum on a download in one piece ends at once, after 1 request. After a resume the
    // joined parts may be to blame, so the file is fetched whole once more: cut, rest, whole make
    // 3. A connection that breaks uses up the 5 tries; what came is kept if it can be resumed,
    // here up to 5 x 200000 bytes.
    const std::vector<Caso> casos {
        { "missing after a cut", "cortes/1048576/0/", "estado/404/", true, "HTTP 404: " + url, 2, Guardado::loQueVino },
        { "a wrong sum", nullptr, nullptr, false, suma, 1, Guardado::nada },
        { "a wrong sum after a cut: fetched whole once more", "cortes/1048576/0/", "", false, suma, 3, Guardado::nada },
        { "cut every time before anything can be resumed", "cortado/", nullptr, true, incompleta, 5, Guardado::nada },
        { "cut every time after a little", "cortes/200000/0/", nullptr, true, incompleta, 5, Guardado::loQueVino },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        const auto antes = huella (vst3);
        const auto peticiones = servidor.peticiones (ruta);
        averiar (caso.averia != nullptr ? caso.averia : "");
        // A null pointer leaves the fault as it is, while an empty text puts the server right
        // after the first try has begun.
        alEmpezar ([&] { if (caso.trasElPrimero != nullptr) averiar (caso.trasElPrimero); });
        auto p = raz;

        // The sum of another small archive: well formed, but not that of the file served.
        if (! caso.sumaBuena)
            p.sha256 = sumaDe (razCon (bytesAlAzar (16, 1)));

        EXPECT_EQ (instalar ({ p }).getErrorMessage(), caso.mensaje);
        EXPECT_EQ (servidor.peticiones (ruta) - peticiones, caso.peticiones);
        EXPECT_EQ (huella (vst3), antes);
        EXPECT_TRUE (trabajos().isEmpty());

        if (caso.guardado == Guardado::loQueVino)
            EXPECT_GE (guardada().getSize(), 200000);
        else
            EXPECT_TRUE (guardadas().isEmpty());

        averiar ({});
        // The kept bytes of one case would be resumed in the next and change its number of
        // requests.
        gestor::borrarArbol (gestor::carpetaDescargasGuardadas());
    }
}

// Shows that a refused connection counts as a try that can be repeated, and that the part already
// received is used once the server is back.
TEST_F (Reanudacion, UnServidorQueSeReiniciaAMitadDeLaDescargaLaDejaSeguir)
{
    // A web server restarted in the middle of a download: the connection breaks, and for a moment
    // nothing takes the next ones.
    auto reiniciado = std::make_unique<ServidorPrueba> (sitio.carpeta);
    // The second server has to take the same port; on another one the address would change and
    // with it the name of the kept file.
    const auto puerto = reiniciado->puerto();
    como.origen = gestor::Origen (reiniciado->direccion ("descargas/catalogo.json"));
    // The server is away for about 600 ms. The try after the 300 ms pause meets a closed port, and
    // the one a second later finds the new server.
    como.reintentos.pausasMs = { 300, 1000, 2000, 4000 };
    // The fault belongs to the first server alone. Its successor serves the file properly, so the
    // resumed request can run to the end.
    reiniciado->averiar (ruta, "cortes/200000/0/" + ruta);

    std::thread reinicio;
    alEmpezar ([&]
    {
        // The restart gets a thread of its own, so that the progress callback returns and the
        // download can go on to notice the broken connection.
        reinicio = std::thread ([&]
        {
            reiniciado.reset();
            std::this_thread::sleep_for (std::chrono::milliseconds (600));
            reiniciado = std::make_unique<ServidorPrueba> (sitio.carpeta, puerto);
        });
    });

    const auto r = instalar ({ raz });
    // Joined before the checks for two reasons: they use reiniciado, which the thread writes, and
    // a failed ASSERT must not leave a joinable thread behind.
    reinicio.join();

    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_TRUE (instaladoEntero());
    EXPECT_TRUE (reiniciado->ultimaSolicitud (ruta)["range"].startsWith ("bytes=")) << "gone on from what came before";
    // A fresh server starts counting at zero, so fewer bytes than the archive has means that it
    // did not send it whole.
    EXPECT_LT (reiniciado->bytesEnviados (ruta), (juce::int64) zip.getSize());
    EXPECT_TRUE (guardadas().isEmpty());
}

// A user who cancels between two tries must not have to wait for the pause to run out.
TEST_F (Reanudacion, UnaPausaEntreIntentosSeCortaEnSeguida)
{
    // Ten minutes: should the pause not react to the cut, the time check below fails clearly and
    // not by a narrow margin.
    como.reintentos.pausasMs = { 600000 };
    averiar ("cortado/");
    auto r = gestor::Resultado::ok();
    std::thread trabajo ([&] { r = instalar ({ raz }); });

    // The first try ends a moment after its answer, reset by the server; the pause then begins.
    EXPECT_TRUE (esperarSinMensajes ([&] { return servidor.peticiones (ruta) == 1; }));
    dejarPasarSinMensajes (2000);
    const auto desde = juce::Time::getMillisecondCounter();
    corte.cortar();
    trabajo.join();

    EXPECT_LT (juce::Time::getMillisecondCounter() - desde, msEnSeguida);
    EXPECT_EQ (r.getErrorMessage(), "cancelado");
    EXPECT_EQ (servidor.peticiones (ruta), 1);
    EXPECT_FALSE (vst3.getChildFile ("Raz.vst3").exists());
    EXPECT_TRUE (trabajos().isEmpty());
}

// A download given up, by the user or by the program, leaves its bytes for the next install of the
// same archive.
TEST_F (Reanudacion, LoQueSeGuardoSeReanudaEnLaSiguienteInstalacion)
{
    struct Caso { const char* nombre; const char* averia; bool cortar; juce::String mensaje; };
    const std::vector<Caso> casos {
        { "cancelled", "limitado/4000000/", true, "cancelado" },
        { "cut until the tries were spent", "cortes/200000/0/", false, "Descarga incompleta: " + servidor.direccion (ruta) },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        vst3.deleteRecursively();
        // Makes the switch usable again should an earlier case have cut it.
        corte.reanudar();
        como.reintentos.pausasMs = { 10, 10 };
        averiar (caso.averia);
        como.avance = [&] (juce::int64 recibidos, juce::int64) { if (caso.cortar && recibidos >= mib) corte.cortar(); };

        EXPECT_EQ (instalar ({ raz }).getErrorMessage(), caso.mensaje);
        EXPECT_FALSE (vst3.getChildFile ("Raz.vst3").exists());
        EXPECT_TRUE (trabajos().isEmpty());
        // The exact amount depends on when the cut was noticed, so it is measured and not assumed.
        const auto guardado = guardada().getSize();
        ASSERT_GT (guardado, 0);

        // The next install asks for the rest only.
        corte.reanudar();
        // The callback of the first install cuts once a MiB has come, and would stop the second
        // install as well.
        como.avance = nullptr;
        averiar ({});
        const auto antes = servidor.bytesEnviados (ruta);

        const auto r = instalar ({ raz });
        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
        EXPECT_TRUE (instaladoEntero());
        // With 600000 bytes kept, for example, the request reads "bytes=600000-" and the server
        // sends the size of the archive less 600000. The record of the kept file has to agree with
        // its real length for this to come out exactly.
        EXPECT_EQ (servidor.bytesEnviados (ruta) - antes, (juce::int64) zip.getSize() - guardado);
        EXPECT_EQ (servidor.ultimaSolicitud (ruta)["range"], "bytes=" + juce::String (guardado) + "-");
        EXPECT_TRUE (guardadas().isEmpty());
    }
}

// Kept bytes may be resumed only while they belong to the archive the catalog now describes. When
// the catalog has moved on they are thrown away at once; when the disk has changed them, the sum
// finds out at the end.
TEST_F (Reanudacion, LoGuardadoQueYaNoEsElArchivoDelCatalogoSeTraeEntero)
{
    struct Caso { const char* nombre; std::function<void (gestor::Plugin&)> antes; };
    const std::vector<Caso> casos {
        // The catalog then gave the archive another sum, or another size.
        { "another sum", [] (gestor::Plugin& p) { p.sha256 = juce::String::repeatedString ("0", 64); } },
        { "another size", [] (gestor::Plugin& p) { p.bytes += 1; } },
        // The kept bytes were changed on the disk: their sum fails, and the archive comes whole.
        { "a byte of the kept ones changed", {} },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        vst3.deleteRecursively();
        // Without pauses there is a single try, so the first install stops after exactly 200000
        // bytes.
        como.reintentos.pausasMs = {};
        averiar ("cortes/200000/0/");
        // The altered copy stands for the catalog of an earlier day; the second install uses the
        // present entry.
        auto viejo = raz;

        if (caso.antes)
            caso.antes (viejo);

        EXPECT_EQ (instalar ({ viejo }).getErrorMessage(), "Descarga incompleta: " + servidor.direccion (ruta));
        ASSERT_EQ (guardada().getSize(), 200000);

        if (! caso.antes)
        {
            // The stream opens the existing file without emptying it, and the position is moved to
            // byte 1000 before writing. The length stays at 200000, so nothing but the sum can
            // reveal the change.
            juce::FileOutputStream cambiado (guardada());
            ASSERT_TRUE (cambiado.setPosition (1000) && cambiado.writeByte ((char) (static_cast<const char*> (zip.getData())[1000] ^ 1)));
        }

        averiar ({});
        const auto antes = servidor.bytesEnviados (ruta);
        const auto peticiones = servidor.peticiones (ruta);

        const auto r = instalar ({ raz });
        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
        EXPECT_TRUE (instaladoEntero());

        // Resumed, then fetched whole once more; or fetched whole at once.
        const auto reanudado = ! caso.antes;
        // With the changed byte the program first asks for the rest, the size less 200000 bytes,
        // finds the sum wrong and asks for the whole file: two requests. In the other cases the
        // record no longer matches the catalog and one request for the whole file is enough.
        EXPECT_EQ (servidor.peticiones (ruta) - peticiones, reanudado ? 2 : 1);
        EXPECT_EQ (servidor.bytesEnviados (ruta) - antes, (juce::int64) zip.getSize() + (reanudado ? (juce::int64) zip.getSize() - 200000 : 0));
        // The last request has no range in any of the three cases, as it is the one for the whole
        // file.
        EXPECT_EQ (servidor.ultimaSolicitud (ruta)["range"], "");
        EXPECT_TRUE (guardadas().isEmpty());
    }
}

TEST_F (Reanudacion, LoGuardadoNoPasaDeSuLimite)
{
    // Two archives cut after 200 and 400 kB, kept together within 500 kB: the older goes.
    como.guardadoMaximo = 500000;
    como.reintentos.pausasMs = {};
    auto eco = plugin ("eco", "Eco");
    const auto rutaEco = juce::String ("descargas/eco-linux.zip");
    // The contents are no real zip, which does not matter: the download is cut at 400000 of 600000
    // bytes and is not unpacked. The temporary block lives until the end of the whole expression,
    // so the pointer into it holds for the write.
    ASSERT_TRUE (sitio.carpeta.getChildFile (rutaEco).replaceWithData (bytesAlAzar (600000, 3).getData(), 600000));
    averiar ("cortes/200000/0/");
    servidor.averiar (rutaEco, "cortes/400000/0/" + rutaEco);

    EXPECT_TRUE (instalar ({ raz }).failed());
    // Puts a little time between the two files, so that it is clear which is the older one.
    dejarPasarSinMensajes (20);
    EXPECT_TRUE (instalar ({ eco }).failed());

    const auto deEco = gestor::archivoGuardado (gestor::carpetaDescargasGuardadas(), juce::URL (servidor.direccion (rutaEco)));
    // Together they would be 600000 bytes against a limit of 500000. The older one is removed
    // entirely, which brings the total down to Eco's 400000, and is not shortened to fit.
    EXPECT_FALSE (guardada().exists());
    EXPECT_EQ (deEco.getSize(), 400000);
    EXPECT_EQ (guardadas().size(), 2) << "the bytes and their record";
}

namespace
{
    constexpr uid_t nadie = 65534;

    // Gives the tree at raiz, links themselves and never what they lead to, to the account uid.
    bool deCuenta (const juce::File& raiz, uid_t uid)
    {
        // lchown changes the link itself and not its target, so a link in the home cannot give
        // away a folder outside it.
        bool todo = ::lchown (raiz.getFullPathName().toRawUTF8(), uid, uid) == 0;

        for (const auto& e : juce::RangedDirectoryIterator (raiz, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
            todo = ::lchown (e.getFile().getFullPathName().toRawUTF8(), uid, uid) == 0 && todo;

        return todo;
    }

    // The home and all in it given to another account, "nobody", for as long as the object lives,
    // so that the program runs there as a user does; given back to root at the end, however the
    // test ends.
    struct HogarDeNadie
    {
        // The constructor cannot return a result, so it leaves it in dado, and the tests assert
        // that before going on.
        explicit HogarDeNadie (const juce::File& h) : hogar (h) { dado = deCuenta (hogar, nadie); }
        ~HogarDeNadie() { deCuenta (hogar, 0); }

        juce::File hogar;
        bool dado = false;
    };

    // The plugins ("id:Bundle") installed from base by the tests' helper program run as nobody with
    // this home: its last line, "ok" or the failure.
    juce::String instalarComoNadie (const juce::String& base, const juce::StringArray& plugins)
    {
        // The group and the extra groups are changed as well as the user. With root's groups kept,
        // the helper might still get into folders that a normal user cannot open.
        juce::StringArray linea { "/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", QUORVEL_AYUDANTE, "--instalar", base };
        linea.addArray (plugins);
        Proceso ayudante (linea);

        if (! ayudante.esperarFin (60000))
            return "still running";

        // The output is trimmed first, as a line break at its end would make the last line an
        // empty one.
        return juce::StringArray::fromLines (ayudante.salida().trim()).strings.getLast();
    }

    // Gives the names and not just a yes or no, so that a test can expect particular foreign
    // leftovers and a failure can print what was found. They are sorted because a folder has no
    // fixed order.
    juce::StringArray ocultosEn (const juce::File& carpeta)
    {
        juce::StringArray nombres;

        for (const auto& f : carpeta.findChildFiles (juce::File::findFilesAndDirectories, false, ".*"))
            nombres.add (f.getFileName());

        nombres.sort (false);
        return nombres;
    }

    // The archive of a plugin whose bundle carries this many random bytes, stored as they are.
    juce::MemoryBlock conRelleno (const juce::String& bundle, const juce::String& version, size_t bytes)
    {
        // Random bytes stored uncompressed make the archive as large as its contents, so the room
        // needed on a small disk can be worked out beforehand.
        auto entradas = zips::bundle (bundle, version);
        entradas.push_back (zips::archivo (bundle + ".vst3/Contents/Resources/datos.bin", {}));
        entradas.back().contenido = bytesAlAzar (bytes, (juce::int64) bytes + version.length());
        return zips::crear (entradas, false);
    }
}

// A hardened system mounts its temporary folder noexec: no library there can be mapped as code, so
// the load check of a bundle unpacked there would refuse every plugin. The bundle is checked where
// it will live.
TEST_F (Instalacion, UnaCarpetaTemporalSinEjecucionNoImpideInstalar)
{
    if (! DiscoPequeno::posible())
        GTEST_SKIP() << "mounting a noexec disk needs root";

    const auto temporal = hogar.getChildFile ("tmp-noexec");
    // The disk is declared before the environment variable, so that TMPDIR gets its old value back
    // before the disk goes away.
    DiscoPequeno disco (temporal, gestor::margenDisco + (16 << 20));
    ASSERT_TRUE (disco.montado() && disco.sinEjecutar());
    VariableEntorno tmpdir ("TMPDIR", temporal.getFullPathName().toRawUTF8());

    // The disk refuses indeed what the check maps: the same bundle checked on it fails.
    const auto muestra = temporal.getChildFile ("muestra");
    // Confirms the premise first: if a library could be loaded from this disk after all, the
    // install below would succeed without proving anything.
    ASSERT_TRUE (gestor::extraerZip (zips::crear (zips::bundle ("Raz", "2.0")), "raz.zip", muestra, corte).wasOk());
    EXPECT_TRUE (gestor::comprobarCarga (muestra.getChildFile ("Raz.vst3"), "Raz 2.0").getErrorMessage().contains ("failed to map segment"));

    publicar ("raz-linux.zip", zips::crear (zips::bundle ("Raz", "2.0")));
    como.carpetaTrabajo = gestor::carpetaTrabajoInstalacion();
    // Asked for now that TMPDIR leads to the disk, so that the reserve folder belongs to the
    // situation under test.
    como.carpetaTrabajoDeReserva = gestor::carpetaTrabajoTemporal();
    const auto r = instalar ({ plugin ("raz", "Raz") });
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (gestor::versionInstalada ("Raz").texto(), "2.0");
    EXPECT_TRUE (trabajos().isEmpty());
}

// Update-all of two plugins where no disk has room for both unpacked at once, but each has room for
// one: the work folder holds one plugin at a time. The unpacker leaves margenDisco free.
TEST_F (Instalacion, ActualizarTodoCabeUnPluginALaVez)
{
    if (! DiscoPequeno::posible())
        GTEST_SKIP() << "mounting a small disk needs root";

    // Eight MiB per plugin; the sizes of the disks in the table are given in multiples of it.
    constexpr size_t tamano = 8 << 20;

    struct Caso { const char* nombre; bool vst3EnElDisco; juce::int64 bytes; };
    // On top of the margin the first disk has 8 + 4 = 12 MiB: one plugin fits, two at 16 do not.
    // The second has 32 + 4 = 36 MiB: the old pair takes 16 and the new pair 16, and the 4 that
    // remain could not hold a further copy.
    const std::vector<Caso> casos {
        // Room for one plugin unpacked and the margin, not for two.
        { "a temporary folder on a small memory disk", false, gestor::margenDisco + (juce::int64) (tamano + tamano / 2) },
        // The two old bundles, kept for going back by a rename that costs no room, both new ones, and
        // room for no more.
        { "a VST3 folder linked onto a small disk", true, gestor::margenDisco + (juce::int64) (4 * tamano + tamano / 2) },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        vaciarHogar();
        ASSERT_TRUE (fuera.createDirectory().wasOk());
        const auto carpetaDisco = hogar.getChildFile ("disco");
        DiscoPequeno disco (carpetaDisco, caso.bytes);
        ASSERT_TRUE (disco.montado());
        // Set in just one of the cases. Being declared after the disk, it is undone before the
        // disk is removed at the end of the pass.
        std::optional<VariableEntorno> tmpdir;

        if (caso.vst3EnElDisco)
            ASSERT_TRUE (carpetaDisco.getChildFile ("vst3").createDirectory() && carpetaDisco.getChildFile ("vst3").createSymbolicLink (vst3, true));
        else
            tmpdir.emplace ("TMPDIR", carpetaDisco.getFullPathName().toRawUTF8());

        ASSERT_TRUE (vst3.createDirectory().wasOk());

        for (const auto* nombre : { "Raz", "Eco" })
        {
            // The old version is unpacked into a helper folder inside the VST3 folder and then
            // moved up. Both lie on the same disk, so the move needs no second copy of the eight
            // MiB.
            ASSERT_TRUE (gestor::extraerZip (conRelleno (nombre, "1.0", tamano), "viejo.zip", vst3.getChildFile ("tmp-" + juce::String (nombre)), corte).wasOk());
            ASSERT_TRUE (vst3.getChildFile ("tmp-" + juce::String (nombre)).getChildFile (juce::String (nombre) + ".vst3")
                             .moveFileTo (vst3.getChildFile (juce::String (nombre) + ".vst3")));
            ASSERT_TRUE (vst3.getChildFile ("tmp-" + juce::String (nombre)).deleteRecursively());
            publicar (juce::String (nombre).toLowerCase() + "-linux.zip", conRelleno (nombre, "2.0", tamano));
        }

        // Both folders are worked out again in each pass, after the link or TMPDIR of the case is
        // in place.
        como.carpetaTrabajo = gestor::carpetaTrabajoInstalacion();
        como.carpetaTrabajoDeReserva = gestor::carpetaTrabajoTemporal();
        juce::StringArray apartados;
        const auto r = gestor::instalarPlugins ({ plugin ("raz", "Raz"), plugin ("eco", "Eco") }, como, catalogo, corte, &apartados);

        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
        // In this mode a plugin that found no room would be set aside while the result stayed
        // good, so this list is where a lack of space would show.
        EXPECT_TRUE (apartados.isEmpty()) << apartados.joinIntoString (" | ");
        EXPECT_EQ (gestor::versionInstalada ("Raz").texto(), "2.0");
        EXPECT_EQ (gestor::versionInstalada ("Eco").texto(), "2.0");
        EXPECT_TRUE (ocultosEn (vst3).isEmpty()) << ocultosEn (vst3).joinIntoString (" ");
        EXPECT_TRUE (trabajos().isEmpty());
    }
}

// Each folder that cannot take a bundle says why, and how to mend it where another account's entry
// stands in the way; nothing of the VST3 folder changes. The program runs as a user, nobody, in a
// home of its own.
TEST_F (Instalacion, CadaCarpetaQueNoSePuedeEscribirDiceSuCausa)
{
    if (! DiscoPequeno::posible())
        GTEST_SKIP() << "other accounts' folders and small disks need root";

    const auto base = servidor.direccion ("descargas/");
    // Gives one entry to root and leaves what is inside it as it is, unlike deCuenta, which goes
    // through the whole tree.
    const auto raiz = [] (const juce::File& f) { return ::lchown (f.getFullPathName().toRawUTF8(), 0, 0) == 0; };
    // Lives outside the table because the steps that prepare a case mount the disk, and it has to
    // stay mounted until the install has run.
    std::optional<DiscoPequeno> disco;

    struct Caso { const char* nombre; std::function<bool()> preparar; juce::String aviso; };
    // The steps run as root after the home has been given to nobody, so whatever they create is
    // root's unless they hand it over. The settings and cache folders get mode 0700, which keeps
    // other accounts from even looking inside. The full disk has 4 MiB for an archive that carries
    // 8.
    const std::vector<Caso> casos {
        { "a VST3 folder of root's", [&] { return vst3.createDirectory().wasOk() && raiz (vst3); },
          vst3.getFullPathName() + juce::String::fromUTF8 (" es de root: bórralo con sudo o cambia su dueño") },
        { "a VST3 folder without the write permission", [&] { return vst3.createDirectory().wasOk() && deCuenta (vst3, nadie) && vst3.setReadOnly (true); },
          "Sin permiso para escribir en " + vst3.getFullPathName() },
        { "a read-only VST3 disk", [&] { disco.emplace (vst3, 4 << 20); return disco->montado() && deCuenta (vst3, nadie) && disco->soloLectura(); },
          vst3.getFullPathName() + " es de solo lectura" },
        { "a full VST3 disk", [&] { disco.emplace (vst3, 4 << 20); return disco->montado() && deCuenta (vst3, nadie); },
          "Disco lleno: " + vst3.getFullPathName() },
        { "a link to a disk that is not mounted", [&] { return hogar.getChildFile ("media/disco/vst3").createSymbolicLink (vst3, true); },
          vst3.getFullPathName() + juce::String::fromUTF8 (" apunta a un disco que no está montado") },
        { "a VST3 folder that is a plain file", [&] { return vst3.create().wasOk(); },
          vst3.getFullPathName() + " no es una carpeta" },
        { "a bundle a sudo install left", [&] { return zips::guardar (vst3.getChildFile ("Raz.vst3/Contents/Info.plist"), {}) && deCuenta (vst3, nadie)
                                                      && deCuenta (vst3.getChildFile ("Raz.vst3"), 0); },
          vst3.getChildFile ("Raz.vst3").getFullPathName() + juce::String::fromUTF8 (" es de root: bórralo con sudo o cambia su dueño") },
        { "a settings folder a run as root left", [&] { return gestor::carpetaAjustes().createDirectory().wasOk()
                                                              && ::chmod (gestor::carpetaAjustes().getFullPathName().toRawUTF8(), 0700) == 0; },
          gestor::carpetaAjustes().getFullPathName() + juce::String::fromUTF8 (" es de root: bórralo con sudo o cambia su dueño") },
        { "a cache folder a run as root left", [&] { const auto cache = gestor::carpetaDescargasGuardadas().getParentDirectory();
                                                     return cache.createDirectory().wasOk() && ::chmod (cache.getFullPathName().toRawUTF8(), 0700) == 0; },
          gestor::carpetaDescargasGuardadas().getParentDirectory().getFullPathName() + juce::String::fromUTF8 (" es de root: bórralo con sudo o cambia su dueño") },
    };

    publicar ("raz-linux.zip", conRelleno ("Raz", "2.0", 8 << 20));

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        vaciarHogar();
        disco.reset();
        // Has to come before the preparation: handing over the home afterwards would take away the
        // foreign owner that the case is about.
        HogarDeNadie deNadie (hogar);
        ASSERT_TRUE (deNadie.dado && caso.preparar());
        // Taken after the preparation, so it includes the foreign folder or bundle, which the
        // refused install has to leave alone.
        const auto antes = huella (vst3);

        EXPECT_EQ (instalarComoNadie (base, { "raz:Raz" }), caso.aviso);
        EXPECT_EQ (huella (vst3), antes);
        EXPECT_TRUE (! vst3.isDirectory() || ocultosEn (vst3).isEmpty()) << ocultosEn (vst3).joinIntoString (" ");
        EXPECT_TRUE (trabajos().isEmpty());

        // The disk goes before deNadie gives the home back to root at the end of the pass, and
        // before the next pass empties the home.
        disco.reset();
    }
}

// What another account left under the hidden names of a placement (an older manager run with sudo)
// never stands in the way, and a bundle of root's updates as soon as it is the user's again, every
// time.
TEST_F (Instalacion, LoQueOtraCuentaDejoOcultoNoEstorbaYUnBundleDevueltoSeActualizaSiempre)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "other accounts' folders need root";

    const auto base = servidor.direccion ("descargas/");

    for (const auto* oculto : { ".Raz.vst3.quorvel-nuevo", ".Raz.vst3.quorvel-viejo" })
        ASSERT_TRUE (zips::guardar (vst3.getChildFile (juce::String (oculto) + "/Contents/Info.plist"), {}));

    // The whole home goes to nobody, and the two hidden folders are then given back to root. In
    // the opposite order this step would hand them over as well.
    HogarDeNadie deNadie (hogar);
    ASSERT_TRUE (deNadie.dado);

    for (const auto* oculto : { ".Raz.vst3.quorvel-nuevo", ".Raz.vst3.quorvel-viejo" })
        ASSERT_TRUE (deCuenta (vst3.getChildFile (oculto), 0));

    const auto deRoot = huella (vst3.getChildFile (".Raz.vst3.quorvel-nuevo")) + huella (vst3.getChildFile (".Raz.vst3.quorvel-viejo"));

    // Three rounds, because a manager that got round the foreign folders once by leaving something
    // of its own behind would fail the next time.
    for (const auto* version : { "1.0", "2.0", "3.0" })
    {
        SCOPED_TRACE (version);
        publicar ("raz-linux.zip", zips::crear (zips::bundle ("Raz", version)));
        EXPECT_EQ (instalarComoNadie (base, { "raz:Raz" }), "ok");
        EXPECT_EQ (gestor::versionInstalada ("Raz").texto(), version);
        // Exactly the two foreign names: the job must have used other hidden names for its own
        // steps and removed them again.
        EXPECT_EQ (ocultosEn (vst3), juce::StringArray (".Raz.vst3.quorvel-nuevo", ".Raz.vst3.quorvel-viejo"));
        EXPECT_EQ (huella (vst3.getChildFile (".Raz.vst3.quorvel-nuevo")) + huella (vst3.getChildFile (".Raz.vst3.quorvel-viejo")), deRoot);

        // Then root installs the next one, as sudo would; given back, it updates once more.
        ASSERT_TRUE (deCuenta (vst3.getChildFile ("Raz.vst3"), 0));
        // A bundle of root's is refused with advice, and that refusal must not spoil the following
        // round, in which the bundle is the user's again.
        ASSERT_EQ (instalarComoNadie (base, { "raz:Raz" }), vst3.getChildFile ("Raz.vst3").getFullPathName()
                                                                + juce::String::fromUTF8 (" es de root: bórralo con sudo o cambia su dueño"));
        ASSERT_TRUE (deCuenta (vst3.getChildFile ("Raz.vst3"), nadie));
    }
}

namespace
{
    // The plugin raz of the catalog in this version.
    gestor::Plugin deVersion (const juce::String& version)
    {
        auto p = plugin ("raz", "Raz");
        p.version = version;
        return p;
    }

    // Builds the entries in the order of the names given. Some checks build an archive a second
    // time and compare sums, so the same arguments have to give the same entries.
    std::vector<zips::Entrada> bundlesDeVersion (const juce::String& version, const juce::StringArray& bundles)
    {
        std::vector<zips::Entrada> entradas;

        for (const auto& b : bundles)
            for (const auto& e : zips::bundle (b, version))
                entradas.push_back (e);

        return entradas;
    }
}

// Adds what an uninstall or a going back needs: one catalog entry for Raz, kept at index 0, the
// Trash, and estado(), which turns the result of a job into a text that can be compared across
// runs.
class Retiradas : public Instalacion
{
protected:
    void SetUp() override
    {
        Instalacion::SetUp();
        catalogo.plugins.add (deVersion ("1.0"));
    }

    // Installs raz in this version, with these bundles, as the program does.
    void instalarVersion (const juce::String& version, const juce::StringArray& bundles = { "Raz" })
    {
        const auto zip = zips::crear (bundlesDeVersion (version, bundles));
        publicar ("raz-linux.zip", zip);
        auto p = deVersion (version);
        // The sum is given so that the record of the installation has one to store, which a later
        // check reads back.
        p.sha256 = sumaDe (zip);
        const auto r = instalar ({ p });
        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    }

    // Refers to the live entry, so after each job it shows what was read back from the disk. It
    // depends on Raz being the first and only plugin added.
    const gestor::Plugin& raz() const { return catalogo.plugins.getReference (0); }

    // borrados tells the caller whether the bundles were deleted for good and did not go to the
    // Trash; it can be left out.
    gestor::Resultado desinstalar (bool* borrados = nullptr)
    {
        return gestor::desinstalarPlugin (raz(), retirada, catalogo, corte, borrados);
    }

    // Puts the kept version back in place of the installed one. Since a successful return uses up
    // the kept version, calling it twice in a row fails the second time.
    gestor::Resultado volver()
    {
        return gestor::volverAAnterior (raz(), retirada, catalogo, corte);
    }

    // What the program's work leaves of the plugin: the VST3 folder, the kept versions and the record
    // (without the times and the inodes, which differ from one run to the next).
    juce::String estado() const
    {
        // Each recorded plugin becomes one line with its id, version, sum, the pending removal as
        // a number and the names of its bundles. A job that was left unfinished would show in that
        // number.
        juce::String registro;
        const auto leido = gestor::Registro::leer (gestor::archivoRegistro());

        for (const auto& c : leido.todos())
        {
            registro << c.id << " " << c.version << " " << c.sha256 << " " << (int) c.retirada;

            for (const auto& b : c.bundles)
                registro << " " << b.nombre;

            registro << "\n";
        }

        // The Trash is not part of this text, so tests that care about it look there separately.
        return huella (vst3) + "--\n" + huella (anteriores()) + "--\n" + registro;
    }

    // Worked out at each call, since the place depends on the VST3 folder and on the data folder
    // of the moment, which one test moves to another disk.
    juce::File anteriores() const { return gestor::carpetaAnteriores (vst3); }
    // Worked out once, when the fixture is built; a test that changes the data folder afterwards
    // has to set it again.
    juce::File papelera = gestor::carpetaPapelera();
    gestor::Retirada retirada;
};

// Follows one plugin through installs and updates and then back. One earlier version is kept at a
// time, and it is moved and not copied, so keeping it costs no disk space.
TEST_F (Retiradas, UnaActualizacionGuardaLoQueReemplazaSinCopiarloYSePuedeVolver)
{
    instalarVersion ("1.0");
    EXPECT_TRUE (raz().instaladoPorElGestor);
    EXPECT_EQ (raz().versionAnterior, "");

    const auto registro = gestor::Registro::leer (gestor::archivoRegistro());
    ASSERT_NE (registro.de ("raz"), nullptr);
    EXPECT_EQ (registro.de ("raz")->version, "1.0");
    // Works because building the same entries again gives the same archive, byte for byte.
    EXPECT_EQ (registro.de ("raz")->sha256, sumaDe (zips::crear (bundlesDeVersion ("1.0", { "Raz" }))));
    EXPECT_EQ (registro.de ("raz")->bundles.size(), 1u);
    EXPECT_EQ (registro.de ("raz")->bundles[0].nombre, "Raz.vst3");
    EXPECT_TRUE (juce::Time::fromISO8601 (registro.de ("raz")->hora).toMilliseconds() > 0) << registro.de ("raz")->hora;

    const auto de1 = huella (vst3.getChildFile ("Raz.vst3"));
    // Noted before the update: it identifies the folder itself, so it can later prove that the
    // kept one is that very folder and not an equal copy.
    const auto identidad1 = gestor::identidadDe (vst3.getChildFile ("Raz.vst3"));

    // The update brings a second bundle; the old one is kept by a rename, not a copy.
    instalarVersion ("2.0", { "Raz", "Eco" });
    const auto guardado = anteriores().getChildFile ("raz/1.0/Raz.vst3");
    EXPECT_EQ (huella (guardado), de1);
    EXPECT_EQ (gestor::identidadDe (guardado), identidad1) << "the same folder, renamed";
    EXPECT_EQ (raz().versionAnterior, "1.0");
    EXPECT_FALSE (anteriores().isAChildOf (vst3)) << "no DAW may see two copies";

    // A newer update keeps only the one it replaces; one of the same version keeps what was kept.
    instalarVersion ("3.0", { "Raz", "Eco" });
    // Version 2.0 replaces 1.0 as the kept one and does not join it, so the folder does not grow
    // with each update.
    EXPECT_EQ (anteriores().getChildFile ("raz").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (raz().versionAnterior, "2.0");
    const auto de3 = huella (vst3);
    // Installing 3.0 over 3.0 must not keep 3.0 as the earlier version; that would push out 2.0
    // and leave nothing different to go back to.
    instalarVersion ("3.0", { "Raz", "Eco" });
    EXPECT_EQ (raz().versionAnterior, "2.0");
    EXPECT_EQ (huella (vst3), de3);
    EXPECT_TRUE (sinRestosEn (anteriores()));

    ASSERT_TRUE (volver().wasOk());
    EXPECT_EQ (raz().instalada.texto(), "2.0");
    // The kept version has moved back into place, so there is none left, and 3.0 is not kept in
    // its stead.
    EXPECT_EQ (raz().versionAnterior, "");
    EXPECT_TRUE (raz().instaladoPorElGestor);
    EXPECT_TRUE (vst3.getChildFile ("Eco.vst3").isDirectory());
    EXPECT_FALSE (anteriores().getChildFile ("raz").exists());
    EXPECT_EQ (gestor::Registro::leer (gestor::archivoRegistro()).de ("raz")->version, "2.0");
    EXPECT_TRUE (sinRestosEn (vst3));

    const auto antes = estado();
    EXPECT_EQ (volver().getErrorMessage(), juce::String::fromUTF8 ("RAZ: no hay una versión anterior guardada"));
    EXPECT_EQ (estado(), antes);
}

// Eco arrived with 2.0. After going back to 1.0 it has to go as well, or the folder would hold a
// bundle that neither the version nor the record accounts for.
TEST_F (Retiradas, VolverQuitaLosBundlesQueLaVersionGuardadaNoTraia)
{
    instalarVersion ("1.0");
    const auto de1 = huella (vst3);
    instalarVersion ("2.0", { "Raz", "Eco" });

    ASSERT_TRUE (volver().wasOk());
    EXPECT_EQ (huella (vst3), de1);
    EXPECT_EQ (raz().instalada.texto(), "1.0");
}

// The uninstall goes by the record: both bundles of the plugin go to the Trash, and another bundle
// in the same folder stays.
TEST_F (Retiradas, DesinstalarLlevaALaPapeleraSoloLoQueElGestorPuso)
{
    instalarVersion ("1.0");
    instalarVersion ("2.0", { "Raz", "Eco" });
    const auto raz2 = huella (vst3.getChildFile ("Raz.vst3"));
    const auto deLaMano = vst3.getChildFile ("Suyo.vst3");
    ASSERT_TRUE (deLaMano.getChildFile ("Contents/x").create().wasOk());

    ASSERT_TRUE (desinstalar().wasOk());
    // The Trash keeps the bundle under files/ and a note of its origin under info/, with the same
    // name plus ".trashinfo". A file manager needs both to offer putting it back.
    EXPECT_EQ (huella (papelera.getChildFile ("files/Raz.vst3")), raz2);
    EXPECT_TRUE (papelera.getChildFile ("files/Eco.vst3").isDirectory());
    const auto info = papelera.getChildFile ("info/Raz.vst3.trashinfo").loadFileAsString();
    EXPECT_TRUE (info.startsWith ("[Trash Info]\nPath=" + vst3.getChildFile ("Raz.vst3").getFullPathName() + "\nDeletionDate=")) << info;
    EXPECT_TRUE (juce::Time::fromISO8601 (info.fromFirstOccurrenceOf ("DeletionDate=", false, false).trim()).toMilliseconds() > 0) << info;
    EXPECT_EQ (raz().instalada.texto(), "");
    EXPECT_FALSE (raz().instaladoPorElGestor);
    EXPECT_FALSE (anteriores().getChildFile ("raz").exists()) << "the kept version goes with the plugin";
    EXPECT_EQ (gestor::Registro::leer (gestor::archivoRegistro()).de ("raz"), nullptr);
    EXPECT_TRUE (deLaMano.getChildFile ("Contents/x").exists());
    EXPECT_TRUE (sinRestosEn (vst3));

    // Uninstalled a second time, it takes a name of its own in the Trash.
    instalarVersion ("2.0");
    ASSERT_TRUE (desinstalar().wasOk());
    // The name Raz.vst3 is taken by the first uninstall, so a number goes in before the ending,
    // and the earlier copy keeps its contents.
    EXPECT_TRUE (papelera.getChildFile ("files/Raz.2.vst3").isDirectory());
    EXPECT_TRUE (papelera.getChildFile ("info/Raz.2.vst3.trashinfo").existsAsFile());
    EXPECT_EQ (huella (papelera.getChildFile ("files/Raz.vst3")), raz2);
}

// The manager removes just what it placed itself. In the second case the record still lists Raz,
// but the folder now there is another one, so it counts as the user's.
TEST_F (Retiradas, UnBundleQueElUsuarioPusoONoSeTocaNiSeDesinstala)
{
    struct Caso { const char* nombre; bool instaladoAntes; };
    const std::vector<Caso> casos { { "copied by hand", false }, { "installed, then replaced by hand", true } };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        vaciarHogar();

        if (caso.instaladoAntes)
            instalarVersion ("1.0");

        // Also runs in the case where nothing was installed, and has to succeed then too: deleting
        // what is not there is no failure.
        ASSERT_TRUE (gestor::borrarArbol (vst3.getChildFile ("Raz.vst3")).wasOk());
        reales::escribir (vst3, zips::bundle ("Raz", "0.9"));
        gestor::leerInstaladas (catalogo);
        EXPECT_EQ (raz().instalada.texto(), "0.9");
        EXPECT_FALSE (raz().instaladoPorElGestor);
        // The program's own folder is left out of the fingerprint, as it may bring its files up to
        // date there even when it refuses.
        const auto antes = huella (hogar, { "Quorvel" });

        EXPECT_EQ (desinstalar().getErrorMessage(), juce::String::fromUTF8 ("RAZ no lo instaló este gestor: no se toca"));
        EXPECT_EQ (volver().getErrorMessage(), juce::String::fromUTF8 ("RAZ: no hay una versión anterior guardada"));
        EXPECT_EQ (huella (hogar, { "Quorvel" }), antes);
    }
}

// Killed at any moment by a real signal, an uninstall or a going back leaves, once the next start
// has tidied, the tree it found or the one it makes, whole.
TEST_F (Retiradas, UnaRetiradaMuertaEnCualquierMomentoAcabaEnteraOComoEstaba)
{
    // Each try needs the same start: an update behind it, so that a kept version, two installed
    // bundles and a record all exist.
    const auto preparar = [&]
    {
        vaciarHogar();
        instalarVersion ("1.0");
        instalarVersion ("2.0", { "Raz", "Eco" });
    };

    for (const auto* orden : { "--desinstalar", "--volver" })
    {
        SCOPED_TRACE (orden);
        preparar();
        const auto antes = estado();
        // One run to the end supplies the other permitted result. It uses the same helper as the
        // killed runs, so the two can be compared.
        Proceso entero ({ QUORVEL_AYUDANTE, orden, "raz", "Raz" });
        ASSERT_TRUE (entero.esperarFin (msHastaQueLlegue));
        ASSERT_TRUE (entero.salida().endsWith ("ok")) << entero.salida();
        const auto despues = estado();
        // A fixed seed gives the same series of delays in each run of the test, though where in
        // the work the signal falls still depends on the machine.
        juce::Random azar (7);
        auto enMedio = 0;

        for (int vez = 0; vez < 30; ++vez)
        {
            SCOPED_TRACE (vez);
            preparar();
            Proceso hijo ({ QUORVEL_AYUDANTE, orden, "raz", "Raz" });
            ASSERT_TRUE (hijo.empezado());
            // Between 0 and 39 ms, so the signal can come before the job starts, in the middle, or
            // after it is done.
            dejarPasarSinMensajes (azar.nextInt (40));
            hijo.enviarSenal (SIGKILL);
            ASSERT_TRUE (hijo.esperarFin (5000));
            // Counts the runs killed after the work had begun and before it reported success,
            // which are the ones that say something.
            enMedio += hijo.salida().contains ("empezado") && ! hijo.salida().endsWith ("ok") ? 1 : 0;

            // Does what the next start of the program does, which is where an interrupted job is
            // finished or undone.
            gestor::limpiarRestosDeTrabajos (hogar.getChildFile ("bin/Quorvel"));
            const auto ahora = estado();
            // Either tree will do, but nothing in between: a missing bundle or a record that still
            // has a removal pending would match neither.
            EXPECT_TRUE (ahora == antes || ahora == despues) << ahora << "\n==== whole:\n" << despues;
        }

        // The count is reported and not tested, since a fast or slow machine may hit the middle of
        // the job more or less often.
        RecordProperty (orden, enMedio);
    }
}

// The record is a file in the user's folders like any other: names in it that are not plain names
// lead nowhere, and an entry that is not the program's is not believed.
TEST_F (Retiradas, UnRegistroHostilNoLlevaFueraDeLaCarpetaVst3)
{
    instalarVersion ("1.0");
    const auto registro = gestor::archivoRegistro();
    // The real identity of the documents folder goes into the forged entry. A check of the
    // identity alone would then accept it, so it is the name "../documentos" that has to be
    // refused.
    const auto identidad = gestor::identidadDe (fuera);
    // Raz.vst3 is listed without an identity, so it is not taken as placed by the program, and the
    // false version 9.0 is not shown. The pending removal at the end would make the next start
    // delete the listed bundles if they were believed.
    ASSERT_TRUE (registro.replaceWithText (R"({ "formato": 1, "instalados": [ { "id": "raz", "version": "9.0", "bundles": [ { "nombre": "Raz.vst3" },
        { "nombre": "../documentos", "dispositivo": )" + juce::String (identidad.dispositivo) + R"(, "nodo": )" + juce::String (identidad.nodo)
        + R"(, "nacimiento": ")" + juce::String (identidad.nacimiento) + R"(" } ], "retirada": "borrar" } ] })"));
    const auto antes = huella (hogar, { "Quorvel" });

    gestor::leerInstaladas (catalogo);
    EXPECT_FALSE (raz().instaladoPorElGestor);
    EXPECT_EQ (raz().instalada.texto(), "1.0");
    EXPECT_EQ (desinstalar().getErrorMessage(), juce::String::fromUTF8 ("RAZ no lo instaló este gestor: no se toca"));
    // Called directly because finishing pending removals happens without the user asking, and so
    // without the refusal checked just above.
    gestor::acabarRetiradas (retirada);
    EXPECT_EQ (huella (hogar, { "Quorvel" }), antes);
    EXPECT_EQ (fuera.getChildFile ("secreto.txt").loadFileAsString(), "no tocar");
}

TEST (Papelera, LaRutaDeLaInfoVaCodificadaYLosNombresRepetidosSeNumeran)
{
    // juce::Time counts months from 0, so the 0 here is January, as the expected "2027-01-02"
    // shows.
    const auto info = gestor::Papelera::textoInfo (juce::File (juce::String::fromUTF8 ("/home/ana b/.vst3/Ñu 100%.vst3")),
                                                   juce::Time (2027, 0, 2, 3, 4, 5));
    // The path is encoded byte by byte in UTF-8: the blank becomes %20, the Ñ becomes %C3%91 and
    // the percent sign itself %25, while the slashes stay.
    EXPECT_EQ (info, "[Trash Info]\nPath=/home/ana%20b/.vst3/%C3%91u%20100%25.vst3\nDeletionDate=2027-01-02T03:04:05\n");

    // The first copy keeps its plain name. From the second on, the number goes before the ending,
    // so that "Raz.3.vst3" still looks like a bundle, or at the end when there is no ending.
    EXPECT_EQ (gestor::Papelera::nombreEnPapelera ("Raz.vst3", 1), "Raz.vst3");
    EXPECT_EQ (gestor::Papelera::nombreEnPapelera ("Raz.vst3", 3), "Raz.3.vst3");
    EXPECT_EQ (gestor::Papelera::nombreEnPapelera ("Raz", 2), "Raz.2");
}

// Where the Trash (in the data folder) lies on another disk than the VST3 folder, moving a bundle
// there would copy it: the uninstall says so and changes nothing, unless the user chose to delete
// for good. The kept versions then stay beside the VST3 folder, on its disk.
TEST_F (Retiradas, UnaPapeleraEnOtroDiscoNoCopiaNada)
{
    // Taken in /dev/shm under a name that is not in use, as this folder is outside the home and
    // could meet another run of the tests.
    const auto lejos = juce::File ("/dev/shm").getNonexistentChildFile ("quorvel-datos", "");
    struct stat enMemoria {}, enCasa {};

    // Equal device numbers would mean a single disk, on which the move to the Trash is an ordinary
    // rename and the case under test cannot arise.
    if (::stat ("/dev/shm", &enMemoria) != 0 || ::stat (hogar.getFullPathName().toRawUTF8(), &enCasa) != 0 || enMemoria.st_dev == enCasa.st_dev)
        GTEST_SKIP() << "skipped: /dev/shm is no other disk than the home folder here";

    ASSERT_TRUE (lejos.createDirectory().wasOk());
    const VariableEntorno datos ("XDG_DATA_HOME", lejos.getFullPathName().toRawUTF8());
    // The member was set before XDG_DATA_HOME changed and still points to the old place. The job's
    // own setting has to follow too, or the two would look at different folders.
    papelera = gestor::carpetaPapelera();
    retirada.papelera = papelera;

    instalarVersion ("1.0");
    instalarVersion ("2.0");
    // Keeping a version is done by a rename, which works within one disk. That is why the kept
    // versions do not follow the data folder to the other one.
    EXPECT_EQ (anteriores(), vst3.getSiblingFile (".quorvel-anteriores"));
    EXPECT_TRUE (anteriores().getChildFile ("raz/1.0/Raz.vst3").isDirectory());
    EXPECT_EQ (raz().versionAnterior, "1.0");

    const auto antes = estado();
    const auto r = desinstalar();
    // The refusal has a type of its own, so a caller can tell it from other failures and offer
    // deleting for good.
    EXPECT_TRUE (r.es (gestor::Resultado::Tipo::papeleraEnOtroDisco));
    EXPECT_EQ (r.getErrorMessage(), juce::String::fromUTF8 ("La Papelera está en otro disco que ") + vst3.getFullPathName());
    EXPECT_EQ (estado(), antes);

    retirada.borrarSiPapeleraEnOtroDisco = true;
    auto borrados = false;
    ASSERT_TRUE (desinstalar (&borrados).wasOk());
    // The uninstall succeeds either way, so this flag is what tells that the bundles are gone and
    // not in the Trash.
    EXPECT_TRUE (borrados);
    EXPECT_FALSE (vst3.getChildFile ("Raz.vst3").exists());
    EXPECT_FALSE (anteriores().getChildFile ("raz").exists());
    EXPECT_EQ (papelera.getChildFile ("files").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    lejos.deleteRecursively();
}

// A job that dies at any step between the first change and the last leaves its record saying what
// it was doing, and the next start finishes it: the tree ends as the whole job leaves it. One killed
// before its record said anything leaves the tree as it was.
TEST_F (Retiradas, UnaRetiradaMuertaEnCadaPasoSeAcabaAlArrancar)
{
    using Paso = std::function<void()>;
    // Writes into the record what the job itself would note before its first change. The entry is
    // copied, altered and put back, and then saved, because the next start reads the file and not
    // this object.
    const auto marcar = [] (gestor::Colocado::Retirada r)
    {
        auto registro = gestor::Registro::leer (gestor::archivoRegistro());
        auto c = *registro.de ("raz");
        c.retirada = r;

        // Going back also notes the version and the bundles it returns to. Once the kept folder
        // has been emptied, the record is the one place that still tells which bundles belong to
        // 1.0.
        if (r == gestor::Colocado::Retirada::volver)
        {
            c.versionVuelta = "1.0";
            c.bundlesVuelta = { "Raz.vst3" };
        }

        registro.poner (c);
        ASSERT_TRUE (registro.guardar (gestor::archivoRegistro()).wasOk());
    };
    // Uses the program's own Trash, so the half-finished state has the same files and notes as a
    // real one.
    const auto aLaPapelera = [this] (const char* nombre)
    {
        ASSERT_TRUE (gestor::Papelera (papelera).echar (gestor::Carpeta (vst3, gestor::Carpeta::SiEsEnlace::rechazar), vst3.getChildFile (nombre)).wasOk());
    };
    // Moves the kept bundle into place with the program's own placement, which also takes care of
    // the newer Raz.vst3 that stands there.
    const auto ponerGuardado = [this]
    {
        ASSERT_TRUE (gestor::colocarBundle (anteriores().getChildFile ("raz/1.0/Raz.vst3"), vst3, gestor::Traslado::mover, sinCortar()).wasOk());
    };

    // Where a swap stands when cut: the kept bundle moved to its hidden name in the VST3 folder, and
    // the newer one perhaps already at its set-aside name, both with the placement's own mark.
    const auto aOculto = [this] (bool apartado)
    {
        const auto raz = vst3.getChildFile ("Raz.vst3");
        const auto marca = "-" + gestor::marcaPropia();
        // The hidden name carries the mark of this process after it. The clean-up has to recognise
        // such marked names as well as the plain ones.
        ASSERT_TRUE (anteriores().getChildFile ("raz/1.0/Raz.vst3").moveFileTo (vst3.getChildFile (gestor::hermanoNuevo (raz).getFileName() + marca)));
        // The move happens only when apartado is true. Then there is no Raz.vst3 at all for the
        // moment, with both versions under hidden names.
        ASSERT_TRUE (! apartado || raz.moveFileTo (vst3.getChildFile (gestor::hermanoViejo (raz).getFileName() + marca)));
    };

    struct Caso { const char* nombre; bool desinstalando; std::vector<Paso> pasos; bool acabada; };
    // The steps of a case run one after the other, so each row stops the job a little later than
    // the row before. Without any step the record says nothing and the tree must stay as it was;
    // from the first mark on, the job has to be finished.
    const std::vector<Caso> casos {
        { "uninstall, before its record said anything", true, {}, false },
        { "uninstall, once its record said so", true, { [&] { marcar (gestor::Colocado::Retirada::papelera); } }, true },
        { "uninstall, with one bundle in the Trash", true, { [&] { marcar (gestor::Colocado::Retirada::papelera); }, [&] { aLaPapelera ("Eco.vst3"); } }, true },
        { "uninstall, with every bundle in the Trash", true,
          { [&] { marcar (gestor::Colocado::Retirada::papelera); }, [&] { aLaPapelera ("Eco.vst3"); }, [&] { aLaPapelera ("Raz.vst3"); } }, true },
        { "uninstall, with the kept version gone too", true,
          { [&] { marcar (gestor::Colocado::Retirada::papelera); }, [&] { aLaPapelera ("Eco.vst3"); }, [&] { aLaPapelera ("Raz.vst3"); },
            [&] { gestor::borrarArbol (anteriores().getChildFile ("raz")); } }, true },
        { "going back, before its record said anything", false, {}, false },
        { "going back, once its record said so", false, { [&] { marcar (gestor::Colocado::Retirada::volver); } }, true },
        { "going back, with the kept bundle at its hidden name", false,
          { [&] { marcar (gestor::Colocado::Retirada::volver); }, [&] { aOculto (false); } }, true },
        { "going back, with the kept bundle hidden and the newer one set aside", false,
          { [&] { marcar (gestor::Colocado::Retirada::volver); }, [&] { aOculto (true); } }, true },
        { "going back, with the kept bundle in place", false, { [&] { marcar (gestor::Colocado::Retirada::volver); }, ponerGuardado }, true },
        { "going back, with the newer bundles gone", false,
          { [&] { marcar (gestor::Colocado::Retirada::volver); }, ponerGuardado, [&] { gestor::borrarArbol (vst3.getChildFile ("Eco.vst3")); } }, true },
        { "going back, with the kept folder gone", false,
          { [&] { marcar (gestor::Colocado::Retirada::volver); }, ponerGuardado, [&] { gestor::borrarArbol (vst3.getChildFile ("Eco.vst3")); },
            [&] { gestor::borrarArbol (anteriores().getChildFile ("raz")); } }, true },
    };

    // The trees the whole job leaves, and the one before it, each made once by the job itself.
    const auto preparar = [&]
    {
        vaciarHogar();
        instalarVersion ("1.0");
        instalarVersion ("2.0", { "Raz", "Eco" });
    };

    // The order matters: the uninstall is followed by a fresh preparation, as going back needs the
    // installed and the kept version again. What lies in the Trash is noted before that
    // preparation empties it.
    preparar();
    const auto antes = estado();
    ASSERT_TRUE (desinstalar().wasOk());
    const auto desinstalado = estado();
    const auto enLaPapelera = huella (papelera.getChildFile ("files"));
    preparar();
    ASSERT_TRUE (volver().wasOk());
    const auto vuelto = estado();

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        preparar();
        papelera.deleteRecursively();

        for (const auto& paso : caso.pasos)
            paso();

        // As the next start does it.
        gestor::limpiarRestosDeTrabajos (hogar.getChildFile ("bin/Quorvel"));

        // The expected tree depends on how far the case went and on which of the two jobs it was;
        // each was recorded above from a complete run.
        if (! caso.acabada)
            EXPECT_EQ (estado(), antes);
        else if (caso.desinstalando)
            EXPECT_EQ (estado(), desinstalado);
        else
            EXPECT_EQ (estado(), vuelto);

        if (caso.acabada && caso.desinstalando)
        {
            // estado() leaves the Trash out, so it is compared here. A bundle sent there before
            // the death must not be sent a second time under a numbered name, nor be missing.
            EXPECT_EQ (huella (papelera.getChildFile ("files")), enLaPapelera);
        }
    }
}
