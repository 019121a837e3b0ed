// Installing a plugin as a user meets it: from the click on its card's button in the program's
// window until its bundle stands whole in the VST3 folder and the work folder is gone, with a
// signed catalog that gives the archive's sum, from a local server. Against it, in the same run
// and in turn, the same work done by `curl -o`, `sha256sum -c`, `bsdtar -xf`, `cp -r` and
// `sync -f` of the same archive from the same server, so that both sides end with the bundle on
// the disk; and the installation function alone in a process without a window, which tells the
// window's share from the installation's. Two archives: 400 files of random bytes and text, and 300
// larger files of random bytes. Then the peak resident memory that one installation adds to the
// program.
//
// Measured on this machine (15 cores, idle, ext4), min / median / max of 3 runs, in seconds:
//   random bytes and text: click 0.586 / 0.587 / 0.616 against 0.699 / 0.710 / 0.751, ratio 0.83
//   (without the window 0.60);
//   random bytes: click 0.836 / 0.860 / 0.887 against 1.269 / 1.299 / 1.319, ratio 0.66 (without
//   the window 0.50).
// Before the program forced its bundles to the disk, against the pipeline without `sync`, the same
// machine measured ratios 0.94 and 0.78 (click medians 0.603 s and 0.811 s).

#include "Resumen.h"
#include "Ventanas.h"
#include <AlAzar.h>
#include <Catalogos.h>
#include <Hogar.h>
#include <Paleta.h>
#include <Rejilla.h>
#include <ServidorPrueba.h>
#include <Zips.h>
#include <confianza/Suma.h>
#include <disco/Lugares.h>
#include <instalacion/Instalacion.h>
#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace
{
    constexpr int vueltas = 3;
    constexpr double objetivo = 1.3;

    struct Muestra
    {
        const char* descripcion;
        int archivos;
        size_t bytesAlAzar;
        size_t bytesDeTexto;
    };

    juce::MemoryBlock textoDe (size_t bytes, int i)
    {
        juce::MemoryOutputStream texto;

        for (int linea = 0; (size_t) texto.getDataSize() < bytes; ++linea)
            texto << "parametro " << linea << " del archivo " << i << " = " << (linea * 7919 % 1000) << "\n";

        return juce::MemoryBlock (texto.getData(), bytes);
    }

    // A bundle "Grande" whose files hold random bytes (the archive is as large as they are) and text
    // that packs well.
    juce::MemoryBlock archivoDe (const Muestra& m)
    {
        auto entradas = zips::bundle ("Grande", "1.0");

        for (int i = 0; i < m.archivos; ++i)
        {
            auto e = zips::archivo ("Grande.vst3/Contents/Resources/datos/" + juce::String (i) + ".bin", {});
            e.contenido = bytesAlAzar (m.bytesAlAzar, 11 + i);

            if (m.bytesDeTexto > 0)
                e.contenido.append (textoDe (m.bytesDeTexto, i).getData(), m.bytesDeTexto);

            entradas.push_back (std::move (e));
        }

        return zips::crear (entradas);
    }

    // One installation through the program's window: the seconds from the click to the bundle in
    // place and the work folder gone, or -1 when that did not happen.
    double conLaVentana (const juce::String& catalogo, const juce::File& bundle, const juce::File& trabajo, int archivos)
    {
        ::sync();
        Proceso quorvel ({ QUORVEL_EJECUTABLE, "--catalogo", catalogo });
        const auto ventana = escritorio::buscarVentana ("Quorvel", quorvel.id());

        if (ventana == 0)
            return -1.0;

        // The card's button is filled once the catalog is read and shows the plugin not installed.
        const auto punto = rejilla::rellenoDeBoton (0);
        const auto listo = esperarVentana (ventana, [&] { return colorCercano (escritorio::captura (ventana).getPixelAt (punto.x, punto.y), col::tinta); },
                                           30000);
        auto segundos = -1.0;

        if (listo)
        {
            const auto inicio = juce::Time::getMillisecondCounterHiRes();
            escritorio::pulsar (ventana, rejilla::boton (0).getCentre());

            if (esperarVentana (ventana, [&] { return bundle.isDirectory() && ! trabajo.exists(); }, 10 * 60 * 1000))
                segundos = segundosDesde (inicio);
        }

        cerrarVentana (quorvel, ventana);

        const auto completo = bundle.getChildFile ("Contents/Resources/datos").getNumberOfChildFiles (juce::File::findFiles) == archivos;
        return completo ? segundos : -1.0;
    }

    // A command that leaves the bundle in place: its seconds, or -1 when it did not.
    double conProceso (const juce::StringArray& orden, const juce::File& bundle, int archivos)
    {
        ::sync();
        const auto inicio = juce::Time::getMillisecondCounterHiRes();
        Proceso proceso (orden);
        proceso.esperarFin (10 * 60 * 1000);
        const auto segundos = segundosDesde (inicio);
        const auto completo = proceso.codigo() == 0
                              && bundle.getChildFile ("Contents/Resources/datos").getNumberOfChildFiles (juce::File::findFiles) == archivos;

        if (! completo)
            std::printf ("%s failed:\n%s\n", orden[0].toRawUTF8(), proceso.salida().toRawUTF8());

        return completo ? segundos : -1.0;
    }

    // "--instalar BASE SUMA": one installation into the home folder of this process, of an archive
    // that must have that sum.
    int instalarUna (const juce::String& base, const juce::String& sha256)
    {
        gestor::Plugin p;
        p.sha256 = sha256;
        p.id = "grande";
        p.nombre = "Grande";
        p.archivo = "Grande-linux.zip";
        p.bundle = "Grande";

        gestor::Instalacion como;
        como.origen = gestor::Origen (base + "catalogo.json");
        como.exigirSumas = true;
        como.carpetaTrabajo = gestor::carpetaTrabajoInstalacion();
        como.progreso = [] (const juce::String&) {};
        gestor::Catalogo catalogo;
        gestor::Corte corte;
        return gestor::instalarPlugins ({ p }, como, catalogo, corte).wasOk() ? 0 : 1;
    }

    // The peak resident memory of a command, in MiB, as /usr/bin/time reports it.
    double memoriaDe (const juce::StringArray& orden)
    {
        juce::StringArray linea { "/usr/bin/time", "-f", "%M" };
        linea.addArray (orden);
        Proceso p (linea);
        p.esperarFin (5 * 60 * 1000);
        return juce::StringArray::fromLines (p.salida().trim()).strings.getLast().getDoubleValue() / 1024.0;
    }

    struct Resultado
    {
        double ratio, memoria;
    };

    Resultado medir (const Muestra& m, const juce::File& hogar)
    {
        CarpetaTemporal sitio;
        const auto archivo = sitio.carpeta.getChildFile ("cat/Grande-linux.zip");
        archivo.getParentDirectory().createDirectory();
        zips::guardar (archivo, archivoDe (m));
        const auto suma = gestor::sumaDe (archivo);

        // The catalog is read from the server, so the program believes it only with its signature,
        // which the server gives; it then refuses an archive without the catalog's sum.
        escribirCatalogo (sitio.carpeta.getChildFile ("cat/catalogo.json"), { { "Grande", "1.0", "", "", suma, archivo.getSize() } });
        ServidorPrueba servidor (sitio.carpeta);
        const auto catalogo = servidor.direccion ("cat/catalogo.json");
        const auto direccion = servidor.direccion ("cat/Grande-linux.zip");

        const auto vst3 = hogar.getChildFile (".vst3");
        const auto bundle = vst3.getChildFile ("Grande.vst3");
        const auto trabajo = gestor::carpetaTrabajoInstalacion();
        const auto medidas = hogar.getChildFile ("medidas");
        const auto d = medidas.getFullPathName();
        const auto comprobacion = medidas.getChildFile ("a.sha256");
        const auto copia = hogar.getChildFile ("copia");
        const auto bundleCopiado = copia.getChildFile ("Grande.vst3");

        const juce::StringArray tuberia {
            "sh", "-c",
            "curl -s -o " + d + "/a.zip " + direccion + " && sha256sum -c --quiet " + comprobacion.getFullPathName() + " && bsdtar -xf " + d
                + "/a.zip -C " + d + "/x && cp -r " + d + "/x/Grande.vst3 " + copia.getFullPathName() + "/ && sync -f "
                + copia.getFullPathName()
        };

        const auto yo = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
        const juce::StringArray sinVentana { yo, "--instalar", servidor.direccion ("cat/"), suma };
        std::vector<double> programa, pipeline, funcion;

        for (int i = 0; i < vueltas; ++i)
        {
            bundle.deleteRecursively();
            vst3.createDirectory();
            programa.push_back (conLaVentana (catalogo, bundle, trabajo, m.archivos));

            medidas.deleteRecursively();
            copia.deleteRecursively();
            medidas.getChildFile ("x").createDirectory();
            copia.createDirectory();
            comprobacion.replaceWithText (suma + "  " + d + "/a.zip\n");
            pipeline.push_back (conProceso (tuberia, bundleCopiado, m.archivos));

            bundle.deleteRecursively();
            funcion.push_back (conProceso (sinVentana, bundle, m.archivos));
        }

        const auto fallo = [] (const std::vector<double>& v) { return std::any_of (v.begin(), v.end(), [] (double s) { return s < 0; }); };
        const auto ratio = fallo (programa) || fallo (pipeline) ? 99.0 : mediana (programa) / mediana (pipeline);

        std::printf ("%s: %.0f MB, %d files, from 127.0.0.1, %d runs each in turn (min / median / max, s)\n", m.descripcion,
                     (double) archivo.getSize() / 1e6, m.archivos + 3, vueltas);
        imprimir ("  click on INSTALL to bundle in place", programa);
        imprimir ("  curl + sha256sum + bsdtar + cp -r + sync", pipeline);
        imprimir ("  gestor::instalarPlugins, no window", funcion);
        std::printf ("  ratio of medians: %.2f (target at most %.1f, goal 1.1); without the window: %.2f\n", ratio, objetivo,
                     mediana (funcion) / mediana (pipeline));

        bundle.deleteRecursively();
        medidas.deleteRecursively();
        copia.deleteRecursively();
        const auto instalando = memoriaDe (sinVentana);
        const auto enReposo = memoriaDe ({ yo, "--reposo" });
        std::printf ("  peak resident memory: %.1f MiB installing, %.1f MiB idle, %.1f MiB more (target under 80)\n", instalando,
                     enReposo, instalando - enReposo);
        bundle.deleteRecursively();

        return { ratio, instalando - enReposo };
    }
}

int main (int argc, char** argv)
{
    if (argc == 4 && juce::String (argv[1]) == "--instalar")
        return instalarUna (argv[2], argv[3]);

    if (argc == 2 && juce::String (argv[1]) == "--reposo")
        return 0;

    // Each figure shows as it comes: a run takes minutes.
    std::setvbuf (stdout, nullptr, _IOLBF, 0);
    const auto hogar = prepararHogarTemporal();
    int estado = 0;

    if (! escritorio::prepararEscritorio())
        return 1;

    {
        const juce::ScopedJuceInitialiser_GUI juce;

        for (const auto& m : { Muestra { "random bytes and text", 400, 256 * 1024, 32 * 1024 },
                               Muestra { "random bytes", 300, 700 * 1024, 0 } })
        {
            const auto r = medir (m, hogar);

            if (r.ratio > objetivo || r.memoria >= 80.0)
                estado = 1;
        }
    }

    hogar.deleteRecursively();
    return estado;
}
