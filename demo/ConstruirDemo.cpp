// quorvel-demo CARPETA: makes the demo that the program's first command opens, offline. CARPETA gets
// a catalog of six plugins whose cards show every state a card can be in, the archive of each (a
// well-formed VST3 bundle), their pictures, drawn here, and in "semilla" the plugin folder of a home
// that makes those states show.

#include <Zips.h>
#include <catalogo/Catalogo.h>
#include <juce_graphics/juce_graphics.h>

namespace
{
    // Only descripcionEs holds accented letters, so it alone is read with fromUTF8; the other
    // texts go into juce::String as plain ASCII and must stay so.
    struct PluginDemo
    {
        const char* id;
        const char* nombre;
        const char* descripcionEs;
        const char* descripcionEn;
        // Written "#RRGGBB": dibujo drops the first character and puts an opaque alpha in its
        // place.
        const char* color;
        bool gratis;
        const char* version;
        const char* instalada;   // "" not installed; "?" a bundle without version files
        bool conImagen;
    };

    // The pair of version and instalada sets each card's state: Cuarzo has 2.0.0 under a catalog
    // 2.2.0, Delta has the same 3.1.0 in both, and Eco Raz has 1.3.0, newer than the catalog's
    // 1.2.5. A row's place also feeds its picture, so moving rows changes the drawings.
    const PluginDemo plugins[] {
        { "bruma", "Bruma", "Reverberación de sala con cola difusa", "Room reverb with a diffuse tail", "#7FA8C9", true, "1.4.0", "", true },
        { "cuarzo", "Cuarzo", "Ecualizador de seis bandas", "Six-band equaliser", "#D7B579", false, "2.2.0", "2.0.0", true },
        { "delta", "Delta", "Compresor de bus con sidechain", "Bus compressor with sidechain", "#C96F5B", false, "3.1.0", "3.1.0", true },
        { "eco", "Eco Raz", "Eco de cinta con modulación", "Tape echo with modulation", "#8FBF8A", true, "1.2.5", "1.3.0", true },
        { "filo", "Filo", "Saturador de válvulas", "Valve saturator", "#B48CC8", false, "0.9.2", "?", true },
        { "grano", "Grano", "Sintetizador granular", "Granular synthesiser", "#E0A060", true, "1.0.0", "", false },
    };

    // Release notes: only those newer than what is installed and not newer than the catalog show.
    juce::Array<gestor::Novedad> novedadesDe (const PluginDemo& p)
    {
        juce::Array<gestor::Novedad> notas;
        const auto nota = [&] (const char* version, const char* es, const char* en)
        {
            notas.add ({ version, juce::String::fromUTF8 (es), en });
        };

        // With 2.0.0 installed, the first of these three notes is too old to show and the other
        // two remain.
        if (juce::String (p.id) == "cuarzo")
        {
            nota ("2.0.0", "Primera versión para Linux", "First Linux release");
            nota ("2.1.0", "Banda de aire más suave", "Smoother air band");
            nota ("2.2.0", "Analizador de espectro en vivo", "Live spectrum analyser");
        }
        else
        {
            nota (p.version, "Mejoras de rendimiento", "Performance improvements");
        }

        return notas;
    }

    // A picture of the plugin's colour: a gradient, rings and a wave, different for each plugin.
    juce::Image dibujo (const PluginDemo& p, int indice)
    {
        // "#7FA8C9" becomes "ff7FA8C9", which fromString reads as alpha, red, green and blue.
        const auto color = juce::Colour::fromString (juce::String ("ff") + juce::String (p.color).substring (1));
        juce::Image imagen (juce::Image::RGB, 1200, 600, false);
        juce::Graphics g (imagen);
        g.setGradientFill (juce::ColourGradient (color.darker (0.6f), 0, 0, juce::Colour (0xFF0F0E0C), 1200, 600, false));
        g.fillAll();

        // The seed comes from the index and not from the clock, so running the tool again draws
        // the same rings.
        juce::Random azar (indice + 1);

        for (int i = 0; i < 9; ++i)
        {
            // The radius lies between 40 and 300. Taking r from a random point below puts the
            // ring's centre inside the picture, though its edge may be cut off.
            const auto r = 40.0f + azar.nextFloat() * 260.0f;
            g.setColour (color.withAlpha (0.15f + 0.25f * azar.nextFloat()));
            g.drawEllipse (azar.nextFloat() * 1200.0f - r, azar.nextFloat() * 600.0f - r, 2 * r, 2 * r, 3.0f + 6.0f * azar.nextFloat());
        }

        juce::Path onda;
        onda.startNewSubPath (0, 170);

        // The wave stays within 60 of height 170 and starts exactly there, as the sine is 0 at x =
        // 0. The divisor grows with the index, from 70 for the first plugin to 130 for the fifth,
        // so later waves are longer.
        for (int x = 0; x <= 1200; x += 10)
            onda.lineTo ((float) x, 170.0f + 60.0f * std::sin ((float) x / (70.0f + 15.0f * (float) indice)) * std::cos ((float) x / 310.0f));

        g.setColour (color.brighter (0.4f));
        g.strokePath (onda, juce::PathStrokeType (5.0f));
        return imagen;
    }

