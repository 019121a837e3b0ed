#include <Entorno.h>
#include <Hogar.h>
#include <Plazos.h>
#include <sistema/Lanzamiento.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace
{
    const juce::File sh ("/bin/sh");

    // What this process has set for itself, which a program it starts must not inherit: a blocked
    // and an ignored signal, and a file left open across exec.
    struct EstadoPropio
    {
        EstadoPropio()
        {
            sigset_t usr1;
            sigemptyset (&usr1);
            sigaddset (&usr1, SIGUSR1);
            pthread_sigmask (SIG_BLOCK, &usr1, &mascaraAntes);
            ignoradaAntes = std::signal (SIGTERM, SIG_IGN);
            ::dup2 (nulo, abierto);
        }

        ~EstadoPropio()
        {
            ::close (abierto);
            ::close (nulo);
            std::signal (SIGTERM, ignoradaAntes);
            pthread_sigmask (SIG_SETMASK, &mascaraAntes, nullptr);
        }

        static constexpr int abierto = 47;
        const int nulo = ::open ("/dev/null", O_RDONLY);
        sigset_t mascaraAntes;
        void (*ignoradaAntes) (int);
    };

    // Shell lines that print the shell's own blocked and ignored signals ("SigBlk:" and "SigIgn:"
    // of /proc/PID/status) with builtins only. They must run before the shell forks anything: dash
    // blocks every signal around each fork, and a child may read the status inside that window.
    const juce::String senalesDelShell = "while read -r l; do case $l in Sig[BI]*) echo \"$l\";; esac; done < /proc/$$/status";

    // Whether a signal set of /proc/PID/status ("SigBlk:\t" and its bits in hex) holds the signal.
    bool tieneSenal (const juce::String& linea, int senal)
    {
        return ((juce::uint64) linea.fromFirstOccurrenceOf ("\t", false, false).getHexValue64() >> (senal - 1)) & 1;
    }
}

TEST (Lanzamiento, UnProgramaEjecutadoEmpiezaLimpioYSeLeeTodoLoQueEscribe)
{
    EstadoPropio propio;
    VariableEntorno cargador ("LD_PRUEBA_LANZAMIENTO", "1");
    VariableEntorno otra ("OTRA_PRUEBA_LANZAMIENTO", "1");

    gestor::Salida salida;
    const auto r = gestor::ejecutar (sh, { "-c", senalesDelShell + "; ls /proc/self/fd | tr '\\n' ' '; echo;"
                                              "env | grep PRUEBA_LANZAMIENTO; read x; echo \"[$x]\"; echo error >&2; exit 3" },
                                     10000, salida);

    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (salida.codigo, 3);
    juce::StringArray lineas;
    lineas.addLines (salida.texto);
    ASSERT_EQ (lineas.size(), 7) << salida.texto;
    EXPECT_FALSE (tieneSenal (lineas[0], SIGUSR1)) << lineas[0];
    EXPECT_FALSE (tieneSenal (lineas[1], SIGTERM)) << lineas[1];
    EXPECT_EQ (lineas.joinIntoString ("\n", 2), "0 1 2 3 \nOTRA_PRUEBA_LANZAMIENTO=1\n[]\nerror\n");
}

TEST (Lanzamiento, UnProgramaQueNoAcabaSeMataAlPlazo)
{
    gestor::Salida salida;
    const auto inicio = juce::Time::getMillisecondCounter();

    EXPECT_EQ (gestor::ejecutar (sh, { "-c", "echo empieza; exec sleep 60" }, 300, salida).getErrorMessage(), "sh no responde");
    EXPECT_LT (juce::Time::getMillisecondCounter() - inicio, msEnSeguida);
    EXPECT_EQ (gestor::ejecutar (juce::File ("/no/existe"), {}, 300, salida).getErrorMessage(), "No se puede iniciar /no/existe");
}

