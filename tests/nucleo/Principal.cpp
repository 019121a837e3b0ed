#include <Descarga.h>
#include <Hogar.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <csignal>
#include <cstring>

namespace
{
    // "--descargar-con-limite ADDRESS FILE BYTES": one download in a process whose files may not grow
    // past BYTES, the way a full disk stops a write; prints the result.
    int descargarConLimite (char** argv)
    {
        const auto limite = (rlim_t) juce::String (argv[4]).getLargeIntValue();
        std::signal (SIGXFSZ, SIG_IGN);
        rlimit l { limite, limite };
        ::setrlimit (RLIMIT_FSIZE, &l);

        const auto r = gestor::descargar (juce::URL (juce::String (argv[2])), juce::File (juce::String (argv[3])));
        std::fputs ((r.wasOk() ? juce::String ("ok") : r.getErrorMessage()).toRawUTF8(), stdout);
        return 0;
    }
}

int main (int argc, char** argv)
{
    if (argc == 5 && std::strcmp (argv[1], "--descargar-con-limite") == 0)
        return descargarConLimite (argv);

    const auto hogar = prepararHogarTemporal();
    ::testing::InitGoogleTest (&argc, argv);
    const auto resultado = RUN_ALL_TESTS();
    hogar.deleteRecursively();
    return resultado;
}
