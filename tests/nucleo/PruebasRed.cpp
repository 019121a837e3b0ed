#include <Descarga.h>
#include <Hogar.h>
#include <ServidorPrueba.h>
#include <gtest/gtest.h>
#include <future>

TEST (Redireccion, SeSigueSinDejarNuncaHttps)
{
    struct Caso { const char* desde; const char* location; const char* destino; };
    const std::vector<Caso> casos {
        { "https://a.example/descargas/x.zip", "https://b.example/y.zip", "https://b.example/y.zip" },
        { "https://a.example/descargas/x.zip", "/otra/y.zip", "https://a.example/otra/y.zip" },
        { "https://a.example:8443/descargas/x.zip", "/y.zip", "https://a.example:8443/y.zip" },
        { "https://a.example/descargas/x.zip", "y.zip", "https://a.example/descargas/y.zip" },
        { "https://a.example/descargas/x.zip", "//b.example/y.zip", "https://b.example/y.zip" },
        { "https://a.example/descargas/x.zip", "http://a.example/descargas/x.zip", "" },
        { "https://a.example/descargas/x.zip", "//b.example:80/y.zip", "https://b.example:80/y.zip" },
        { "https://a.example/descargas/x.zip", "ftp://a.example/x.zip", "" },
        { "https://a.example/descargas/x.zip", "file:///etc/passwd", "" },
        { "http://127.0.0.1:8080/a/x.zip", "/b/y.zip", "http://127.0.0.1:8080/b/y.zip" },
        { "http://127.0.0.1:8080/a/x.zip", "http://127.0.0.1:9090/y.zip", "http://127.0.0.1:9090/y.zip" },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (juce::String (caso.desde) + " -> " + caso.location);
        EXPECT_EQ (gestor::destinoDeRedireccion (juce::URL (caso.desde), caso.location).toString (false), caso.destino);
    }
}

class Red : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (sitio.carpeta.getChildFile ("a/b.txt").create().wasOk());
        ASSERT_TRUE (sitio.carpeta.getChildFile ("a/b.txt").replaceWithText ("contenido"));
        ASSERT_TRUE (sitio.carpeta.getChildFile ("grande.bin").replaceWithText (juce::String::repeatedString ("x", 100000)));
        servidor.redirigirA (otro.direccion (""));
        otro.redirigirA (servidor.direccion (""));
    }

    CarpetaTemporal sitio, salida;
    ServidorPrueba servidor { sitio.carpeta };
    ServidorPrueba otro { sitio.carpeta };
    gestor::Corte corte;
};

TEST_F (Red, SigueLasRedireccionesDelServidorHastaCinco)
{
    // Each hop either stays on its server or goes to the other one.
    const auto destino = salida.carpeta.getChildFile ("b.txt");
    juce::String ruta ("a/b.txt");

    for (int saltos = 1; saltos <= 6; ++saltos)
    {
        ruta = (saltos % 2 == 0 ? "_/lejos/" : "_/redirige/") + ruta;
        const auto direccion = servidor.direccion (ruta);
        SCOPED_TRACE (direccion);
        const auto r = gestor::descargar (juce::URL (direccion), destino, {}, &corte);

        if (saltos <= 5)
            EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
        else
            EXPECT_EQ (r.getErrorMessage(), "HTTP 302: " + direccion);
    }

    EXPECT_EQ (destino.loadFileAsString(), "contenido");
}

TEST_F (Red, UnCorteTerminaCadaEsperaAlMomento)
{
    struct Caso { const char* ruta; const char* mensaje; };
    const std::vector<Caso> casos {
        { "_/mudo", "cancelado" },          // connected, no answer
        { "_/detenido", "cancelado" },      // headers, then no body
        { "_/lento/2000/grande.bin", "cancelado" },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.ruta);
        corte.reanudar();
        auto cortador = std::async (std::launch::async, [&]
        {
            while (servidor.peticiones (caso.ruta) == 0)
                juce::Thread::sleep (5);

            juce::Thread::sleep (200);
            corte.cortar();
        });

        const auto inicio = juce::Time::getMillisecondCounter();
        const auto r = gestor::descargar (juce::URL (servidor.direccion (caso.ruta)), salida.carpeta.getChildFile ("x"), {}, &corte);
        EXPECT_EQ (r.getErrorMessage(), caso.mensaje);
        EXPECT_LT (juce::Time::getMillisecondCounter() - inicio, 1500u);
    }
}

TEST_F (Red, TrasUnCorteNoSeAbreNada)
{
    corte.cortar();
    EXPECT_EQ (gestor::descargar (juce::URL (servidor.direccion ("a/b.txt")), salida.carpeta.getChildFile ("x"), {}, &corte).getErrorMessage(),
               "cancelado");
    EXPECT_EQ (servidor.totalPeticiones(), 0);
}

TEST_F (Red, UnCuerpoSinFinSeCortaEnSuLimite)
{
    const auto destino = salida.carpeta.getChildFile ("x");
    const auto r = gestor::descargar (juce::URL (servidor.direccion ("_/infinito")), destino, {}, &corte, 1000000);

    EXPECT_EQ (r.getErrorMessage(), "Descarga demasiado grande: " + servidor.direccion ("_/infinito"));
    EXPECT_LE (destino.getSize(), 1000000);
}
