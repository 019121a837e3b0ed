/*
 * Holds the version and download address the build defines, and derives the site's host.
 */
#include "Programa.h"

namespace gestor
{

const juce::String versionPrograma (QUORVEL_VERSION);
const juce::String webDescargas (QUORVEL_WEB_DESCARGAS);

juce::String hostSitio()
{
    return juce::URL (webDescargas).getDomain();
}

} // namespace gestor
