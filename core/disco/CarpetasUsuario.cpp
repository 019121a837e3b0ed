#include "CarpetasUsuario.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace gestor
{

namespace
{
    // A folder named by an environment variable, or siNo when the variable holds no absolute path:
    // the desktop's rules take a relative one for unset.
    juce::File carpetaDeVariable (const char* nombre, const juce::File& siNo)
    {
        const auto* valor = std::getenv (nombre);
        const auto ruta = valor != nullptr ? juce::String::fromUTF8 (valor) : juce::String();
        return ruta.startsWithChar ('/') ? juce::File (ruta) : siNo;
    }

    // The path a value of "user-dirs.dirs" names: written in double quotes, with the shell's escapes,
    // either absolute or starting with "$HOME". Empty for anything else.
    juce::String rutaDeValor (const juce::String& valor, const juce::File& hogar)
    {
        if (valor.length() < 2 || ! valor.startsWithChar ('"') || ! valor.endsWithChar ('"'))
            return {};

        auto dentro = valor.substring (1, valor.length() - 1);
        juce::String ruta;

        if (dentro == "$HOME" || dentro.startsWith ("$HOME/"))
        {
            ruta = hogar.getFullPathName();
            dentro = dentro.substring (5);
        }
        else if (! dentro.startsWithChar ('/'))
        {
            return {};
        }

        for (auto p = dentro.getCharPointer(); ! p.isEmpty(); ++p)
        {
            if (*p == '\\' && ! (p + 1).isEmpty())
                ++p;

            ruta << juce::String::charToString (*p);
        }

        return ruta;
    }
}

juce::File carpetaPersonal()
{
    juce::String ruta;

    if (const auto* variable = std::getenv ("HOME"); variable != nullptr && *variable != 0)
        ruta = juce::String::fromUTF8 (variable);
    else if (const auto* usuario = ::getpwuid (::getuid()); usuario != nullptr && usuario->pw_dir != nullptr)
        ruta = juce::String::fromUTF8 (usuario->pw_dir);

    // JUCE would read "~" in a path as this very folder again.
    if (! ruta.startsWithChar ('/'))
        return {};

    const juce::File hogar (ruta);
    return hogar.isDirectory() ? hogar : juce::File();
}

juce::File carpetaDatos (const juce::File& hogar)
{
    return carpetaDeVariable ("XDG_DATA_HOME", hogar.getChildFile (".local/share"));
}

juce::File carpetaCache (const juce::File& hogar)
{
    return carpetaDeVariable ("XDG_CACHE_HOME", hogar.getChildFile (".cache"));
}

juce::File carpetaEscritorio (const juce::File& hogar)
{
    juce::StringArray lineas;
    carpetaDeVariable ("XDG_CONFIG_HOME", hogar.getChildFile (".config")).getChildFile ("user-dirs.dirs").readLines (lineas);

    // The file is read by a shell, so the last line that sets the folder is the one that counts.
    juce::String ruta;

    for (const auto& linea : lineas)
        if (const auto l = linea.trim(); l.startsWith ("XDG_DESKTOP_DIR="))
            if (const auto nombrada = rutaDeValor (l.fromFirstOccurrenceOf ("=", false, false), hogar); nombrada.isNotEmpty())
                ruta = nombrada;

    if (ruta.isEmpty())
        return hogar.getChildFile ("Desktop");

    const juce::File escritorio (ruta);
    return escritorio == hogar ? juce::File() : escritorio;
}

} // namespace gestor
