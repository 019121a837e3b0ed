#include "DiscoPequeno.h"
#include "Escritorio.h"
#include "Hogar.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
    constexpr int segundosParaLaPantalla = 10;

    // Whether the display takes a client within the given time. A display that accepts the
    // connection and never answers would otherwise hold the first window test, and every one after
    // it, until the whole run's time limit.
    bool pantallaResponde (int segundos)
    {
        struct Espera
        {
            std::mutex cerrojo;
            std::condition_variable aviso;
            bool terminada = false;
            bool abierta = false;
        };

        auto espera = std::make_shared<Espera>();

        std::thread ([espera]
        {
            auto* d = XOpenDisplay (nullptr);
            const bool abierta = d != nullptr;

            if (abierta)
                XCloseDisplay (d);

            {
                const std::lock_guard<std::mutex> cierre (espera->cerrojo);
                espera->terminada = true;
                espera->abierta = abierta;
            }

            espera->aviso.notify_one();
        }).detach();

        std::unique_lock<std::mutex> cierre (espera->cerrojo);
        return espera->aviso.wait_for (cierre, std::chrono::seconds (segundos), [&] { return espera->terminada; })
               && espera->abierta;
    }
}

// The main of the test programs that show windows: they use the display that the test run started
// (its number is in a file of the build), inside a home folder of their own.
int main (int argc, char** argv)
{
    DiscoPequeno::prepararMontajes();
    ::testing::InitGoogleTest (&argc, argv);

    if (GTEST_FLAG_GET (list_tests))
        return RUN_ALL_TESTS();

    const juce::File archivoPantalla (QUORVEL_ARCHIVO_PANTALLA);

    if (! archivoPantalla.existsAsFile())
    {
        std::fprintf (stderr, "no test display: run the tests through ctest, which starts it\n");
        return 1;
    }

    const auto pantalla = ":" + archivoPantalla.loadFileAsString().trim();
    ::setenv ("DISPLAY", pantalla.toRawUTF8(), 1);

    if (! pantallaResponde (segundosParaLaPantalla))
    {
        std::fprintf (stderr, "the test display %s did not take a client within %d seconds\n",
                      pantalla.toRawUTF8(), segundosParaLaPantalla);
        // The thread that waits for the display may never return: nothing may wait for it at exit.
        std::fflush (stderr);
        std::_Exit (1);
    }

    const auto hogar = prepararHogarTemporal();

    if (! escritorio::prepararEscritorio())
    {
        hogar.deleteRecursively();
        return 1;
    }

    int resultado = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        resultado = RUN_ALL_TESTS();
    }

    hogar.deleteRecursively();
    return resultado;
}
