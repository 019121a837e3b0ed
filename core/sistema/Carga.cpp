/*
 * Decides in stages whether the Linux libraries of a plugin bundle can be loaded here, and words
 * the reason for a refusal. The early stages read ELF headers; the last one runs the system loader
 * in list mode and parses what it prints. Each stage begins with the one before it and passes its
 * failure up unchanged, so a caller needs just the deepest check it wants. The list of libraries
 * is gathered afresh from disk at each stage.
 */
#include "Carga.h"
#include <base/Idioma.h>
#include <base/Resultado.h>
#include <base/Version.h>
#include <sistema/Elf.h>
#include <sistema/Lanzamiento.h>
#include <sistema/Paquetes.h>

#include <gnu/libc-version.h>

namespace gestor
{

namespace
{
    // The loader every x86-64 glibc system has at this path: the one a DAW's process starts with.
    const juce::File cargador ("/lib64/ld-linux-x86-64.so.2");

    // The loader lists a library in milliseconds; the margin is for a busy machine.
    constexpr int plazoCargador = 20000;

    juce::String sinVersion (const juce::String& quien)
    {
        return quien + texto (" has no version for Linux x86-64", " no trae la versión para Linux x86-64");
    }

    juce::String noCarga (const juce::String& quien, const juce::String& porque)
    {
        return quien + texto (" does not load on this system: ", " no carga en este sistema: ") + porque;
    }

    // The C++ library comes with the system as the C library does: one too old for the plugin is
    // the user's whole Linux, not a package to add.
    bool esDelSistema (const juce::String& version)
    {
        return version.startsWith ("GLIBCXX_") || version.startsWith ("CXXABI_");
    }

    juce::String linuxMasNuevo (const juce::String& quien, const juce::String& version)
    {
        return quien + texto (" needs a newer Linux than this one (", " necesita un Linux más nuevo que este (")
             + version + ")";
    }

    juce::String faltaBiblioteca (const juce::String& quien, const juce::String& biblioteca)
    {
        return quien + texto (": the system library ", ": falta la biblioteca del sistema ") + biblioteca
             + texto (" is missing", "") + paqueteDe (biblioteca);
    }

    // Picks one cause out of all that the loader reported: with GLIBC_2.38 and libGL.so.1 both
    // missing, the user hears of the newer Linux, as adding the library would not be enough. Empty
    // means nothing was missing, which comprobarCarga relies on.
    juce::String queFalta (const juce::String& quien, const Faltas& faltas)
    {
        if (const auto glibc = glibcMasNueva (faltas.versiones); glibc.isNotEmpty())
            return linuxMasNuevo (quien, glibc);

        if (! faltas.bibliotecas.isEmpty())
            return faltaBiblioteca (quien, faltas.bibliotecas[0]);

        // The GLIBC_ versions have returned above, so what is left is the C++ library's, such as
        // GLIBCXX_3.4.32, or a symbol version of some other library.
        if (! faltas.versiones.isEmpty())
            return esDelSistema (faltas.versiones[0]) ? linuxMasNuevo (quien, faltas.versiones[0])
                                                      : noCarga (quien, texto ("needs ", "necesita ") + faltas.versiones[0]);

        return {};
    }

