// Faults of the network and the disk during an installation from the window: each ends in the
// notice it should, with the VST3 folder holding the old bundle or the new one whole, and nothing
// else in the home folder changed but the work folder and the picture cache.

#include "VentanaPrueba.h"
#include <AlAzar.h>
#include <Arbol.h>
#include <DiscoPequeno.h>
#include <Entorno.h>
#include <Plazos.h>
#include <ServidorPrueba.h>
#include <SinCortar.h>
#include <Zips.h>
#include <catalogo/Versiones.h>
#include <disco/Lugares.h>
#include <imagenes/Imagenes.h>
#include <instalacion/Instalacion.h>
#include <zip/Extraccion.h>

#include <optional>

namespace
{
    // The new P0 bundle, with an extra file of `relleno` bytes, random (so that the archive is as
    // large as what it unpacks to) or zeros.
    juce::MemoryBlock archivoNuevo (size_t relleno = 0, bool ceros = false)
    {
        auto entradas = zips::bundle ("P0", "2.0");

        if (relleno > 0)
        {
            auto datos = zips::archivo ("P0.vst3/Contents/Resources/datos.bin", {});
            datos.contenido = ceros ? juce::MemoryBlock (relleno, true) : bytesAlAzar (relleno, (juce::int64) relleno);
            entradas.push_back (datos);
        }

        return zips::crear (entradas);
    }
}

class Averias : public VentanaPrueba
{
protected:
    // The old P0 1.0 in the VST3 folder, with a library of its own, and the catalog of P0 2.0 with
    // its archive on the server.
    void preparar (const juce::MemoryBlock& archivo)
    {
        fijarIdioma ("en");
        escribirCatalogo (catalogo, { { "P0", "2.0", "1.0", {}, sumaDe (archivo) } });
        ASSERT_TRUE (libreriaVieja().create().wasOk() && libreriaVieja().replaceWithText ("biblioteca vieja"));
        ASSERT_TRUE (zips::guardar (catalogo.getSiblingFile ("P0-linux.zip"), archivo));
        ASSERT_TRUE (zips::guardar (secreto(), archivo));

        // What the new bundle is, unpacked as it comes.
        const auto muestra = sitio.carpeta.getChildFile ("muestra");
        muestra.deleteRecursively();
        ASSERT_TRUE (gestor::extraerZip (catalogo.getSiblingFile ("P0-linux.zip"), muestra, sinCortar()).wasOk());
        huellaNueva = huella (muestra);
        huellaVieja = huella (gestor::carpetaVst3());
    }

    // Opens the window on the catalog from the server and presses P0's button; gives the notice. A
    // download that breaks is tried once more, at once.
    juce::String instalar()
    {
        auto v = abrir (servidor.direccion ("cat/catalogo.json"));
        v.reintentos().pausasMs = { 10 };
        huellaResto = huellaFueraDelTrabajo (carpetaDisco);

        v.boton (0).onClick();
        EXPECT_TRUE (v.esperarReposo (90000));
        return v.aviso();
    }

    // The folder of the small disk that some cases mount for the work folder.
    const juce::StringArray carpetaDisco { "disco" };

    static juce::File libreriaVieja() { return gestor::carpetaVst3().getChildFile ("P0.vst3/Contents/x86_64-linux/P0.so"); }

    // The installation changed nothing but the work folder, the cache and the bundle, which is
    // either the old one or the new one, whole.
    void comprobarQueSoloCambiaElBundle (bool nuevo)
    {
        EXPECT_EQ (huellaFueraDelTrabajo (carpetaDisco), huellaResto);
        EXPECT_EQ (huella (gestor::carpetaVst3()), nuevo ? huellaNueva : huellaVieja);
    }

    juce::String url() const { return servidor.direccion ("cat/P0-linux.zip"); }

    static juce::String instalado() { return "Installed. If your DAW was open, rescan your plugins."; }

    // A local file that no redirect may read: a zip that would install.
    juce::File secreto() const { return sitio.carpeta.getChildFile ("privado/P0-linux.zip"); }

    ServidorPrueba servidor { sitio.carpeta };
    ServidorPrueba otro { sitio.carpeta };
    juce::String huellaNueva, huellaVieja, huellaResto;
};

