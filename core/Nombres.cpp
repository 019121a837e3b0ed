#include "Nombres.h"
#include "Texto.h"

namespace gestor
{

bool esNombreSimple (const juce::String& nombre)
{
    // A NUL cannot reach here: it ends a juce::String, and JUCE's JSON parser refuses one.
    return nombre.isNotEmpty() && nombre != "." && nombre != ".."
        && ! nombre.containsAnyOf ("/\\") && ! nombre.startsWithChar ('~');
}

juce::File hijo (const juce::File& carpeta, const juce::String& nombre)
{
    jassert (esNombreSimple (nombre));
    // The joined text starts with the folder's full path, so "~notas" is read as a name inside it
    // and not as a home folder.
    return juce::File (carpeta.getFullPathName() + juce::File::getSeparatorString() + nombre);
}

std::optional<std::vector<std::string>> piezasDeEntrada (const char* nombre)
{
    // Deeper names than this are taken for a hostile archive: every level costs a folder.
    constexpr size_t profundidadMaxima = 64;

    if (nombre == nullptr || *nombre == '/' || *nombre == '\\' || utf8Roto (nombre))
        return std::nullopt;

    std::vector<std::string> piezas;
    std::string pieza;

    // The closing NUL counts as a separator, so the last piece is stored too: "a//./b" gives "a"
    // and "b", and an empty name gives an empty list.
    for (const char* c = nombre;; ++c)
    {
        if (*c == '/' || *c == '\\' || *c == 0)
        {
            // Only a whole piece counts: "..a" passes, while "a/../b" is refused even though it
            // would stay inside.
            if (pieza == "..")
                return std::nullopt;

            if (! pieza.empty() && pieza != ".")
                piezas.push_back (pieza);

            pieza.clear();

            if (*c == 0)
                break;
        }
        else
        {
            pieza += *c;
        }
    }

    // Counted after empty and "." pieces are dropped: 64 pieces pass, 65 do not.
    if (piezas.size() > profundidadMaxima)
        return std::nullopt;

    return piezas;
}

bool esDelFinder (const juce::String& ruta)
{
    return juce::StringArray::fromTokens (ruta, "/", "").contains ("__MACOSX")
        || ruta.fromLastOccurrenceOf ("/", false, false).startsWith ("._");
}

} // namespace gestor
