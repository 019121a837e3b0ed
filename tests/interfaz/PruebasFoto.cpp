/*
 * Exercises how a picture goes from encoded bytes to what a card shows: foto::decodificar gives an
 * image within bounds, and foto::paraTarjeta gives it scaled and cut as foto::medidaGuardada says.
 * Given a file instead of bytes, paraTarjeta also keeps its result, or the memory of a failure, on
 * disk, and foto::preparada reports which state holds. The fotos helpers make the sample pictures
 * in memory and damage them on purpose. Tests that work with files empty the home first, because
 * what is kept there outlasts a test. Colours are compared with a tolerance, wider where JPEG or
 * ink conversion loses detail.
 */
#include "Pixeles.h"
#include <Estilo.h>
#include <Fotos.h>
#include <Hogar.h>
#include <Plazos.h>
#include <Tarjeta.h>
#include <fotos/Foto.h>
#include <fotos/FotoGuardada.h>
#include <fotos/FotoJpeg.h>
#include <fotos/FotoPng.h>
#include <imagenes/Imagenes.h>

#include <sys/stat.h>

TEST (Foto, SeGuardaAlTamanoQueCubreLaTarjetaMasAnchaSinAgrandarla)
{
    struct Caso { int ancho, alto; foto::Medida medida; };
    // The expected sizes fit a scale of max (1318 / ancho, 300 / alto), held at 1 at most: 4000 x
    // 500 gives max (0.33, 0.6), so 2400 x 300. The rows fit ancho * 300 / 660 rounded up and
    // limited to alto: 1000 gives 454.5, so 455, while 2400 gives 1091, limited to 300.
    const std::vector<Caso> casos {
        { 1920, 1080, { 1318, 741, 600 } },   // wide: the width binds, rows below what a 330 card shows are cut
        { 1600, 900, { 1318, 741, 600 } },
        { 1000, 1000, { 1000, 1000, 455 } },  // square: never enlarged, full width kept
        { 600, 2400, { 600, 2400, 273 } },    // tall
        { 4000, 500, { 2400, 300, 300 } },    // panorama: the height binds
        { 1318, 300, { 1318, 300, 300 } },
        { 40, 30, { 40, 30, 19 } },           // tiny
        { 1, 1, { 1, 1, 1 } },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (juce::String (caso.ancho) + " x " + juce::String (caso.alto));
        const auto m = foto::medidaGuardada (caso.ancho, caso.alto);
        EXPECT_EQ (m.ancho, caso.medida.ancho);
        EXPECT_EQ (m.alto, caso.medida.alto);
        EXPECT_EQ (m.filas, caso.medida.filas);

        // The measure alone proves nothing about the image made from it, so each size also goes
        // through encoded bytes, once lossless and once lossy.
        for (const auto& datos : { fotos::png (fotos::lisa (caso.ancho, caso.alto, juce::Colours::teal)),
                                   fotos::jpeg (fotos::lisa (caso.ancho, caso.alto, juce::Colours::teal)) })
        {
            const auto imagen = foto::paraTarjeta (datos.getData(), datos.getSize());
            ASSERT_TRUE (imagen.isValid());
            EXPECT_EQ (imagen.getWidth(), caso.medida.ancho);
            // The image holds filas rows, not alto: 1920 x 1080 is scaled for 1318 x 741 but comes
            // out as 1318 x 600.
            EXPECT_EQ (imagen.getHeight(), caso.medida.filas);
            EXPECT_TRUE (parecido (imagen.getPixelAt (imagen.getWidth() / 2, imagen.getHeight() / 2), juce::Colours::teal, 4));
        }
    }
}