TEST (Lanzamiento, UnProgramaSueltoVaEnSuSesionSinLosArchivosNiLasSenalesDeEste)
{
    EstadoPropio propio;
    CarpetaTemporal carpeta;
    const auto programa = carpeta.carpeta.getChildFile ("programa");
    const auto informe = carpeta.carpeta.getChildFile ("informe");

    // It tells its signals, its session, its process number, where its output goes and what it has
    // open, then puts the report in place whole.
    ASSERT_TRUE (programa.replaceWithText ("#!/bin/sh\n"
                                           "{ " + senalesDelShell + "; } > \"$0.tmp\"\n"
                                           "salida=$(readlink /proc/$$/fd/1)\n"
                                           "{ cut -d' ' -f6 /proc/$$/stat; echo $$; echo \"$salida\";"
                                           "  ls /proc/$$/fd | tr '\\n' ' '; echo; } >> \"$0.tmp\"\n"
                                           "mv \"$0.tmp\" '" + informe.getFullPathName() + "'\n",
                                           false, false, "\n"));
    ASSERT_TRUE (programa.setExecutePermission (true));

    ASSERT_TRUE (gestor::lanzarSuelto (programa).wasOk());

    esperarSinMensajes ([&] { return informe.existsAsFile(); });

    juce::StringArray lineas;
    lineas.addLines (informe.loadFileAsString());
    lineas.removeEmptyStrings();
    ASSERT_EQ (lineas.size(), 6) << informe.loadFileAsString();
    EXPECT_FALSE (tieneSenal (lineas[0], SIGUSR1)) << lineas[0];
    EXPECT_FALSE (tieneSenal (lineas[1], SIGTERM)) << lineas[1];
    EXPECT_EQ (lineas[2], lineas[3]) << "its own session";
    EXPECT_EQ (lineas[4], "/dev/null");
    EXPECT_FALSE (lineas[5].contains (juce::String (EstadoPropio::abierto))) << lineas[5];

    EXPECT_EQ (gestor::lanzarSuelto (carpeta.carpeta.getChildFile ("falta")).getErrorMessage(),
               "No se puede iniciar " + carpeta.carpeta.getChildFile ("falta").getFullPathName());
}

// A folder is opened by the desktop's launcher, found in PATH as a shell would find it (xdg-open
// before gio), its path one argument whatever it holds, never read by a shell; without either the
// user is told what to open.
TEST (Lanzamiento, UnaCarpetaSeAbreConElLanzadorDelEscritorioComoUnSoloArgumento)
{
    CarpetaTemporal sitio;
    const auto abrir = sitio.carpeta.getChildFile ("con $HOME; `id` y \"comillas\" 'y' \\ % á");
    ASSERT_TRUE (abrir.createDirectory().wasOk());

    struct Caso { const char* nombre; juce::StringArray lanzadores; const char* argumentos; };
    const std::vector<Caso> casos {
        { "xdg-open", { "xdg-open", "gio" }, "xdg-open|" },
        { "solo gio", { "gio" }, "gio|open|" },
        { "ninguno", {}, "" },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        const auto ruta = sitio.carpeta.getChildFile (caso.nombre);
        const auto informe = ruta.getChildFile ("informe");
        ASSERT_TRUE (ruta.createDirectory().wasOk());

        // Each stand-in writes its name and its arguments, one per line.
        for (const auto& l : caso.lanzadores)
        {
            const auto f = ruta.getChildFile (l);
            ASSERT_TRUE (f.replaceWithText ("#!/bin/sh\n{ echo " + l + "; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \""
                                            + informe.getFullPathName() + ".tmp\"\n/bin/mv \"" + informe.getFullPathName() + ".tmp\" \""
                                            + informe.getFullPathName() + "\"\n", false, false, "\n"));
            ASSERT_TRUE (f.setExecutePermission (true));
        }

        // A folder that is not absolute is no folder of PATH, and one that holds a folder of the
        // launcher's name is passed over.
        ASSERT_TRUE (ruta.getChildFile ("vacia/xdg-open").createDirectory().wasOk());
        VariableEntorno path ("PATH", ("relativa:" + ruta.getChildFile ("vacia").getFullPathName() + ":" + ruta.getFullPathName()).toRawUTF8());
        const auto r = gestor::abrirConElEscritorio (abrir);

        if (caso.lanzadores.isEmpty())
        {
            EXPECT_EQ (r.getErrorMessage(), juce::String::fromUTF8 ("Este sistema no tiene con qué abrir carpetas (xdg-open): abre ")
                                                + abrir.getFullPathName());
            continue;
        }

        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
        ASSERT_TRUE (esperarSinMensajes ([&] { return informe.existsAsFile(); }));
        juce::StringArray lineas;
        lineas.addLines (informe.loadFileAsString());
        lineas.removeEmptyStrings();
        EXPECT_EQ (lineas.joinIntoString ("|"), caso.argumentos + abrir.getFullPathName());
    }
}
