/*
 * Turns the file name of a shared library into a short note on the package that brings it. The
 * names sit in one constant table, a row for each library and a column for each distribution.
 * paqueteDe finds the row and words the note around Debian's name, adding the others only where
 * they differ.
 */
#include "Paquetes.h"
#include <base/Idioma.h>

namespace gestor
{

namespace
{
    // The libraries that plugins for Linux commonly need besides the C and C++ libraries, which
    // every system has, by the name they are asked for.
    struct Paquete
    {
        // Compared whole, version included: "libasound.so.2" is found, "libasound.so" is not.
        const char* biblioteca;
        const char* debian;
        const char* fedora;
        const char* arch;
    };

    // The search stops at the first match, so a second row for the same library would never be
    // used. Every column must be filled, as each is made into a string without a test for null.
    constexpr Paquete paquetes[] {
        { "libsndfile.so.1",    "libsndfile1",          "libsndfile",                 "libsndfile" },
        { "libasound.so.2",     "libasound2",           "alsa-lib",                   "alsa-lib" },
        { "libjack.so.0",       "libjack-jackd2-0",     "jack-audio-connection-kit",  "jack2" },
        { "libpulse.so.0",      "libpulse0",            "pulseaudio-libs",            "libpulse" },
        { "libsamplerate.so.0", "libsamplerate0",       "libsamplerate",              "libsamplerate" },
        { "libfftw3.so.3",      "libfftw3-double3",     "fftw-libs-double",           "fftw" },
        { "libfftw3f.so.3",     "libfftw3-single3",     "fftw-libs-single",           "fftw" },
        { "libcurl.so.4",       "libcurl4",             "libcurl",                    "curl" },
        { "libGL.so.1",         "libgl1",               "libglvnd-glx",               "libglvnd" },
        { "libX11.so.6",        "libx11-6",             "libX11",                     "libx11" },
        { "libXext.so.6",       "libxext6",             "libXext",                    "libxext" },
        { "libXrandr.so.2",     "libxrandr2",           "libXrandr",                  "libxrandr" },
        { "libXcursor.so.1",    "libxcursor1",          "libXcursor",                 "libxcursor" },
        { "libXinerama.so.1",   "libxinerama1",         "libXinerama",                "libxinerama" },
        { "libxcb.so.1",        "libxcb1",              "libxcb",                     "libxcb" },
        { "libfreetype.so.6",   "libfreetype6",         "freetype",                   "freetype2" },
        { "libfontconfig.so.1", "libfontconfig1",       "fontconfig",                 "fontconfig" },
        { "libcairo.so.2",      "libcairo2",            "cairo",                      "cairo" },
        { "libglib-2.0.so.0",   "libglib2.0-0",         "glib2",                      "glib2" },
        { "libgtk-3.so.0",      "libgtk-3-0",           "gtk3",                       "gtk3" },
    };

    // The piece brings its own separator, so that it can be added straight after another: for Arch
    // and jack2 the Spanish one is "; en Arch, jack2".
    juce::String en (const char* distribucion, const char* nombre)
    {
        return texto ("; on ", "; en ") + distribucion + ", " + nombre;
    }
}

juce::String paqueteDe (const juce::String& biblioteca)
{
    for (const auto& p : paquetes)
    {
        if (biblioteca != p.biblioteca)
            continue;

        // Made into strings so that == compares the letters; on the table's own pointers it would
        // compare addresses.
        const juce::String debian (p.debian), fedora (p.fedora), arch (p.arch);
        auto dicho = texto (" (package ", " (paquete ") + debian;

        // libcairo.so.2 comes through here: "cairo" in both, unlike Debian's "libcairo2", so the
        // two distributions share one piece.
        if (fedora == arch && fedora != debian)
            dicho << texto ("; on Fedora and Arch, ", "; en Fedora y Arch, ") << fedora;
        else
        {
            // libcurl.so.4 comes through here, with "libcurl" for Fedora and "curl" for Arch, and
            // gets two pieces. A name equal to Debian's adds none.
            if (fedora != debian)
                dicho << en ("Fedora", p.fedora);

            if (arch != debian)
                dicho << en ("Arch", p.arch);
        }

        return dicho + ")";
    }

    return {};
}

} // namespace gestor