TEST_F (Averias, CadaAveriaDelServidorAcabaEnSuAviso)
{
    struct Caso { juce::String averia; juce::String aviso; bool nuevo; };
    const std::vector<Caso> casos {
        { "cortado", "Descarga incompleta: " + url(), false },            // reset in the middle of the body
        { "corto", "Descarga incompleta: " + url(), false },              // closed before the announced end
        { "estado/404", "HTTP 404: " + url(), false },
        { "estado/200", "Descarga incompleta: P0-linux.zip", false },   // a page instead of the archive, shorter than the catalog says
        { "lento/2/cat/P0-linux.zip", instalado(), true },               // slow, but it arrives
        { "detenido", "Descarga incompleta: " + url(), false },           // headers, then nothing: no stream after the wait
        { "cortes/150000/0/cat/P0-linux.zip", instalado(), true },       // the link drops: the rest comes by a second try
        { "limitado/51200/cat/P0-linux.zip", instalado(), true },        // 50 KB a second, steady
        { "hacia/file://localhost" + secreto().getFullPathName(), "HTTP 302: " + url(), false },
        { "hacia/file://localhost/dev/zero", "HTTP 302: " + url(), false },
        { "hacia/gopher://127.0.0.1:" + juce::String (otro.puerto()) + "/_x", "HTTP 302: " + url(), false },
        { "hacia/dict://127.0.0.1:" + juce::String (otro.puerto()) + "/d:x", "HTTP 302: " + url(), false },
        { "hacia/ftp://127.0.0.1:" + juce::String (otro.puerto()) + "/x.zip", "HTTP 302: " + url(), false },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.averia);
        vaciarHogar();
        preparar (archivoNuevo (200 * 1024));
        servidor.averiar ("cat/P0-linux.zip", caso.averia);

        EXPECT_EQ (instalar(), caso.aviso);
        comprobarQueSoloCambiaElBundle (caso.nuevo);
        EXPECT_TRUE (carpetasDeTrabajo (gestor::carpetaTrabajoInstalacion()).isEmpty());
    }

    EXPECT_EQ (otro.totalPeticiones(), 0) << "no redirect may reach another service";
}

TEST_F (Averias, UnaDescargaLargaMuestraSuAvance)
{
    // 50 MB at 5 MB a second: about ten seconds of download, the catalog giving the archive's size.
    vaciarHogar();
    const auto archivo = archivoNuevo (50 << 20);
    preparar (archivo);
    escribirCatalogo (catalogo, { { "P0", "2.0", "1.0", {}, sumaDe (archivo), (juce::int64) archivo.getSize() } });
    servidor.averiar ("cat/P0-linux.zip", "limitado/5000000/cat/P0-linux.zip");
    auto v = abrir (servidor.direccion ("cat/catalogo.json"));
    v.boton (0).onClick();

    // Every notice shown during the download, with what the window's foot showed for it, and whether
    // the unpacking that follows it was told.
    const auto base = juce::String::fromUTF8 ("Downloading P0 (1/1)…");
    juce::StringArray avisos;
    std::vector<juce::Image> pies;
    bool instalando = false;

    EXPECT_TRUE (esperarConMensajes ([&]
    {
        if (v.aviso().startsWith (base) && ! avisos.contains (v.aviso()))
        {
            EXPECT_FALSE (instalando) << "a download notice after the installation's: " << v.aviso();
            avisos.add (v.aviso());
            pies.push_back (ventana->createComponentSnapshot (ventana->getLocalBounds().removeFromBottom (34)));
        }

        instalando = instalando || v.aviso() == juce::String::fromUTF8 ("Installing P0…");

        return ! v.ocupada();
    }, 300000)) << "ten seconds of download, which a sanitized build on a busy machine stretches to minutes";

    ASSERT_TRUE (v.esperarReposo());
    EXPECT_EQ (v.aviso(), instalado());

    // "  ·  20 % · 10 / 52 MB", and once the rate is known "· 5.0 MB/s · 8 s" after it.
    juce::Array<int> porcentajes;
    auto conRitmo = 0;
    const auto total = juce::String (juce::roundToInt ((double) archivo.getSize() / 1e6)) + " MB";

    for (const auto& aviso : avisos)
    {
        if (aviso == base)
            continue;

        const auto sufijo = aviso.fromFirstOccurrenceOf (base + juce::String::fromUTF8 ("  ·  "), false, false);
        auto partes = juce::StringArray::fromTokens (sufijo, juce::String::fromUTF8 ("·"), {});
        partes.trim();
        ASSERT_TRUE (partes.size() == 2 || partes.size() == 4) << aviso;
        EXPECT_TRUE (partes[0].endsWith (" %")) << aviso;
        EXPECT_TRUE (partes[1].endsWith (" / " + total)) << aviso;
        porcentajes.add (partes[0].getIntValue());

        if (partes.size() == 4)
        {
            // The server sends 5 MB a second at most.
            const auto ritmo = partes[2].upToFirstOccurrenceOf (" ", false, false).getDoubleValue();
            EXPECT_TRUE (partes[2].endsWith (" MB/s") && ritmo > 0 && ritmo <= 5.5) << aviso;
            EXPECT_TRUE ((partes[3].endsWith (" s") || partes[3].endsWith (" min")) && partes[3].getIntValue() > 0) << aviso;
            ++conRitmo;
        }
    }

    ASSERT_GE (porcentajes.size(), 3) << avisos.joinIntoString (" | ");
    EXPECT_GE (conRitmo, 2) << avisos.joinIntoString (" | ");

    for (int i = 1; i < porcentajes.size(); ++i)
        EXPECT_GT (porcentajes[i], porcentajes[i - 1]);

    EXPECT_LE (porcentajes.getLast(), 100);
    EXPECT_TRUE (instalando) << "50 MB take a while to unpack, and the notice says so";

    // What was painted differs between notices.
    for (size_t i = 1; i < pies.size(); ++i)
    {
        bool distinto = false;

        for (int y = 0; y < pies[i].getHeight() && ! distinto; ++y)
            for (int x = 0; x < pies[i].getWidth() && ! distinto; ++x)
                distinto = pies[i].getPixelAt (x, y) != pies[i - 1].getPixelAt (x, y);

        EXPECT_TRUE (distinto) << avisos[(int) i];
    }
}