TEST (Foto, ReducirPromediaSinPerderElColorNiElBorde)
{
    // Left half red, right half blue: averaged down, the halves keep their colours and meet in
    // at most one blended column.
    auto imagen = fotos::lisa (3000, 1200, juce::Colours::red);
    // The edge at 1500 of 3000 falls on column 659 of 1318. Column 658 averages source columns
    // 1497.7 to 1500, still red, and the checks leave column 659 out as the one that may blend.
    imagen.clear ({ 1500, 0, 1500, 1200 }, juce::Colours::blue);
    const auto datos = fotos::png (imagen);
    const auto reducida = foto::paraTarjeta (datos.getData(), datos.getSize());

    ASSERT_EQ (reducida.getWidth(), 1318);
    EXPECT_TRUE (parecido (reducida.getPixelAt (10, 10), juce::Colours::red, 1));
    EXPECT_TRUE (parecido (reducida.getPixelAt (658, 300), juce::Colours::red, 1));
    EXPECT_TRUE (parecido (reducida.getPixelAt (660, 300), juce::Colours::blue, 1));
    // 1200 rows scale to 527, fewer than the 600 this width may keep, so nothing is cut and this
    // is the real bottom right corner.
    EXPECT_TRUE (parecido (reducida.getPixelAt (1317, reducida.getHeight() - 1), juce::Colours::blue, 1));
}

TEST (Foto, LasRayasFinasSiguenNitidasEnLaTarjetaMasAnchaAEscala2)
{
    vaciarHogar();
    const auto direccion = juce::String ("https://www.quorvel.example/descargas/img/rayas.png");
    // Stored beforehand under the name its address maps to, so the card finds the picture without
    // a download.
    ASSERT_TRUE (fotos::guardar (gestor::imagenGuardada (direccion), fotos::png (fotos::rayas (1000, 1000, 2))));

    Aspecto aspecto;
    // JUCE keeps only a pointer to the default look, so it has to be put back to the built-in one
    // before aspecto goes out of scope.
    juce::LookAndFeel::setDefaultLookAndFeel (&aspecto);
    Tarjeta tarjeta;
    gestor::Plugin p;
    p.nombre = "Rayas";
    p.version = "1.0";
    p.imagen = direccion;
    // At scale 2 this width is 1318 pixels, more than the 1000 the picture has, so it is drawn
    // enlarged, which is where fine stripes could blur.
    tarjeta.setSize (659, 364);
    tarjeta.poner (p, false);
    // The picture is prepared on another thread; a snapshot taken too early would show the card
    // without it.
    ASSERT_TRUE (esperarFotos());
    const auto captura = tarjeta.createComponentSnapshot (tarjeta.getLocalBounds(), true, 2.0f);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    // Along a row of the picture, every 8 pixels hold a dark and a light pixel.
    int nitidas = 0, ventanas = 0;

    // The range stays 100 pixels clear of both sides of the 1318 wide snapshot. The last window
    // starts at 1204, which makes 139; counting them in the loop keeps the final check right if
    // the range changes.
    for (int x = 100; x + 8 < 1218; x += 8, ++ventanas)
    {
        float menor = 1.0f, mayor = 0.0f;

        for (int i = 0; i < 8; ++i)
        {
            // getPixelAt counts snapshot pixels, so row 72 of the card is row 144 here.
            const auto brillo = captura.getPixelAt (x + i, (32 + 40) * 2).getBrightness();
            menor = juce::jmin (menor, brillo);
            mayor = juce::jmax (mayor, brillo);
        }

        // Blurred stripes drift towards grey: 0.9 against 0.1 counts as sharp, 0.7 against 0.3
        // does not.
        nitidas += mayor - menor > 0.6f ? 1 : 0;
    }

    EXPECT_EQ (nitidas, ventanas);
}

