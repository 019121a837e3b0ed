#pragma once

#include <base/Resultado.h>
#include <disco/Carpeta.h>
#include <juce_core/juce_core.h>

namespace gestor
{

// The desktop's Trash, laid out as the desktops' file managers keep it: what goes there is
// moved whole into papelera/files under a name no other entry there has, beside
// papelera/info/NAME.trashinfo telling where it came from and when, so that a file manager can put
// it back. The info file is made first, and only where no other stands (O_EXCL), so two programs
// never take one name.
class Papelera
{
public:
    explicit Papelera (const juce::File& papelera);

    // Whether entries of the open folder carpeta go there with a rename: the Trash is on its file
    // system (its folders are made when missing). Moving a bundle to a Trash on another disk would
    // be a whole copy.
    Resultado alcanzaA (const Carpeta& carpeta, const juce::File& enCarpeta) const;

    // Moves the entry `entrada`, right inside the open folder carpeta, into the Trash. On failure it
    // stays where it was, and no info file of it is left.
    Resultado echar (const Carpeta& carpeta, const juce::File& entrada) const;

    // The name the Trash gives the k-th entry of this name (k from 1): "Raz.vst3", "Raz.2.vst3"…
    static juce::String nombreEnPapelera (const juce::String& nombre, int k);

    // The text of an info file: the entry's absolute path, percent-encoded as a URL path, and the
    // local time it was thrown away.
    static juce::String textoInfo (const juce::File& entrada, const juce::Time& cuando);

private:
    const juce::File raiz;
};

} // namespace gestor
