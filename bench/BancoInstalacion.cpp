// Installing a 200 MB plugin archive of a few hundred files from a local server, its sum checked as
// a signed catalog asks, against the same work done by `curl -o`, `sha256sum -c`, `bsdtar -xf` and
// `cp -r` (and with `unzip`), timed side by side by hyperfine; then the peak resident memory that one
// installation adds to the program.

#include "Hyperfine.h"
#include "Resumen.h"
#include <AlAzar.h>
#include <Hogar.h>
#include <Instalacion.h>
#include <Proceso.h>
#include <ServidorPrueba.h>
#include <Suma.h>
#include <Zips.h>

namespace
{
    constexpr int numeroArchivos = 300;
    constexpr int bytesPorArchivo = 700 * 1024;

    // A bundle whose files are random bytes, so that the archive is as large as what it holds.
    juce::MemoryBlock archivoGrande()
    {
        auto entradas = zips::bundle ("Grande", "1.0");

        for (int i = 0; i < numeroArchivos; ++i)
        {
            auto e = zips::archivo ("Grande.vst3/Contents/Resources/datos/" + juce::String (i) + ".bin", {});
            e.contenido = bytesAlAzar ((size_t) bytesPorArchivo, 11 + i);
            entradas.push_back (std::move (e));
        }

        return zips::crear (entradas);
    }

    gestor::Plugin grande (const juce::String& sha256)
    {
        gestor::Plugin p;
        p.sha256 = sha256;
        p.id = "grande";
        p.nombre = "Grande";
        p.archivo = "grande-linux.zip";
        p.bundle = "Grande";
        return p;
    }

    // "--instalar BASE SUMA": one installation into the home folder of this process, of an archive
    // that must have that sum.
    int instalarUna (const juce::String& base, const juce::String& sha256)
    {
        gestor::Instalacion como;
        como.baseDescargas = base;
        como.exigirSumas = true;
        como.carpetaTrabajo = gestor::carpetaTrabajoInstalacion();
        como.progreso = [] (const juce::String&) {};
        como.seguir = [] { return true; };
        gestor::Catalogo catalogo;
        return gestor::instalarPlugins ({ grande (sha256) }, como, catalogo).wasOk() ? 0 : 1;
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
}

int main (int argc, char** argv)
{
    if (argc == 4 && juce::String (argv[1]) == "--instalar")
        return instalarUna (argv[2], argv[3]);

    if (argc == 2 && juce::String (argv[1]) == "--reposo")
        return 0;

    const auto hogar = prepararHogarTemporal();
    int estado = 0;

    {
        // The commands below go through a shell: the measuring folder's path holds nothing it would read.
        CarpetaTemporal sitio;
        const auto medidas = hogar.getChildFile ("medidas");
        medidas.createDirectory();
        const auto archivo = sitio.carpeta.getChildFile ("descargas/grande-linux.zip");
        zips::guardar (archivo, archivoGrande());
        const auto suma = gestor::sumaDe (archivo);
        ServidorPrueba servidor (sitio.carpeta);
        const auto base = servidor.direccion ("descargas/");
        const auto direccion = base + "grande-linux.zip";
        const auto yo = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
        const auto d = medidas.getFullPathName();
        const auto json = medidas.getChildFile ("hyperfine.json");
        medidas.getChildFile ("a.sha256").replaceWithText (suma + "  " + d + "/a.zip\n");
        const auto bajarYComprobar = "curl -s -o " + d + "/a.zip " + direccion + " && sha256sum -c --quiet " + d + "/a.sha256";

        const juce::StringArray ordenes {
            "env HOME=" + d + "/casa TMPDIR=" + d + "/casa " + yo + " --instalar " + base + " " + suma,
            "sh -c \"" + bajarYComprobar + " && bsdtar -xf " + d + "/a.zip -C " + d + "/x && cp -r " + d + "/x/Grande.vst3 " + d
                + "/casa/.vst3/\"",
            "sh -c \"" + bajarYComprobar + " && unzip -q " + d + "/a.zip -d " + d + "/x && cp -r " + d + "/x/Grande.vst3 " + d
                + "/casa/.vst3/\"",
        };

        juce::StringArray argumentos { "--warmup", "1", "--prepare",
                                       "rm -rf " + d + "/casa " + d + "/x " + d + "/a.zip && mkdir -p " + d + "/casa/.vst3 " + d + "/x && sync" };
        argumentos.addArray (ordenes);
        const auto tiempos = medirConHyperfine (argumentos, json, 30);

        if (! tiempos)
            return 1;

        const auto& programa = (*tiempos)[0];
        const auto& bsdtar = (*tiempos)[1];
        const auto& unzip = (*tiempos)[2];
        const auto ratio = mediana (programa) / mediana (bsdtar);

        std::printf ("installing a %d MB archive of %d files from 127.0.0.1, 9 runs each (min / median / max, s)\n",
                     numeroArchivos * bytesPorArchivo / 1000000, numeroArchivos + 3);
        imprimir ("  gestor::instalarPlugins, sum checked", programa);
        imprimir ("  curl -o + sha256sum -c + bsdtar -xf + cp -r", bsdtar);
        imprimir ("  curl -o + sha256sum -c + unzip + cp -r", unzip);
        std::printf ("  ratio of medians to the bsdtar pipeline: %.2f (target at most 1.5); to the unzip pipeline: %.2f\n", ratio,
                     mediana (programa) / mediana (unzip));

        medidas.getChildFile ("casa/.vst3").createDirectory();
        const auto instalando = memoriaDe ({ "env", "HOME=" + d + "/casa", "TMPDIR=" + d + "/casa", yo, "--instalar", base, suma });
        const auto enReposo = memoriaDe ({ yo, "--reposo" });
        const auto memoria = instalando - enReposo;
        std::printf ("  peak resident memory: %.1f MiB installing, %.1f MiB idle, %.1f MiB more (target under 80)\n",
                     instalando, enReposo, memoria);

        estado = ratio <= 1.5 && memoria < 80.0 ? 0 : 1;
    }

    hogar.deleteRecursively();
    return estado;
}
