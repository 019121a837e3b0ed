/*
 * Turns the command line into an Opciones and words the answers that need nothing else started. A
 * single string is cut into tokens and handed to the overload for lists, which finds the options
 * that carry a value first and then looks for help and version among the other tokens. The flags
 * it sets decide which text, if any, respuestaInmediata gives.
 */
#include "Opciones.h"
#include <base/Programa.h>

Opciones leerOpciones (const juce::String& lineaDeComandos)
{
    juce::StringArray fichas;
    // The true keeps a quoted stretch as one token, quotes included, so a path with spaces stays
    // whole until unquoted() strips it.
    fichas.addTokens (lineaDeComandos, true);
    return leerOpciones (fichas);
}

Opciones leerOpciones (const juce::StringArray& fichas)
{
    // indexOf gives -1 for an absent option and the first place of a repeated one.
    const auto catalogo = fichas.indexOf ("--catalogo");
    const auto captura = fichas.indexOf ("--captura");

    Opciones opciones;
    opciones.hayCatalogo = catalogo >= 0;
    // An index past the end gives an empty string, so an option that comes last is present without
    // a value.
    opciones.rutaCatalogo = opciones.hayCatalogo ? fichas[catalogo + 1].unquoted() : juce::String();
    opciones.hayCaptura = captura >= 0;
    opciones.archivoCaptura = opciones.hayCaptura ? fichas[captura + 1].unquoted() : juce::String();

    for (int i = 0; i < fichas.size(); ++i)
    {
        // In "--catalogo --help" catalogo is 0, so token 1 is skipped and help stays off. Without
        // the >= 0 tests an absent option would give -1 + 1 = 0 and hide the first token.
        if ((catalogo >= 0 && i == catalogo + 1) || (captura >= 0 && i == captura + 1))
            continue;

        opciones.ayuda = opciones.ayuda || fichas[i] == "--help" || fichas[i] == "-h";
        opciones.version = opciones.version || fichas[i] == "--version";
    }

    return opciones;
}

juce::String respuestaInmediata (const Opciones& opciones, bool enEspanol)
{
    // Help is tested before version, so it wins when both are asked for.
    if (opciones.ayuda && enEspanol)
        return juce::String::fromUTF8 (
            "Uso: Quorvel [opciones]\n"
            "Instala y actualiza los plugins de Quorvel.\n"
            "\n"
            "Sin opciones, el programa se copia en ~/.local/share/Quorvel (o en\n"
            "$XDG_DATA_HOME/Quorvel cuando está definida), se añade al menú de aplicaciones\n"
            "y abre su ventana desde allí.\n"
            "\n"
            "Opciones:\n"
            "  --catalogo ARCHIVO  lee el catálogo de ARCHIVO (o de una dirección http) en lugar\n"
            "                      del sitio del fabricante; el programa no se copia\n"
            "  --captura ARCHIVO   tras la primera comprobación guarda la ventana en ARCHIVO (PNG)\n"
            "                      y termina; el programa no se copia\n"
            "  -h, --help          muestra esta ayuda y termina\n"
            "  --version           muestra la versión y termina\n");

    if (opciones.ayuda)
        return "Usage: Quorvel [options]\n"
               "Installs and updates Quorvel plugins.\n"
               "\n"
               "Without options, the program copies itself to ~/.local/share/Quorvel (or to\n"
               "$XDG_DATA_HOME/Quorvel when set), adds itself to the application menu and opens\n"
               "its window from there.\n"
               "\n"
               "Options:\n"
               "  --catalogo FILE  read the catalog from FILE (or an http address) instead of the\n"
               "                   maker's site; the program is not copied\n"
               "  --captura FILE   after the first check, save the window to FILE (PNG) and quit;\n"
               "                   the program is not copied\n"
               "  -h, --help       show this help and quit\n"
               "  --version        show the version and quit\n";

    if (opciones.version)
        return "Quorvel " + gestor::versionPrograma + "\n";

    return {};
}
