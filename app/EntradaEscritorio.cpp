#include "EntradaEscritorio.h"

namespace
{
    // Inside a quoted argument these four are taken literally only after a backslash.
    bool reservadoEntreComillas (juce::juce_wchar c)
    {
        return c == '"' || c == '`' || c == '$' || c == '\\';
    }

    // A text as the value of a key: the key file's escapes.
    juce::String valorDeClave (const juce::String& texto)
    {
        juce::String valor;

        for (auto c : texto)
        {
            switch (c)
            {
                case '\\': valor << "\\\\"; break;
                case '\n': valor << "\\n"; break;
                case '\t': valor << "\\t"; break;
                case '\r': valor << "\\r"; break;
                default:   valor << juce::String::charToString (c); break;
            }
        }

        return valor;
    }
}

juce::String valorExec (const juce::String& ruta)
{
    // Three rules, the outermost applied last: the command line's quoting, the field codes ("%"
    // starts one), and the escapes of a key file's string values.
    juce::String citado ("\"");

    for (auto c : ruta)
    {
        if (reservadoEntreComillas (c))
            citado << '\\';

        citado << (c == '%' ? juce::String ("%%") : juce::String::charToString (c));
    }

    citado << '"';
    return valorDeClave (citado);
}

juce::String rutaDeExec (const juce::String& valor)
{
    juce::String sinEscapes, sinCodigos, ruta;

    for (auto p = valor.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (*p != '\\')
        {
            sinEscapes << juce::String::charToString (*p);
            continue;
        }

        switch (*++p)
        {
            case '\\': sinEscapes << '\\'; break;
            case 'n':  sinEscapes << '\n'; break;
            case 't':  sinEscapes << '\t'; break;
            case 'r':  sinEscapes << '\r'; break;
            case 's':  sinEscapes << ' '; break;
            default:   return {};
        }
    }

    for (auto p = sinEscapes.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (*p != '%')
            sinCodigos << juce::String::charToString (*p);
        else if (*++p == '%')
            sinCodigos << '%';
        else
            return {};
    }

    if (sinCodigos.length() < 2 || ! sinCodigos.startsWithChar ('"') || ! sinCodigos.endsWithChar ('"'))
        return {};

    const auto dentro = sinCodigos.substring (1, sinCodigos.length() - 1);

    for (auto p = dentro.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (*p == '\\' && reservadoEntreComillas (*(p + 1)))
            ++p;
        else if (reservadoEntreComillas (*p))
            return {};

        ruta << juce::String::charToString (*p);
    }

    return ruta;
}

namespace
{
    // The lines that tell a desktop how to start the program at `ejecutable`.
    juce::String lineasDeArranque (const juce::File& ejecutable)
    {
        const auto ruta = ejecutable.getFullPathName();

        if (! ruta.containsChar ('%'))
            return "Exec=" + valorExec (ruta) + "\n";

        // GLib looks the program up by its path before it reads the field codes, so a path holding "%"
        // loads in neither form. Started from its own folder, the program is named without it; env, in
        // every system's search path, starts it, since a desktop takes no relative program path.
        return "Path=" + valorDeClave (ejecutable.getParentDirectory().getFullPathName()) + "\n"
               "Exec=env " + valorExec ("./" + ejecutable.getFileName()) + "\n";
    }
}

juce::String textoEntradaEscritorio (const juce::File& ejecutable)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Quorvel\n"
           "Comment=Instala y actualiza los plugins de Quorvel\n"
           "Comment[en]=Installs and updates Quorvel plugins\n"
           + lineasDeArranque (ejecutable)
           + "Icon=" + nombreIcono + "\n"
           "Terminal=false\n"
           "Categories=AudioVideo;Audio;\n";
}