    bool escribirPng (const juce::File& archivo, const juce::Image& imagen)
    {
        // The stream does not make missing folders, and it appends to a file that exists, so the
        // folder is made and an old picture deleted before it opens.
        archivo.getParentDirectory().createDirectory();
        archivo.deleteFile();
        juce::FileOutputStream salida (archivo);
        return salida.openedOk() && juce::PNGImageFormat().writeImageToStream (imagen, salida);
    }

    // The bundle a home has installed: its version files, or none for "?".
    bool sembrar (const juce::File& vst3, const PluginDemo& p)
    {
        const juce::String instalada (p.instalada);
        // Must give the same name as plugin.bundle in main: "Eco Raz" is EcoRaz.vst3 in both.
        const auto bundle = vst3.getChildFile (juce::String (p.nombre).removeCharacters (" ") + ".vst3");

        if (instalada == "?")
            return bundle.getChildFile ("Contents/x86_64-linux").createDirectory().wasOk();

        // The same entries that main packs into the archive are written loose here, with the
        // installed version in place of the catalog's. Their names are resolved from vst3, the
        // bundle's parent.
        for (const auto& e : zips::bundle (juce::String (p.nombre).removeCharacters (" "), instalada))
            if (! zips::guardar (bundle.getParentDirectory().getChildFile (e.nombre), e.contenido))
                return false;

        return true;
    }
}

// Returns 2 for a wrong call and 1 as soon as something cannot be written. The catalog is written
// last, once the files it names are in place.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "uso: quorvel-demo CARPETA\n");
        return 2;
    }

    const auto carpeta = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    // Deletes all that CARPETA held, so nothing of an earlier run mixes with this one; the
    // argument must not name a folder worth keeping.
    carpeta.deleteRecursively();
    gestor::Catalogo catalogo;
    catalogo.versionGestor = "1.1.0";
    int indice = 0;

    for (const auto& p : plugins)
    {
        gestor::Plugin plugin;
        plugin.id = p.id;
        plugin.nombre = p.nombre;
        plugin.descripcionEs = juce::String::fromUTF8 (p.descripcionEs);
        plugin.descripcionEn = p.descripcionEn;
        plugin.color = p.color;
        plugin.gratis = p.gratis;
        plugin.version = p.version;
        plugin.bundle = juce::String (p.nombre).removeCharacters (" ");
        plugin.archivo = plugin.bundle + "-linux.zip";
        plugin.novedades = novedadesDe (p);
        const auto zip = zips::crear (zips::bundle (plugin.bundle, p.version));
        // Taken from the very block that is saved below, so the declared size is the file's.
        plugin.bytes = (juce::int64) zip.getSize();

        if (! zips::guardar (carpeta.getChildFile (plugin.archivo), zip))
            return 1;

        if (p.conImagen)
        {
            const auto png = carpeta.getChildFile ("img/" + juce::String (p.id) + ".png");

            if (! escribirPng (png, dibujo (p, indice)))
                return 1;

            // A file address with the full path, which needs no network but stops working if
            // CARPETA is moved.
            plugin.imagen = juce::URL (png).toString (false);
        }

        // "?" is not empty, so Filo gets its bundle without version files, while Bruma and Grano
        // are skipped.
        if (juce::String (p.instalada).isNotEmpty() && ! sembrar (carpeta.getChildFile ("semilla/.vst3"), p))
            return 1;

        catalogo.plugins.add (plugin);
        ++indice;
    }

    const auto texto = juce::JSON::toString (gestor::escribirCatalogo (catalogo, "Linux"));
    return carpeta.getChildFile ("catalogo.json").replaceWithText (texto) ? 0 : 1;
}
