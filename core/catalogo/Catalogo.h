#pragma once

#include <base/Resultado.h>
#include <catalogo/CatalogoFirmado.h>
#include <catalogo/Instalada.h>
#include <juce_core/juce_core.h>

namespace gestor
{

// The system whose plugins and manager this program reads from a catalog.
constexpr const char* sistemaLinux = "Linux";

// The names of a catalog document's keys, as the maker's tool writes them and the program reads them.
namespace claves
{
    constexpr const char* archivo = "archivo";
    constexpr const char* bundle = "bundle";
    constexpr const char* bytes = "bytes";
    constexpr const char* caduca = "caduca";
    constexpr const char* color = "color";
    constexpr const char* descripcion = "descripcion";
    constexpr const char* en = "en";
    constexpr const char* es = "es";
    constexpr const char* firma = "firma";
    constexpr const char* firmas = "firmas";
    constexpr const char* gestor = "gestor";
    constexpr const char* gratis = "gratis";
    constexpr const char* id = "id";
    constexpr const char* imagen = "imagen";
    constexpr const char* nombre = "nombre";
    constexpr const char* novedades = "novedades";
    constexpr const char* plugins = "plugins";
    constexpr const char* publicado = "publicado";
    constexpr const char* sha256 = "sha256";
    constexpr const char* sistemas = "sistemas";
    constexpr const char* version = "version";
}

// One release note of a plugin: the version it belongs to and its text in both languages.
struct Novedad
{
    juce::String version;
    juce::String es;
    juce::String en;
};

// One plugin of the catalog as offered for this system. Copied freely between threads and into cards.
struct Plugin
{
    juce::String id;
    juce::String nombre;
    juce::String descripcionEs;
    juce::String descripcionEn;
    juce::String version;
    juce::String archivo;
    juce::String sha256;     // of the archive, 64 lowercase hex digits; empty when the catalog gives none
    juce::String bundle;
    Instalada instalada;     // found in the VST3 folder, not read from the catalog
    Instalada delSistema;    // found in a system VST3 folder, when the user's holds none
    bool instaladoPorElGestor = false;   // its bundle in the VST3 folder is the one this program placed
    juce::String versionAnterior;        // the version an update kept for going back; empty when none
    juce::String imagen;
    juce::String color;
    bool gratis = false;
    juce::int64 bytes = 0;
    juce::Array<Novedad> novedades;
};

struct Catalogo
{
    juce::Array<Plugin> plugins;
    juce::String versionGestor;
    juce::String archivoGestor;
    juce::String firmaGestor;   // base64 Ed25519 signature of the manager archive's bytes
    std::vector<FirmaDeClave> firmasGestor;   // its further signatures, each by the key it names
    juce::String sumaGestor;    // the manager archive's SHA-256, as a plugin's sha256
    juce::String publicado;     // when the maker published it, and until when it may be believed
    juce::String caduca;
    bool firmado = false;       // its signature was checked: every archive it names must carry a sum
};

// The catalog document in bytes that came from origen: UTF-8, with or without its byte-order
// mark, or UTF-16 after its own. Gives a void value without failing when they hold no JSON
// document at all (nothing, or what analizarJson takes for none, like an error page). Refuses
// the rest of what a maker may get wrong, naming origen and what: the place of a mistake in the
// text as analizarJson names it (a zero byte too), text in another encoding, a document that is an
// array, or a "version" given as anything but text, as in "version": 1.10, which JSON reads as the
// number 1.1 and would never be offered over 1.9. That is looked for in every system and every
// release note, and named by its plugin's id (its name when it has no id), or "gestor" for the
// manager's own.
Resultado analizarCatalogo (const juce::MemoryBlock& bytes, const juce::String& origen, juce::var& json);

// Reads a parsed catalog document for one system. Never fails: whatever is missing or of the wrong
// type reads as empty.
Catalogo leerCatalogo (const juce::var& json, const juce::String& sistema);

// The catalog document that leerCatalogo reads back as this catalog for the system. A text left
// empty is left out, as the reader reads a missing one as empty; what the program finds out for
// itself (what is installed, whether a signature was checked) is not the document's to say.
juce::var escribirCatalogo (const Catalogo& catalogo, const juce::String& sistema);

} // namespace gestor
