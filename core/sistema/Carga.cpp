#include "Carga.h"
#include <base/Resultado.h>
#include <base/Version.h>
#include <sistema/Elf.h>
#include <sistema/Lanzamiento.h>

namespace gestor
{

namespace
{
    // The loader every x86-64 glibc system has at this path: the one a DAW's process starts with.
    const juce::File cargador ("/lib64/ld-linux-x86-64.so.2");

    // The loader lists a library in milliseconds; the margin is for a busy machine.
    constexpr int plazoCargador = 20000;

    juce::String sinVersion (const juce::String& nombre)
    {
        return nombre + juce::String::fromUTF8 (" no trae la versión para Linux x86-64");
    }

    juce::String queFalta (const Faltas& faltas)
    {
        if (const auto glibc = glibcMasNueva (faltas.versiones); glibc.isNotEmpty())
            return "necesita " + glibc;

        if (! faltas.bibliotecas.isEmpty())
            return "falta " + faltas.bibliotecas[0];

        if (! faltas.versiones.isEmpty())
            return "necesita " + faltas.versiones[0];

        return {};
    }

    // What the loader said when it refused the library outright ("invalid ELF header"…): its
    // last words, without the paths it puts before them.
    juce::String motivoDelCargador (const juce::String& texto)
    {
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

    bibliotecas.sort();
    return bibliotecas;
}

Resultado comprobarArquitectura (const juce::File& bundle, const juce::String& nombre)
{
    const auto bibliotecas = bibliotecasLinux (bundle);

    if (bibliotecas.isEmpty())
        return Resultado::fallo (sinVersion (nombre));

    for (const auto& b : bibliotecas)
        if (const auto elf = leerElf (b); ! elf.has_value() || ! elf->paraX86_64)
            return Resultado::fallo (sinVersion (nombre));

    return Resultado::ok();
}

Faltas faltasEnLista (const juce::String& texto)
{
    // The list names each library it cannot find, or gives up at the first one with this.
    const juce::String abandono ("error while loading shared libraries: ");
    Faltas faltas;

    for (const auto& linea : juce::StringArray::fromLines (texto))
    {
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

        if (pedida.isNotEmpty() && masNuevaDe (familia, { masNueva.version, pedida }) != masNueva.version)
            masNueva = { pedida, b };
    }

    return masNueva;
}

Resultado comprobarCarga (const juce::File& bundle, const juce::String& nombre)
{
    if (auto r = comprobarArquitectura (bundle, nombre); r.failed())
        return r;

    for (const auto& b : bibliotecasLinux (bundle))
    {
        Salida lista;

        if (auto r = ejecutar (cargador, { "--list", b.getFullPathName() }, plazoCargador, lista); r.failed())
            return Resultado::fallo (nombre + " no carga en este sistema: " + r.getErrorMessage());

        if (const auto falta = queFalta (faltasEnLista (lista.texto)); falta.isNotEmpty())
            return Resultado::fallo (nombre + " no carga en este sistema: " + falta);

        if (lista.codigo != 0)
            return Resultado::fallo (nombre + " no carga en este sistema: " + b.getFileName() + ": " + motivoDelCargador (lista.texto));
    }

    return Resultado::ok();
}

} // namespace gestor