TEST (Foto, LasDanadasYLasDemasiadoGrandesDanElMarcadorYLasSanasSeVen)
{
    const auto imagen = fotos::lisa (400, 300, juce::Colours::orange);
    const auto png = fotos::png (imagen);
    const auto jpeg = fotos::jpeg (imagen);
    const auto gif = fotos::gif (imagen);

    struct Caso { const char* nombre; juce::MemoryBlock datos; bool seVe; };
    const std::vector<Caso> casos {
        { "PNG sound", png, true },
        { "PNG cut in half", fotos::cortado (png, png.getSize() / 2), false },
        { "PNG with bytes changed in its data", fotos::cambiado (png, fotos::posicionDe (png, { 'I', 'D', 'A', 'T' }) + 20, { 1, 2, 3, 4 }), false },
        { "PNG with bytes inserted", fotos::insertado (png, 40, { 9, 9, 9 }), false },
        { "PNG declaring 30000 x 30000", fotos::pngBomba (30000, 30000), false },
        { "PNG declaring 7000 x 6000", fotos::pngBomba (7000, 6000), false },
        { "JPEG sound", jpeg, true },
        { "JPEG with a changed precision", fotos::jpegSinPrecision (imagen), false },
        { "JPEG with its header cut", fotos::cortado (jpeg, 100), false },
        { "GIF sound", gif, true },
        { "GIF with a changed code size", fotos::gifConCodigoRoto (imagen), false },
        { "GIF cut in half", fotos::cortado (gif, gif.getSize() / 2), false },
        { "GIF whose frame declares 30000 x 30000", fotos::cambiado (gif, fotos::posicionDe (gif, { 0x2C, 0, 0, 0, 0 }) + 5, { 0x30, 0x75, 0x30, 0x75 }), false },
        { "text", juce::MemoryBlock ("<html>", 6), false },
        { "nothing", {}, false },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        const auto resultado = foto::paraTarjeta (caso.datos.getData(), caso.datos.getSize());
        // A fatal check, since a picture that wrongly came out invalid has no pixels to compare
        // below.
        ASSERT_EQ (resultado.isValid(), caso.seVe);

        if (caso.seVe)
        {
            // Row 100 survives the cut, as a 400 wide picture keeps 182 of its 300 rows.
            EXPECT_TRUE (parecido (resultado.getPixelAt (200, 100), juce::Colours::orange, 6));
        }
    }
}

TEST (Foto, NingunDanoTumbaAlDecodificador)
{
    const auto imagen = fotos::rayas (120, 90, 3);
    // The fixed seed damages the same bytes in every run, so a failure can be repeated. Adding or
    // reordering draws in the loop changes the rounds that follow.
    juce::Random azar (8);

    for (const auto& sana : { fotos::png (imagen), fotos::jpeg (imagen), fotos::gif (imagen) })
    {
        for (int i = 0; i < 300; ++i)
        {
            // nextInt leaves out its upper limit, so the position lies inside the file. It can be
            // 0, which makes a cut leave nothing at all.
            const auto donde = (size_t) azar.nextInt ((int) sana.getSize());
            const auto b = (juce::uint8) azar.nextInt (256);
            const auto danada = i % 3 == 0 ? fotos::cortado (sana, donde)
                              : i % 3 == 1 ? fotos::cambiado (sana, donde, { b, (juce::uint8) (b ^ 0x5a) })
                                           : fotos::insertado (sana, donde, { b });

            const auto resultado = foto::decodificar (danada.getData(), danada.getSize());

            // Some damage still leaves a readable picture, so either outcome is accepted. What
            // must hold is that decoding returns and that its result respects the pixel bound.
            if (resultado.isValid())
            {
                // Widened before multiplying: 65535 x 65535 would overflow an int.
                EXPECT_LE ((juce::int64) resultado.getWidth() * resultado.getHeight(), foto::pixelesMaximos);
            }
        }
    }
}

TEST (Foto, LaFotoDeLaTarjetaSeGuardaUnaVezYSeLeeDeDisco)
{
    vaciarHogar();
    const auto archivo = gestor::imagenGuardada ("https://www.quorvel.example/descargas/img/guardada.png");
    ASSERT_TRUE (fotos::guardar (archivo, fotos::png (fotos::lisa (1600, 900, juce::Colours::teal))));
    const auto guardada = foto::fotoGuardadaDe (archivo);

    const auto primera = foto::paraTarjeta (archivo);
    ASSERT_TRUE (primera.isValid());
    ASSERT_TRUE (guardada.existsAsFile());
    // The inode number tells a file left alone from a new one put in its place under the same
    // name, which equal contents would not reveal.
    const auto nodo = [&] { struct stat datos {}; return ::stat (guardada.getFullPathName().toRawUTF8(), &datos) == 0 ? datos.st_ino : 0; };
    const auto nodoPrimero = nodo();

    // A later start maps it: the same pixels, without the picture being decoded or kept again.
    const auto segunda = foto::paraTarjeta (archivo);
    EXPECT_EQ (nodo(), nodoPrimero);
    ASSERT_EQ (segunda.getBounds(), primera.getBounds());
    EXPECT_TRUE (parecido (segunda.getPixelAt (700, 300), juce::Colours::teal, 2));

    // Drawing into the mapped image reaches memory only, never the kept file.
    const auto antes = guardada.loadFileAsString().hashCode64();
    // Copying a juce::Image shares its pixels, so drawing into copia writes to the very memory
    // that segunda holds.
    auto copia = segunda;
    juce::Graphics (copia).fillAll (juce::Colours::red);
    EXPECT_EQ (guardada.loadFileAsString().hashCode64(), antes);
    EXPECT_TRUE (parecido (foto::paraTarjeta (archivo).getPixelAt (700, 300), juce::Colours::teal, 2));
}

