#pragma once

#include <base/Resultado.h>
#include <disco/Carpeta.h>

#include <juce_core/juce_core.h>
#include <optional>

namespace gestor
{

// The folder of one job's work, beside others' in a folder that other jobs or users may write too
// (the temporary folder, the VST3 folder's): a name of its own, owner-only, and locked for as long as the object lives, so that a later job of the
// account tells it from one that a dead job left behind. Removed with the object.
class CarpetaTrabajo
{
public:
    CarpetaTrabajo() = default;
    ~CarpetaTrabajo();

    // First removes what dead jobs of this account left beside modelo (quitarRestos). Then makes a
    // new one named modelo's name + "-" + six characters of its own. Fails, naming the folder modelo
    // stands in and why (falloAlEscribir), when none can be made there.
    Resultado crear (const juce::File& modelo);

    // Removes what dead jobs of this account left beside modelo: the folders whose names begin with
    // modelo's, owned by this user and locked by no one. Whatever stands at modelo's own path, or is
    // another user's, is left alone.
    static void quitarRestos (const juce::File& modelo);

    const juce::File& ruta() const { return carpeta; }

private:
    juce::File carpeta;
    std::optional<Carpeta> abierta;

    JUCE_DECLARE_NON_COPYABLE (CarpetaTrabajo)
};

} // namespace gestor
