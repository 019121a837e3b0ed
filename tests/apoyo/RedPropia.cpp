/*
 * Runs the current test again in a child of the same executable, with an environment variable that
 * tells the child it is already inside the separate network. The parent first probes whether
 * namespaces can be made, then turns the child's exit code and output into its own skip, pass or
 * failure.
 */
#include "RedPropia.h"
#include "Proceso.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{
    constexpr auto marca = "QUORVEL_RED_PROPIA";

    // Whether this machine lets a test have network and mount namespaces of its own; asked once.
    bool posible()
    {
        static const bool si = []
        {
            if (::geteuid() != 0)
                return false;

            // Being root is not enough where the system forbids new namespaces, so a harmless
            // command is really run in them.
            Proceso prueba ({ "unshare", "--net", "--mount", "true" });
            return prueba.esperarFin (60000) && prueba.codigo() == 0;
        }();

        return si;
    }
}

bool enRedPropia()
{
    const auto* valor = std::getenv (marca);
    return valor != nullptr && std::strcmp (valor, "1") == 0;
}

void repetirEnRedPropia()
{
    if (! posible())
        GTEST_SKIP() << "this test needs a network of its own (the loopback alone with its own name server, as "
                        "scripts/sin-red.sh makes it), which takes root and a working unshare: not to be had here";

    const auto* prueba = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto nombre = juce::String (prueba->test_suite_name()) + "." + prueba->name();
    Proceso hijo ({ "env", juce::String (marca) + "=1", "bash", QUORVEL_SIN_RED,
                    juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(), "--gtest_filter=" + nombre });

    // However long the test takes: the bound only keeps a hung child from outliving the run.
    ASSERT_TRUE (hijo.esperarFin (600000)) << "still running in its own network:\n" << hijo.salida();
    const auto salida = hijo.salida();

    // A skipped test also exits with code 0, so only the output tells it from a pass. This comes
    // first because the last check below would fail on a skip.
    if (hijo.codigo() == 0 && salida.contains ("[  SKIPPED ] 1 test"))
        GTEST_SKIP() << "skipped in its own network:\n" << salida;

    EXPECT_EQ (hijo.problema(), "") << "in its own network";
    EXPECT_TRUE (salida.contains ("[  PASSED  ] 1 test.")) << "in its own network:\n" << salida;
}