TEST (Foto, UnaFotoGuardadaQueNoCuadraSeVuelveAHacer)
{
    vaciarHogar();
    const auto archivo = gestor::imagenGuardada ("https://www.quorvel.example/descargas/img/cambia.png");
    ASSERT_TRUE (fotos::guardar (archivo, fotos::png (fotos::lisa (800, 400, juce::Colours::teal))));
    ASSERT_TRUE (foto::paraTarjeta (archivo).isValid());
    const auto guardada = foto::fotoGuardadaDe (archivo);
    juce::MemoryBlock sana;
    ASSERT_TRUE (guardada.loadFileAsData (sana));

    struct Caso { const char* nombre; std::function<void()> danar; juce::Colour color; };
    // The order matters: each round has to leave a sound kept photo for the next to damage, and
    // the new picture comes last because the first three cases expect the teal one.
    const std::vector<Caso> casos {
        { "cut short", [&] { guardada.replaceWithData (sana.getData(), sana.getSize() / 2); }, juce::Colours::teal },
        { "a header of another shape", [&] { auto m = sana; m[20] = 7; guardada.replaceWithData (m.getData(), m.getSize()); }, juce::Colours::teal },
        { "empty", [&] { guardada.replaceWithText (""); }, juce::Colours::teal },
        { "a new picture under the same name", [&]
          {
              // The pause and the extra row, 401 for 400, set the new picture apart from the one
              // the kept photo was made from.
              dejarPasarSinMensajes (20);
              fotos::guardar (archivo, fotos::png (fotos::lisa (800, 401, juce::Colours::orange)));
          }, juce::Colours::orange },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        caso.danar();
        const auto imagen = foto::paraTarjeta (archivo);
        ASSERT_TRUE (imagen.isValid());
        EXPECT_TRUE (parecido (imagen.getPixelAt (100, 100), caso.color, 2));
        // paraTarjeta could give the right image and still leave the bad file behind, so the kept
        // photo is asked for directly.
        EXPECT_TRUE (foto::fotoGuardada (archivo).isValid()) << "made anew";
    }
}

TEST (Foto, LaCapturaSaleComoUnPngQueSeLeeIgual)
{
    auto imagen = fotos::rayas (300, 200, 3);
    imagen = imagen.convertedToFormat (juce::Image::ARGB);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (foto::escribirPng (imagen, png));

    // Read with JUCE's own loader, so that a mistake in escribirPng cannot be hidden by a matching
    // one in foto::decodificar.
    const auto leida = juce::ImageFileFormat::loadFrom (png.getData(), png.getDataSize());
    ASSERT_EQ (leida.getBounds(), imagen.getBounds());

    // PNG is lossless, hence the tolerance of 0. The first and last pixels would show shifted rows
    // or a missing end.
    for (const auto& p : { juce::Point<int> (0, 0), juce::Point<int> (4, 10), juce::Point<int> (299, 199) })
        EXPECT_TRUE (parecido (leida.getPixelAt (p.x, p.y), imagen.getPixelAt (p.x, p.y), 0));
}

namespace
{
    // Four quadrants of different colours: every turn and mirror of it looks different.
    const juce::Colour cuadrantes[] { juce::Colour (0xFFD03020), juce::Colour (0xFF20A040), juce::Colour (0xFF2050D0), juce::Colour (0xFFE0C020) };

    // Quadrants go top left, top right, bottom left, bottom right, the order enSusCuadrantes
    // expects. The image starts uncleared, so the four rectangles must cover it: with an odd side
    // the right or bottom part takes the spare pixel, as 5 splits into 2 and 3.
    juce::Image enCuadrantes (int ancho, int alto)
    {
        juce::Image imagen (juce::Image::RGB, ancho, alto, false);
        imagen.clear ({ 0, 0, ancho / 2, alto / 2 }, cuadrantes[0]);
        imagen.clear ({ ancho / 2, 0, ancho - ancho / 2, alto / 2 }, cuadrantes[1]);
        imagen.clear ({ 0, alto / 2, ancho / 2, alto - alto / 2 }, cuadrantes[2]);
        imagen.clear ({ ancho / 2, alto / 2, ancho - ancho / 2, alto - alto / 2 }, cuadrantes[3]);
        return imagen;
    }

