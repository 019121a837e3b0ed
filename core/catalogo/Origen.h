#pragma once

#include <juce_core/juce_core.h>

namespace gestor
{

// Where the catalog comes from: an address on the web, or a file of the user's, as the command line
// named it. Made once; every rule that depends on which it is asks it.
class Origen
{
public:
    // texto is an address when it starts with "http://" or "https://", exactly so; anything else is
    // a file path, taken from the working folder as it is at this moment.
    explicit Origen (const juce::String& texto);

    // The maker's own catalog, "catalogo.json" in its download folder.
    static Origen delFabricante();

    // The one "--catalogo" names, or the maker's when it names none (empty).
    static Origen pedido (const juce::String& rutaCatalogo);

    bool esWeb() const noexcept { return web; }

    // The address, or the path, as it was given: what the user's notices name.
    const juce::String& texto() const noexcept { return dado; }

    // The file a local catalog is read from, by its whole path; none for an address.
    const juce::File& archivo() const noexcept { return local; }

    // What the status line names as the place checked: the host of an address, the name of a file.
    juce::String nombre() const;

    // What tells this origin from any other across starts: the address, or the file's whole path.
    juce::String clave() const;

    // The folder the catalog's archives are in, beside it: the address of its web folder, ending in
    // "/", or the local file's folder.
    juce::String carpeta() const;

    // The archive called nombre (a plain name) in that folder.
    juce::URL direccionDe (const juce::String& nombre) const;

private:
    juce::String dado;
    bool web;
    juce::File local;
};

} // namespace gestor
