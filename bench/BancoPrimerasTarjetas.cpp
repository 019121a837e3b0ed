// How soon the cards and their pictures show when the catalog comes from a distant server: a server
// on 127.0.0.1 (bench/servidor_lento.py) that takes 100 ms for each new connection and 50 ms before
// each answer, keeps connections alive, and serves a signed catalog of 30 plugins, each with a small
// PNG picture of its own. In each round, from the start of the process:
// - until the first card is on the screen on a first start, in an empty home folder;
// - the same on the second start from the same address, which shows the kept catalog;
// - until all 30 pictures sit in the picture cache on the first start, against
//   `curl --parallel --parallel-max 6` fetching the catalog and the 30 pictures from the same server.
// A card counts as shown when the window's pixels, read through X while the program runs, show the
// card's panel colour in card 0's margin beside its button, where the empty list shows the window's
// background.
//
// Measured on this machine (2 cores, idle), min / median / max of 5 runs:
//   window on the screen 0.353 / 0.354 / 0.380 s;
//   first cards, first start 0.396 / 0.404 / 0.430 s (goal 1.0 s);
//   first cards, kept catalog 0.391 / 0.393 / 0.404 s (goal 0.5 s);
//   all 30 pictures 0.862 / 0.867 / 0.872 s against curl's 0.707 / 0.713 / 0.729 s, ratio of the
//   medians 1.22 (goal 1.5).

#include "Resumen.h"
#include "Ventanas.h"
#include <Catalogos.h>
#include <Firmas.h>
#include <Hogar.h>
#include <Paleta.h>
#include <Rejilla.h>
#include <imagenes/Imagenes.h>
#include <csignal>
#include <unistd.h>

namespace
{
    constexpr int vueltas = 5;
    constexpr int plugins = 30;
    constexpr double objetivoPrimera = 1.0, objetivoGuardado = 0.5, objetivoImagenes = 1.5;

    // A picture of its own for plugin i: 320 x 180, one colour.
    void escribirImagen (const juce::File& archivo, int i)
    {
        juce::Image imagen (juce::Image::RGB, 320, 180, false);
        imagen.clear (imagen.getBounds(), juce::Colour::fromHSV ((float) i / plugins, 0.7f, 0.8f, 1.0f));
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (imagen, png);
        archivo.replaceWithData (png.getData(), png.getDataSize());
    }

    struct Arranque
    {
        double ventana = -1.0, tarjetas = -1.0, imagenes = -1.0;
    };

    // One start of the program: the seconds until its window shows, until the first card shows and, when asked, until every
    // picture is in the cache; -1 for what did not happen within the time.
    Arranque arrancar (const juce::String& catalogo, const juce::StringArray& imagenes, bool esperarImagenes)
    {
        Arranque a;
        const auto inicio = juce::Time::getMillisecondCounterHiRes();
        Proceso quorvel ({ QUORVEL_EJECUTABLE, "--catalogo", catalogo });
        const auto ventana = escritorio::buscarVentana ("Quorvel", quorvel.id());

        if (ventana != 0)
        {
            a.ventana = segundosDesde (inicio);
            const auto tarjeta = rejilla::tarjeta (0);
            const juce::Point<int> punto (tarjeta.getX() + medida::margenTarjeta / 2, rejilla::boton (0).getCentreY());
            const auto mostrada = [&]
            {
                const auto foto = escritorio::captura (ventana);
                return foto.isValid() && colorCercano (foto.getPixelAt (punto.x, punto.y), col::panel);
            };

            if (esperarVentana (ventana, mostrada, 20000))
                a.tarjetas = segundosDesde (inicio);

            const auto todas = [&]
            {
                for (const auto& d : imagenes)
                    if (! gestor::imagenGuardada (d).existsAsFile())
                        return false;

                return true;
            };

            if (esperarImagenes && esperarVentana (ventana, todas, 20000))
                a.imagenes = segundosDesde (inicio);

            cerrarVentana (quorvel, ventana);
        }

        return a;
    }

    // curl fetching the catalog and the pictures, six at a time over kept-alive connections: its
    // seconds, or -1 when it failed.
    double conCurl (const juce::StringArray& direcciones, const juce::File& destino)
    {
        destino.deleteRecursively();
        destino.createDirectory();
        juce::StringArray orden { "curl", "-s", "-f", "--parallel", "--parallel-max", "6" };

        for (int i = 0; i < direcciones.size(); ++i)
            orden.addArray ({ "-o", destino.getChildFile (juce::String (i)).getFullPathName(), direcciones[i] });

        const auto inicio = juce::Time::getMillisecondCounterHiRes();
        Proceso curl (orden);
        curl.esperarFin (60000);
        const auto segundos = segundosDesde (inicio);
        return curl.codigo() == 0 && destino.getNumberOfChildFiles (juce::File::findFiles) == direcciones.size() ? segundos : -1.0;
    }

