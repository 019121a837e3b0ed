// quorvel-publicar: the maker's last step before uploading a release.
//
//   quorvel-publicar CARPETA SECRETA [DÍAS]
//
// CARPETA holds the draft catalogo.json and every archive it names; SECRETA is the secret key file
// made by `quorvel-firmar clave`. Every archive is checked as the manager will take it, and the
// catalog gets their sizes and sums, the manager's signature, the time of publication and an expiry
// DÍAS later (30 unless given). Then catalogo.json and its signature catalogo.json.firma are written,
// each whole. On any problem it prints one line per problem, writes nothing and exits with 1.

#include "Publicacion.h"
#include <Disco.h>
#include <Fecha.h>
#include <Firma.h>
#include <Json.h>
#include <Texto.h>
#include <sodium.h>

#include <cstdio>

namespace
{
    constexpr int diasPorOmision = 30;
    constexpr int diasMaximos = 3650;

    int fallo (const juce::String& mensaje)
    {
        std::fprintf (stderr, "quorvel-publicar: %s\n", mensaje.toRawUTF8());
        return 1;
    }

    juce::File archivoDe (const char* argumento)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argumento));
    }

    // The draft read as the manager reads a catalog; void when it is no catalog.
    juce::var leerBorrador (const juce::File& archivo)
    {
        juce::MemoryBlock datos;

        if (! archivo.existsAsFile() || ! archivo.loadFileAsData (datos) || datos.isEmpty())
            return {};

        const auto json = gestor::analizarJson (gestor::textoSano (datos.getData(), datos.getSize()));
        return json.getDynamicObject() != nullptr ? json : juce::var();
    }

    juce::MemoryBlock bytesDe (const juce::String& texto)
    {
        return { texto.toRawUTF8(), texto.getNumBytesAsUTF8() };
    }

    int publicar (const juce::File& carpeta, const juce::File& secreta, int dias)
    {
        juce::MemoryBlock clave;

        if (! gestor::firma::leerClave (secreta, gestor::firma::bytesClaveSecreta, clave))
            return fallo (juce::String::fromUTF8 ("clave secreta no válida: ") + secreta.getFullPathName());

        const auto borrador = carpeta.getChildFile ("catalogo.json");
        auto catalogo = leerBorrador (borrador);

        if (catalogo.isVoid())
            return fallo (borrador.getFullPathName() + " no es un objeto JSON");

        const auto trabajo = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quorvel-publicar", {}, false);

        if (trabajo.createDirectory().failed())
            return fallo ("no se puede crear " + trabajo.getFullPathName());

        const auto ahora = gestor::segundosAhora();
        const auto problemas = publicacion::completar (catalogo, carpeta, trabajo, clave, ahora, dias);
        gestor::borrarArbol (trabajo);

        if (! problemas.isEmpty())
        {
            for (const auto& p : problemas)
                std::fprintf (stderr, "%s\n", p.toRawUTF8());

            sodium_memzero (clave.getData(), clave.getSize());
            return 1;
        }

        const auto texto = bytesDe (juce::JSON::toString (catalogo) + "\n");
        const auto firma = gestor::firma::firmar (texto, clave);
        sodium_memzero (clave.getData(), clave.getSize());

        if (auto r = gestor::reemplazarArchivo (borrador, texto, 0644); r.failed())
            return fallo (r.getErrorMessage());

        if (auto r = gestor::reemplazarArchivo (borrador.getSiblingFile ("catalogo.json.firma"), bytesDe (firma + "\n"), 0644); r.failed())
            return fallo (r.getErrorMessage());

        std::printf ("%s\npublicado %s, caduca %s\n", borrador.getFullPathName().toRawUTF8(), catalogo["publicado"].toString().toRawUTF8(),
                     catalogo["caduca"].toString().toRawUTF8());
        return 0;
    }
}

int main (int argc, char** argv)
{
    if (sodium_init() < 0)
        return fallo ("libsodium no arranca");

    const auto dias = argc == 4 ? juce::String (argv[3]) : juce::String (diasPorOmision);

    if ((argc != 3 && argc != 4) || ! dias.containsOnly ("0123456789") || dias.length() > 4 || dias.getIntValue() < 1
        || dias.getIntValue() > diasMaximos)
    {
        std::fprintf (stderr, "uso: quorvel-publicar CARPETA SECRETA [DÍAS]   (DÍAS de 1 a %d; %d si no se da)\n", diasMaximos, diasPorOmision);
        return 2;
    }

    return publicar (archivoDe (argv[1]), archivoDe (argv[2]), dias.getIntValue());
}