TEST_F (Averias, CancelarParaLaInstalacionEnSeguidaYLaSiguienteSigueLaDescarga)
{
    struct Caso { const char* idioma; bool pie; const char* cancelar; const char* aviso; };
    const std::vector<Caso> casos {
        { "en", false, "CANCEL", "Installation cancelled." },
        { "es", true, "CANCELAR", "Instalación cancelada." },
    };

    for (const auto& caso : casos)
    {
        // 8 MB at 1 MB a second: the download runs for seconds.
        SCOPED_TRACE (caso.idioma);
        vaciarHogar();
        const auto archivo = archivoNuevo (8 << 20);
        preparar (archivo);
        fijarIdioma (caso.idioma);
        escribirCatalogo (catalogo, { { "P0", "2.0", "1.0", {}, sumaDe (archivo), (juce::int64) archivo.getSize() } });
        servidor.averiar ("cat/P0-linux.zip", "limitado/1000000/cat/P0-linux.zip");
        auto v = abrir (servidor.direccion ("cat/catalogo.json"));
        huellaResto = huellaFueraDelTrabajo (carpetaDisco);
        const auto boton = [&]() -> juce::TextButton& { return caso.pie ? v.todo() : v.boton (0); };
        const auto elOtro = [&]() -> juce::TextButton& { return caso.pie ? v.boton (0) : v.todo(); };
        const auto antes = boton().getButtonText();

        boton().onClick();
        const auto guardada = gestor::archivoGuardado (gestor::carpetaDescargasGuardadas(), juce::URL (url()));
        ASSERT_TRUE (esperarConMensajes ([&] { return guardada.getSize() > (1 << 20); }, 60000));
        EXPECT_EQ (boton().getButtonText(), caso.cancelar);
        EXPECT_TRUE (boton().isEnabled());
        EXPECT_FALSE (elOtro().isEnabled());

        const auto desde = juce::Time::getMillisecondCounter();
        boton().onClick();
        ASSERT_TRUE (v.esperarReposo());
        const auto ms = juce::Time::getMillisecondCounter() - desde;
        std::printf ("%s: stopped %u ms after the press\n", caso.cancelar, (unsigned) ms);
        EXPECT_LT (ms, msEnSeguida);

        EXPECT_EQ (v.aviso(), juce::String::fromUTF8 (caso.aviso));
        EXPECT_FALSE (v.avisoError());
        EXPECT_EQ (boton().getButtonText(), antes);
        comprobarQueSoloCambiaElBundle (false);
        EXPECT_TRUE (carpetasDeTrabajo (gestor::carpetaTrabajoInstalacion()).isEmpty());
        const auto traido = guardada.getSize();
        EXPECT_GT (traido, 1 << 20) << "what came is kept";

        // The next press goes on from there.
        servidor.averiar ("cat/P0-linux.zip", {});
        boton().onClick();
        ASSERT_TRUE (v.esperarReposo (90000));
        EXPECT_TRUE (v.aviso().startsWith (caso.pie ? "Instalad" : "Installed")) << v.aviso();
        EXPECT_EQ (servidor.ultimaSolicitud ("cat/P0-linux.zip")["range"], "bytes=" + juce::String (traido) + "-");
        comprobarQueSoloCambiaElBundle (true);
        EXPECT_FALSE (guardada.exists());
        ventana.reset();
    }
}