    // What the loader said when it refused the library outright ("invalid ELF header"…): its
    // last words, without the paths it puts before them.
    juce::String motivoDelCargador (const juce::String& texto)
    {
        // From "x.so: error while loading shared libraries: x.so: invalid ELF header" this keeps
        // "invalid ELF header". A first line without ": " comes back whole, and empty text gives
        // an empty reason.
        const auto linea = juce::StringArray::fromLines (texto.trim())[0];
        return linea.fromLastOccurrenceOf (": ", false, false).trim();
    }
}

juce::Array<juce::File> bibliotecasLinux (const juce::File& bundle)
{
    const auto carpeta = bundle.getChildFile ("Contents/x86_64-linux");
    juce::Array<juce::File> bibliotecas;

    if (! carpeta.isDirectory() || carpeta.isSymbolicLink())
        return bibliotecas;

    for (const auto& e : juce::RangedDirectoryIterator (carpeta, false, "*.so", juce::File::findFiles, juce::File::FollowSymlinks::no))
        bibliotecas.add (e.getFile());

    // A directory is read in no defined order; sorting keeps the library that a failure names the
    // same from run to run.
    bibliotecas.sort();
    return bibliotecas;
}

Resultado comprobarArquitectura (const juce::File& bundle, const juce::String& quien)
{
    const auto bibliotecas = bibliotecasLinux (bundle);

    // Without this test a bundle with no library would pass, since the loop below would find
    // nothing to refuse.
    if (bibliotecas.isEmpty())
        return Resultado::fallo (sinVersion (quien));

    for (const auto& b : bibliotecas)
        if (const auto elf = leerElf (b); ! elf.has_value() || ! elf->paraX86_64)
            return Resultado::fallo (sinVersion (quien));

    return Resultado::ok();
}

Faltas faltasEnLista (const juce::String& texto)
{
    // The list names each library it cannot find, or gives up at the first one with this.
    const juce::String abandono ("error while loading shared libraries: ");
    Faltas faltas;

    for (const auto& linea : juce::StringArray::fromLines (texto))
    {
        // The loader opens the name with a backtick and closes it with an apostrophe, which are
        // the two marks cut at here. Several libraries may need the same version, so repeats are
        // dropped.
        if (linea.contains ("version `") && linea.contains ("' not found"))
            faltas.versiones.addIfNotAlreadyThere (linea.fromFirstOccurrenceOf ("version `", false, false).upToFirstOccurrenceOf ("'", false, false));
        else if (linea.trim().endsWith ("=> not found"))
            faltas.bibliotecas.addIfNotAlreadyThere (linea.upToFirstOccurrenceOf ("=>", false, false).trim());
        else if (linea.contains (abandono) && linea.contains (": cannot open shared object file"))
            faltas.bibliotecas.addIfNotAlreadyThere (
                linea.fromFirstOccurrenceOf (abandono, false, false).upToFirstOccurrenceOf (": cannot open shared object file", false, false));
    }

    return faltas;
}

juce::String masNuevaDe (const juce::String& familia, const juce::StringArray& versiones)
{
    const auto numero = [&] (const juce::String& v) { return v.substring (familia.length()); };
    juce::String masNueva;

    // GLIBCXX_3.4.32 is not taken for GLIBC_, whose underscore sets the two apart. The family's
    // name is cut off before comparing, so "2.17" is weighed against "2.38"; of two equals the
    // first stays.
    for (const auto& v : versiones)
        if (v.startsWith (familia) && (masNueva.isEmpty() || compararVersiones (numero (v), numero (masNueva)) > 0))
            masNueva = v;

    return masNueva;
}

juce::String glibcMasNueva (const juce::StringArray& versiones)
{
    return masNuevaDe ("GLIBC_", versiones);
}

VersionPedida versionPedida (const juce::File& bundle, const juce::String& familia)
{
    VersionPedida masNueva;

    for (const auto& b : bibliotecasLinux (bundle))
    {
        const auto elf = leerElf (b);
        const auto pedida = elf.has_value() ? masNuevaDe (familia, elf->versionesPedidas) : juce::String();

        // The best so far goes first in the pair, so a tie keeps the earlier library. At the start
        // its version is empty and lacks the family's prefix, so pedida wins.
        if (pedida.isNotEmpty() && masNuevaDe (familia, { masNueva.version, pedida }) != masNueva.version)
            masNueva = { pedida, b };
    }

    return masNueva;
}

// A bundle asking for GLIBC_2.38 gives "2.38", which fails where gnu_get_libc_version returns
// "2.35". Asking for exactly the system's version passes, and so does asking for none.
Resultado comprobarSistema (const juce::File& bundle, const juce::String& quien)
{
    if (auto r = comprobarArquitectura (bundle, quien); r.failed())
        return r;

    // The C library this program runs on is the one a DAW here loads a plugin with.
    if (const auto pedida = versionPedida (bundle, "GLIBC_").version;
        pedida.isNotEmpty() && compararVersiones (pedida.fromFirstOccurrenceOf ("GLIBC_", false, false), gnu_get_libc_version()) > 0)
        return Resultado::fallo (linuxMasNuevo (quien, pedida));

    return Resultado::ok();
}

Resultado comprobarCarga (const juce::File& bundle, const juce::String& quien)
{
    if (auto r = comprobarSistema (bundle, quien); r.failed())
        return r;

    for (const auto& b : bibliotecasLinux (bundle))
    {
        Salida lista;

        if (auto r = ejecutar (cargador, { "--list", b.getFullPathName() }, plazoCargador, lista); r.failed())
            return Resultado::fallo (noCarga (quien, r.getErrorMessage()));

        // The text is searched before the exit code is looked at, so that a missing library or
        // version gets its precise message; the code then catches refusals whose text
        // faltasEnLista does not recognise.
        if (const auto falta = queFalta (quien, faltasEnLista (lista.texto)); falta.isNotEmpty())
            return Resultado::fallo (falta);

        if (lista.codigo != 0)
            return Resultado::fallo (noCarga (quien, b.getFileName() + ": " + motivoDelCargador (lista.texto)));
    }

    return Resultado::ok();
}

} // namespace gestor