    ::testing::AssertionResult enSusCuadrantes (const juce::Image& imagen, int tolerancia)
    {
        const auto w = imagen.getWidth(), h = imagen.getHeight();
        // Centres lie far from the colour edges, where JPEG blends neighbours. For 240 x 160 they
        // are (60, 40), (180, 40), (60, 120) and (180, 120).
        const juce::Point<int> centros[] { { w / 4, h / 4 }, { 3 * w / 4, h / 4 }, { w / 4, 3 * h / 4 }, { 3 * w / 4, 3 * h / 4 } };

        for (int i = 0; i < 4; ++i)
            if (auto r = parecido (imagen.getPixelAt (centros[i].x, centros[i].y), cuadrantes[i], tolerancia); ! r)
                return r << " in quadrant " << i;

        return ::testing::AssertionSuccess();
    }

    // Measures wall time, which other work on the machine stretches, so results are best compared
    // with another measurement of the same run.
    double segundosDe (const std::function<void()>& f)
    {
        const auto inicio = juce::Time::getMillisecondCounterHiRes();
        f();
        return (juce::Time::getMillisecondCounterHiRes() - inicio) / 1000.0;
    }
}

TEST (Foto, LasTintasDeImprentaSeVenEnSusColores)
{
    const auto imagen = enCuadrantes (240, 160);

    for (const auto tintas : { fotos::Tintas::cmyk, fotos::Tintas::cmykAdobe, fotos::Tintas::ycckAdobe })
    {
        SCOPED_TRACE ((int) tintas);
        const auto datos = fotos::jpegTintas (imagen, tintas);
        ASSERT_GT (datos.getSize(), 0u);
        // Confirms that the sample is of the intended kind: only the plain CMYK one lacks the
        // Adobe marker. A position not below the size means the bytes were not found.
        EXPECT_EQ (fotos::posicionDe (datos, { 'A', 'd', 'o', 'b', 'e' }) < datos.getSize(), tintas != fotos::Tintas::cmyk);

        const auto leida = foto::decodificar (datos.getData(), datos.getSize());
        ASSERT_TRUE (leida.isValid());
        EXPECT_EQ (leida.getBounds(), imagen.getBounds());
        EXPECT_TRUE (enSusCuadrantes (leida, 12));
    }
}

TEST (Foto, LaOrientacionExifDejaLaFotoDerecha)
{
    // 320 x 160 upright: turned a quarter, the camera stores it 160 x 320.
    const auto derecha = enCuadrantes (320, 160);

    for (int orientacion = 1; orientacion <= 8; ++orientacion)
    {
        SCOPED_TRACE (orientacion);
        const auto datos = fotos::jpegOrientado (derecha, orientacion);
        ASSERT_GT (datos.getSize(), 0u);
        const auto guardada = juce::ImageFileFormat::loadFrom (datos.getData(), datos.getSize());
        // Orientations 5 to 8 swap width and height. This loader leaves the Exif tag unapplied, so
        // it shows the stored shape and proves that decodificar has something to turn.
        EXPECT_EQ (guardada.getWidth(), orientacion >= 5 ? 160 : 320) << "stored turned";

        const auto leida = foto::decodificar (datos.getData(), datos.getSize());
        ASSERT_EQ (leida.getBounds(), derecha.getBounds());
        EXPECT_TRUE (enSusCuadrantes (leida, 10));

        // The card keeps it upright too, at the size of the upright picture.
        const auto tarjeta = foto::paraTarjeta (datos.getData(), datos.getSize());
        // 320 x 160 is not enlarged, so the centres of the upper quadrants stay at (80, 40) and
        // (240, 40).
        EXPECT_EQ (tarjeta.getWidth(), 320);
        EXPECT_TRUE (parecido (tarjeta.getPixelAt (80, 40), cuadrantes[0], 10));
        EXPECT_TRUE (parecido (tarjeta.getPixelAt (240, 40), cuadrantes[1], 10));
    }
}