TEST_F (Averias, UnArchivoAbiertoSeReemplazaIgual)
{
    preparar (archivoNuevo());
    juce::FileInputStream abierto (libreriaVieja());
    ASSERT_TRUE (abierto.openedOk());

    EXPECT_EQ (instalar(), instalado());
    comprobarQueSoloCambiaElBundle (true);
    EXPECT_EQ (abierto.readEntireStreamAsString(), "biblioteca vieja") << "a program that had it open keeps reading the old one";
}

TEST_F (Averias, CadaAveriaDelDiscoAcabaEnSuAviso)
{
    if (! DiscoPequeno::posible())
        GTEST_SKIP() << "mounting a small disk needs root";

    const auto disco = juce::File ("~/disco");
    // The job's work folder has a name of its own beside the VST3 folder (here a link onto the small
    // disk); a download is kept under a name of its own in the cache folder.
    const auto trabajo = disco.getChildFile (".quorvel-trabajo-*");
    const auto descarga = disco.getChildFile ("Quorvel/descargas/*.parte");

    struct Caso
    {
        const char* nombre;
        juce::MemoryBlock archivo;
        const char* averia;          // of the server, or nullptr
        const char* carpeta;         // the variable naming the folder on the small disk (TMPDIR or XDG_CACHE_HOME), or
                                     // "vst3" for a VST3 folder that is a link onto it
        juce::int64 discoCarpeta;    // bytes of that disk, or 0
        juce::int64 discoVst3;       // bytes of a disk for the VST3 folder, or 0
        bool vst3SoloLectura;
        juce::String aviso;
    };

    const std::vector<Caso> casos {
        { "cache disk full during the download", archivoNuevo (12 << 20), nullptr, "XDG_CACHE_HOME", 8 << 20, 0, false,
          "Disk full: " + descarga.getFullPathName() },
        { "an endless body on the cache disk", archivoNuevo(), "infinito", "XDG_CACHE_HOME", 16 << 20, 0, false,
          "Disk full: " + descarga.getFullPathName() },
        { "VST3 disk too small to unpack", archivoNuevo (48 << 20, true), nullptr, "vst3", 96 << 20, 0, false,
          "Disk full: " + trabajo.getChildFile ("p0").getFullPathName() },
        { "a temporary folder too small to unpack is not needed", archivoNuevo (48 << 20, true), nullptr, "TMPDIR", 96 << 20, 0, false,
          instalado() },
        { "VST3 disk full while copying", archivoNuevo (8 << 20), nullptr, nullptr, 0, 4 << 20, false,
          "Disk full: " + gestor::carpetaVst3().getFullPathName() },
        { "read-only VST3 folder", archivoNuevo(), nullptr, nullptr, 0, 4 << 20, true,
          gestor::carpetaVst3().getFullPathName() + " is read-only" },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        vaciarHogar();

        // The disks are in place before the bundles are, so the old bundle lives on its disk.
        std::unique_ptr<DiscoPequeno> discoVst3, discoCarpeta;
        std::optional<VariableEntorno> carpeta;

        if (caso.discoVst3 > 0)
            discoVst3 = std::make_unique<DiscoPequeno> (gestor::carpetaVst3(), caso.discoVst3);

        if (caso.discoCarpeta > 0)
            discoCarpeta = std::make_unique<DiscoPequeno> (disco, caso.discoCarpeta);

        if (caso.discoCarpeta > 0 && juce::String (caso.carpeta) == "vst3")
            ASSERT_TRUE (disco.getChildFile ("vst3").createDirectory() && disco.getChildFile ("vst3").createSymbolicLink (gestor::carpetaVst3(), true));
        else if (caso.discoCarpeta > 0)
            carpeta.emplace (caso.carpeta, disco.getFullPathName().toRawUTF8());

        ASSERT_TRUE ((discoVst3 == nullptr || discoVst3->montado()) && (discoCarpeta == nullptr || discoCarpeta->montado()));
        preparar (caso.archivo);

        servidor.averiar ("cat/P0-linux.zip", caso.averia != nullptr ? caso.averia : "");

        if (caso.vst3SoloLectura)
        {
            ASSERT_TRUE (discoVst3->soloLectura());
        }

        const auto aviso = instalar();
        EXPECT_TRUE (aviso.matchesWildcard (caso.aviso, false)) << aviso << "\nnot like\n" << caso.aviso;
        comprobarQueSoloCambiaElBundle (caso.aviso == instalado());
        EXPECT_TRUE (carpetasDeTrabajo (gestor::carpetaTrabajoInstalacion()).isEmpty());
        EXPECT_TRUE (gestor::carpetaDescargasGuardadas().findChildFiles (juce::File::findFiles, false, "*.parte").isEmpty())
            << "a download is not kept on a full disk";
        ventana.reset();
    }
}
