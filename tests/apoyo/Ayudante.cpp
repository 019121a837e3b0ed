// prueba_ayudante: pieces of the core and of the program's start that the tests run in a process of
// their own, as another manager of the same account, one killed at any moment or one on a full disk
// would run them. Its home and temporary folders are the starting test's, from the environment.

#include <Autoinstalacion.h>
#include <autoactualizacion/Autoactualizacion.h>
#include <disco/Colocacion.h>
#include <disco/Disco.h>
#include <disco/Lugares.h>
#include <instalacion/Instalacion.h>
#include <instalacion/Retirada.h>
#include <red/Descarga.h>
#include <zip/Extraccion.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
    // "--con-limite BYTES OPERATION ARGUMENTS": one operation in a process whose files may not grow
    // past BYTES, the way a full disk stops a write; prints the result.
    int conLimite (int argc, char** argv)
    {
        const auto limite = (rlim_t) juce::String (argv[2]).getLargeIntValue();
        std::signal (SIGXFSZ, SIG_IGN);
        rlimit l { limite, limite };
        ::setrlimit (RLIMIT_FSIZE, &l);

        const juce::String operacion (argv[3]);
        const auto argumento = [&] (int i) { return juce::String (i + 4 < argc ? argv[i + 4] : ""); };
        auto r = gestor::Resultado::fallo ("unknown operation " + operacion);
        gestor::Corte corte;

        if (operacion == "descargar")
            r = gestor::descargar ({ juce::URL (argumento (0)), juce::File (argumento (1)) }, corte);
        else if (operacion == "extraer")
            r = gestor::extraerZip (juce::File (argumento (0)), juce::File (argumento (1)), corte);
        else if (operacion == "colocar")
            r = gestor::colocarBundle (juce::File (argumento (0)), juce::File (argumento (1)), gestor::Traslado::copiar, corte);
        else if (operacion == "reemplazar")
            r = gestor::reemplazarConCopia (juce::File (argumento (0)), juce::File (argumento (1)), 0755);
        else if (operacion == "reemplazar-juntos")
            r = gestor::reemplazarJuntos (juce::File (argumento (0)), { { argumento (1), juce::MemoryBlock (argumento (2).toRawUTF8(), (size_t) argumento (2).getNumBytesAsUTF8()) },
                                                                        { argumento (3), juce::MemoryBlock (argumento (4).toRawUTF8(), (size_t) argumento (4).getNumBytesAsUTF8()) } },
                                          0644);

        if (operacion == "autoinstalar")
            r = gestor::Resultado::fallo (colocarEnCarpetaDeUsuario (juce::File (argumento (0)), juce::File (argumento (1)), juce::File (argumento (2)))
                                        ? "true" : "false");

        std::fputs ((r.wasOk() ? juce::String ("ok") : r.getErrorMessage()).toRawUTF8(), stdout);
        return 0;
    }

    // A self-update of the executable from the maker's folder BASE, to a stand-in signed with KEY.
    gestor::Autoactualizacion autoactualizacion (char** argv)
    {
        gestor::Autoactualizacion como;
        como.base = argv[2];
        como.conjunto = gestor::conjuntoDeLaCompilacion (1, { juce::String (argv[3]) }, {});
        como.version = QUORVEL_VERSION_MARCADOR;
        como.ejecutable = juce::File (juce::String (argv[4]));
        como.carpetaTrabajo = gestor::carpetaTrabajoAutoactualizacion();
        return como;
    }

    // "--actualizar-sin-fin BASE KEY EXECUTABLE ARCHIVE1 SIGNATURE1 ARCHIVE2 SIGNATURE2": updates the
    // executable from the two signed archives of stand-ins in turn until killed.
    int actualizarSinFin (char** argv)
    {
        auto como = autoactualizacion (argv);
        gestor::Corte corte;

        for (int i = 0;; ++i)
        {
            como.archivo = argv[5 + 2 * (i % 2)];
            como.firma = argv[6 + 2 * (i % 2)];
            gestor::actualizarGestor (como, corte);
        }
    }

    // "--actualizar BASE KEY EXECUTABLE ARCHIVE SIGNATURE": updates the executable once; prints the
    // result.
    int actualizar (char** argv)
    {
        auto como = autoactualizacion (argv);
        como.archivo = argv[5];
        como.firma = argv[6];
        gestor::Corte corte;
        const auto r = gestor::actualizarGestor (como, corte);
        std::fputs ((r.wasOk() ? juce::String ("ok") : r.getErrorMessage()).toRawUTF8(), stdout);
        return 0;
    }

    // "--instalar BASE ID:BUNDLE...": installs the plugins of those ids and bundles from BASE, as
    // another manager of the same account would; prints "descargando" when a download starts,
    // "esperando" when it waits for another manager, and the result.
    int instalar (int argc, char** argv)
    {
        const auto decir = [] (const char* texto)
        {
            std::fputs (texto, stdout);
            std::fflush (stdout);
        };

        gestor::Instalacion como;
        como.origen = gestor::Origen (juce::String (argv[2]) + "catalogo.json");
        como.carpetaTrabajo = gestor::carpetaTrabajoInstalacion();
        como.progreso = [&] (const juce::String&) { decir ("descargando\n"); };
        como.esperando = [&] { decir ("esperando\n"); };

        juce::Array<gestor::Plugin> lista;

        for (int i = 3; i < argc; ++i)
        {
            gestor::Plugin p;
            p.id = juce::String (argv[i]).upToFirstOccurrenceOf (":", false, false);
            p.bundle = juce::String (argv[i]).fromFirstOccurrenceOf (":", false, false);
            p.nombre = p.id;
            p.archivo = p.id + "-linux.zip";
            lista.add (p);
        }

        gestor::Catalogo catalogo;
        gestor::Corte corte;
        const auto r = gestor::instalarPlugins (lista, como, catalogo, corte);
        decir ((r.wasOk() ? juce::String ("ok") : r.getErrorMessage()).toRawUTF8());
        return 0;
    }

    // "--colocar-sin-fin A B FOLDER": puts the bundles A and B into FOLDER in turn until killed.
    int colocarSinFin (char** argv)
    {
        const juce::File bundles[] { juce::File (juce::String (argv[2])), juce::File (juce::String (argv[3])) };
        std::fputs ("empezado\n", stdout);
        std::fflush (stdout);
        const gestor::Corte corte;

        for (int i = 0;; ++i)
            gestor::colocarBundle (bundles[i % 2], juce::File (juce::String (argv[4])), gestor::Traslado::copiar, corte);
    }

    // "--desinstalar ID BUNDLE" and "--volver ID BUNDLE": uninstalls the plugin, or puts back the
    // version an update kept, as the window's job does; prints "empezado" first and the result.
    int retirar (char** argv)
    {
        gestor::Plugin p;
        p.id = argv[2];
        p.nombre = p.id;
        p.bundle = argv[3];
        gestor::Catalogo catalogo;
        gestor::Corte corte;
        std::fputs ("empezado\n", stdout);
        std::fflush (stdout);

        const auto r = std::strcmp (argv[1], "--desinstalar") == 0 ? gestor::desinstalarPlugin (p, {}, catalogo, corte)
                                                                   : gestor::volverAAnterior (p, {}, catalogo, corte);
        std::fputs ((r.wasOk() ? juce::String ("ok") : r.getErrorMessage()).toRawUTF8(), stdout);
        return 0;
    }

    // "--mapear FILE": maps the file as a DAW maps a plugin's library, says "listo" and waits to be
    // killed.
    int mapear (char** argv)
    {
        const auto fd = ::open (argv[2], O_RDONLY | O_CLOEXEC);
        const auto* mapa = fd < 0 ? MAP_FAILED : ::mmap (nullptr, 4096, PROT_READ, MAP_PRIVATE, fd, 0);

        if (mapa == MAP_FAILED)
            return 1;

        ::close (fd);
        std::fputs ("listo\n", stdout);
        std::fflush (stdout);

        for (;;)
            ::pause();
    }
}

int main (int argc, char** argv)
{
    if (argc == 3 && std::strcmp (argv[1], "--mapear") == 0)
        return mapear (argv);

    if (argc == 4 && (std::strcmp (argv[1], "--desinstalar") == 0 || std::strcmp (argv[1], "--volver") == 0))
        return retirar (argv);

    if (argc >= 4 && std::strcmp (argv[1], "--con-limite") == 0)
        return conLimite (argc, argv);

    if (argc >= 4 && std::strcmp (argv[1], "--instalar") == 0)
        return instalar (argc, argv);

    if (argc == 5 && std::strcmp (argv[1], "--colocar-sin-fin") == 0)
        return colocarSinFin (argv);

    if (argc == 9 && std::strcmp (argv[1], "--actualizar-sin-fin") == 0)
        return actualizarSinFin (argv);

    if (argc == 7 && std::strcmp (argv[1], "--actualizar") == 0)
        return actualizar (argv);

    std::fputs ("prueba_ayudante: --con-limite, --instalar, --colocar-sin-fin, --actualizar-sin-fin, --actualizar, --desinstalar, --volver or --mapear\n", stderr);
    return 2;
}