TEST (Foto, UnaOrientacionExifRaraNoSeAplica)
{
    // "Exif", TIFF in Intel order, one folder of one entry: tag 274, SHORT, count 1, the value.
    const auto exif = [] (juce::uint8 tipo, juce::uint8 valor, size_t cortar)
    {
        // The 12 byte entry fills bytes 16 to 27 of 28. Cutting 6 leaves 22, which ends inside the
        // entry's count, before its value.
        const juce::uint8 b[] { 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, tipo, 0, 1, 0, 0, 0, valor, 0, 0, 0 };
        return foto::orientacionExif (b, sizeof (b) - cortar);
    };

    EXPECT_EQ (exif (3, 6, 0), 6);
    // Valid values run from 1 to 8; 0 and 9 on either side fall back to 1, the upright picture.
    EXPECT_EQ (exif (3, 0, 0), 1);
    EXPECT_EQ (exif (3, 9, 0), 1);
    EXPECT_EQ (exif (4, 6, 0), 1) << "not a SHORT";
    EXPECT_EQ (exif (3, 6, 6), 1) << "entry cut short";
}

TEST (Foto, UnGifDePantallaAbsurdaSeMideConSuPrimerCuadro)
{
    const auto gif = fotos::gif (fotos::lisa (100, 100, juce::Colours::orange));
    // Found in the untouched GIF and reused on changed copies, which works only while cambiado
    // keeps the length.
    const auto descriptor = fotos::posicionDe (gif, { 0x2C, 0, 0, 0, 0 });

    struct Caso { const char* nombre; juce::MemoryBlock datos; bool seVe; };
    // The screen size sits at byte 6, after the signature, and the frame's left and top follow its
    // 0x2C. 0x60, 0xEA is 0xEA60, or 60000.
    const std::vector<Caso> casos {
        { "screen 0 x 0", fotos::cambiado (gif, 6, { 0, 0, 0, 0 }), true },
        { "screen 65535 x 65535", fotos::cambiado (gif, 6, { 0xFF, 0xFF, 0xFF, 0xFF }), true },
        { "screen 0 x 0, frame 65535 x 65535", fotos::cambiado (fotos::cambiado (gif, 6, { 0, 0, 0, 0 }), descriptor + 5, { 0xFF, 0xFF, 0xFF, 0xFF }), false },
        { "screen 65535 x 65535, frame at 60000", fotos::cambiado (fotos::cambiado (gif, 6, { 0xFF, 0xFF, 0xFF, 0xFF }), descriptor + 1, { 0x60, 0xEA, 0x60, 0xEA }), true },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        const auto imagen = foto::decodificar (caso.datos.getData(), caso.datos.getSize());
        ASSERT_EQ (imagen.isValid(), caso.seVe);

        if (caso.seVe)
        {
            EXPECT_EQ (imagen.getBounds(), juce::Rectangle<int> (0, 0, 100, 100));
            EXPECT_TRUE (parecido (imagen.getPixelAt (50, 50), juce::Colours::orange, 2));
        }
    }
}

TEST (Foto, UnJpegDeDemasiadosEscaneosSeRechaza)
{
    const auto imagen = fotos::rayas (256, 192, 5);
    const auto base = fotos::contarEscaneos (fotos::jpegProgresivo (imagen, 0));
    ASSERT_GT (base, 5);

    // The second argument adds scans to the base ones, so this picture lands exactly on the limit
    // and the next goes one over. The count is checked before it is relied on.
    const auto justo = fotos::jpegProgresivo (imagen, foto::escaneosMaximos - base);
    const auto demasiado = fotos::jpegProgresivo (imagen, foto::escaneosMaximos - base + 1);
    ASSERT_EQ (fotos::contarEscaneos (justo), foto::escaneosMaximos);

    const auto leida = foto::decodificar (justo.getData(), justo.getSize());
    ASSERT_TRUE (leida.isValid());
    EXPECT_TRUE (parecido (leida.getPixelAt (2, 100), juce::Colours::black, 40));
    EXPECT_FALSE (foto::decodificar (demasiado.getData(), demasiado.getSize()).isValid());
}

