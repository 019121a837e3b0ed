#include "Programa.h"

namespace gestor
{

const juce::String versionPrograma (QUORVEL_VERSION);
const juce::String webDescargas (QUORVEL_WEB_DESCARGAS);
const juce::String clavePublica (QUORVEL_CLAVE_PUBLICA);

juce::String hostSitio()
{
    return juce::URL (webDescargas).getDomain();
}

} // namespace gestor