    bool fallo (const std::vector<double>& v)
    {
        return v.empty() || std::any_of (v.begin(), v.end(), [] (double s) { return s < 0; });
    }

    // Prints a figure against its goal; false when it misses it.
    bool juzgar (const char* que, double valor, const char* unidad, double objetivo, bool fallido)
    {
        const auto cumple = ! fallido && valor <= objetivo;
        std::printf ("  %-44s %6.3f %s (goal within %.1f %s): %s\n", que, valor, unidad, objetivo, unidad,
                     fallido ? "FAILED" : cumple ? "met" : "missed");
        return cumple;
    }
}

int main()
{
    std::setvbuf (stdout, nullptr, _IOLBF, 0);
    const auto hogar = prepararHogarTemporal();
    int estado = 0;

    if (! escritorio::prepararEscritorio())
        return 1;

    {
        const juce::ScopedJuceInitialiser_GUI juce;
        CarpetaTemporal sitio;
        const auto puerto = sitio.carpeta.getChildFile ("puerto");
        Proceso servidor ({ "python3", QUORVEL_SERVIDOR_LENTO, sitio.carpeta.getFullPathName(), puerto.getFullPathName() });

        for (int i = 0; i < 200 && ! puerto.existsAsFile(); ++i)
            ::usleep (50000);

        const auto base = "http://127.0.0.1:" + puerto.loadFileAsString().trim() + "/cat/";
        const auto cat = sitio.carpeta.getChildFile ("cat");
        cat.getChildFile ("img").createDirectory();
        std::vector<PluginPrueba> lista;
        juce::StringArray imagenes;

        for (int i = 0; i < plugins; ++i)
        {
            escribirImagen (cat.getChildFile ("img/p" + juce::String (i) + ".png"), i);
            imagenes.add (base + "img/p" + juce::String (i) + ".png");
            lista.push_back ({ "P" + juce::String (i), "1.0", "", imagenes[i] });
        }

        const auto archivoCatalogo = escribirCatalogo (cat.getChildFile ("catalogo.json"), lista);
        escribirArchivos (cat, lista);
        cat.getChildFile ("catalogo.json.firma").replaceWithText (firmar (clavesDePrueba(), archivoCatalogo) + "\n");
        const auto catalogo = base + "catalogo.json";
        juce::StringArray todas { catalogo };
        todas.addArray (imagenes);

        std::vector<double> ventanas, primera, guardado, recogida, curl;

        for (int i = 0; i < vueltas; ++i)
        {
            vaciarHogar();
            const auto a = arrancar (catalogo, imagenes, true);
            const auto b = arrancar (catalogo, imagenes, false);
            ventanas.push_back (a.ventana);
            primera.push_back (a.tarjetas);
            recogida.push_back (a.imagenes);
            guardado.push_back (b.tarjetas);
            curl.push_back (conCurl (todas, sitio.carpeta.getChildFile ("curl")));
        }

        std::printf ("30 plugins from 127.0.0.1, 100 ms per new connection and 50 ms per answer, %d runs each "
                     "(min / median / max, s from process start)\n", vueltas);
        imprimir ("  window on the screen, first start", ventanas);
        imprimir ("  first cards, first start", primera);
        imprimir ("  first cards, kept catalog", guardado);
        imprimir ("  all 30 pictures in the cache", recogida);
        imprimir ("  curl --parallel-max 6, 31 addresses", curl);

        const auto ratio = fallo (recogida) || fallo (curl) ? 99.0 : mediana (recogida) / mediana (curl);
        auto bien = juzgar ("first cards, first start (median)", mediana (primera), "s", objetivoPrimera, fallo (primera));
        bien = juzgar ("first cards, kept catalog (median)", mediana (guardado), "s", objetivoGuardado, fallo (guardado)) && bien;
        bien = juzgar ("all pictures against curl (ratio of medians)", ratio, "x", objetivoImagenes, fallo (recogida) || fallo (curl)) && bien;
        estado = bien ? 0 : 1;
        servidor.enviarSenal (SIGTERM);
        servidor.esperarFin (5000);
    }

    hogar.deleteRecursively();
    return estado;
}