TEST (Foto, UnJpegQueNoCabeEnLaMemoriaDeCoeficientesSeRechazaEnSeguida)
{
    // 5000 x 5000 without chroma subsampling: 150 MB of coefficients, more than the bound, while
    // the pixels are within the picture bound. The same picture halved fits and decodes.
    const auto grande = fotos::jpegProgresivo (fotos::lisa (5000, 5000, juce::Colours::teal), 0, true);
    const auto mitad = fotos::jpegProgresivo (fotos::lisa (2500, 5000, juce::Colours::teal), 0, true);

    juce::Image reducida;
    const auto segundosMitad = segundosDe ([&] { reducida = foto::paraTarjeta (mitad.getData(), mitad.getSize()); });
    // Checked before the times are compared: a half that failed early would give a meaningless
    // bound.
    ASSERT_TRUE (reducida.isValid());
    EXPECT_TRUE (parecido (reducida.getPixelAt (100, 100), juce::Colours::teal, 4));

    // Refused before any decoding: sooner than the half that fits takes to decode, in this run.
    juce::Image leida;
    EXPECT_LT (segundosDe ([&] { leida = foto::decodificar (grande.getData(), grande.getSize()); }), segundosMitad);
    EXPECT_FALSE (leida.isValid());
}

TEST (Foto, UnaFotoQueNoSeDecodificaSeVuelveATraerUnaVezYLuegoSeRecuerdaHastaQueCambiaElArchivo)
{
    vaciarHogar();
    const auto archivo = gestor::imagenGuardada ("https://www.quorvel.example/descargas/img/recordada.png");
    const auto sana = fotos::png (fotos::lisa (800, 400, juce::Colours::teal));
    // Four bytes are changed and none removed, so rota and sana have the same size and the
    // modification time alone can tell them apart later.
    const auto rota = fotos::cambiado (sana, fotos::posicionDe (sana, { 'I', 'D', 'A', 'T' }) + 20, { 1, 2, 3, 4 });
    ASSERT_TRUE (fotos::guardar (archivo, rota));
    // Taken now because the failed attempt below removes the file.
    const auto primera = archivo.getLastModificationTime();

    // The first time, the picture leaves the cache, so that the next check fetches it again.
    EXPECT_EQ (foto::preparada (archivo).estado, foto::Estado::pendiente);
    EXPECT_FALSE (foto::paraTarjeta (archivo).isValid());
    EXPECT_FALSE (archivo.exists());
    EXPECT_EQ (foto::preparada (archivo).estado, foto::Estado::ninguna);
    // The failure is remembered apart from the picture, so it outlives the deleted file.
    EXPECT_TRUE (foto::falloRecordado (archivo));

    // Fetched again later and still damaged, it stays, and its failure is remembered.
    ASSERT_TRUE (fotos::guardar (archivo, rota));
    // Times are set by hand, five seconds apart, so the result does not hang on the speed of the
    // test or the precision of the file system.
    const auto hora = primera + juce::RelativeTime::seconds (5);
    ASSERT_TRUE (archivo.setLastModificationTime (hora));
    EXPECT_EQ (foto::preparada (archivo).estado, foto::Estado::pendiente);
    EXPECT_FALSE (foto::paraTarjeta (archivo).isValid());
    EXPECT_TRUE (archivo.existsAsFile());
    EXPECT_EQ (foto::preparada (archivo).estado, foto::Estado::fallida);

    // The same size and time: the failure stands and the file is not read again, whatever it holds.
    ASSERT_TRUE (fotos::guardar (archivo, sana));
    // Writing the file gave it a new time, so the old one has to be put back for the failure to
    // stand.
    ASSERT_TRUE (archivo.setLastModificationTime (hora));
    EXPECT_EQ (foto::preparada (archivo).estado, foto::Estado::fallida);
    EXPECT_FALSE (foto::paraTarjeta (archivo).isValid());

    // A new download of the picture, sound this time, is read.
    ASSERT_TRUE (fotos::guardar (archivo, sana));
    ASSERT_TRUE (archivo.setLastModificationTime (hora + juce::RelativeTime::seconds (5)));
    EXPECT_EQ (foto::preparada (archivo).estado, foto::Estado::pendiente);
    EXPECT_TRUE (foto::paraTarjeta (archivo).isValid());
    EXPECT_EQ (foto::preparada (archivo).estado, foto::Estado::lista);
    EXPECT_TRUE (parecido (foto::preparada (archivo).imagen.getPixelAt (100, 100), juce::Colours::teal, 2));
}
