// quorvel-publicar: the maker's last step before uploading a release.
//
//   quorvel-publicar CARPETA SECRETA [DÍAS] [--otra-clave SECRETA]... [--firma-gestor CLAVE_PUBLICA FIRMA]...
//
// CARPETA holds the draft catalogo.json and every archive it names; SECRETA is the secret key file
// made by `quorvel-firmar clave`. Each --otra-clave signs the catalog too, for managers built with
// that key: the first key alone signs the manager's archive and catalogo.json.firma, and the signed
// document lists every key's signature. Each --firma-gestor gives a signature of the manager's
// archive made apart by a backup key (`quorvel-firmar firmar`, on the computer that keeps it), which
// is checked and goes into the catalog's list of the archive's signatures. Every archive is checked as the manager will take it, and the
// catalog gets their sizes and sums, the manager's signature, the time of publication and an expiry
// DÍAS later (30 unless given). When all is well, for each plugin it prints the newest GLIBC version
// its libraries ask for, and the newest GLIBCXX one when they ask for any, and the same of the
// manager's executable, each with a warning line when the oldest systems the manager runs on lack it.
// Then catalogo.json, its signature catalogo.json.firma and the two in one signed document,
// catalogo.firmado.json (which managers read first), are written together: either all are new or
// all are as they were. On any problem it prints one line per problem, writes nothing and exits
// with 1.

#include "Publicacion.h"
#include <base/Fecha.h>
#include <catalogo/Catalogo.h>
#include <catalogo/CatalogoFirmado.h>
#include <catalogo/ConjuntoClaves.h>
#include <confianza/Firma.h>
#include <disco/Disco.h>
#include <sodium.h>

#include <cstdio>
#include <cstdlib>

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

    // The draft read as the manager reads a catalog, refused for the same mistakes; each way of
    // finding no draft at all is told apart.
    gestor::Resultado leerBorrador (const juce::File& carpeta, juce::var& catalogo)
    {
        const auto borrador = carpeta.getChildFile ("catalogo.json");
        juce::MemoryBlock datos;

        if (! carpeta.isDirectory())
            return gestor::Resultado::fallo ("no existe la carpeta " + carpeta.getFullPathName());

        if (! borrador.exists())
            return gestor::Resultado::fallo ("falta catalogo.json en " + carpeta.getFullPathName());

        if (! borrador.existsAsFile() || ! borrador.loadFileAsData (datos))
            return gestor::Resultado::fallo ("no se puede leer " + borrador.getFullPathName());

        if (auto r = gestor::analizarCatalogo (datos, borrador.getFullPathName(), catalogo); r.failed())
            return r;

        if (! catalogo.isObject())
            return gestor::Resultado::fallo (borrador.getFullPathName() + " no es un objeto JSON");

        return gestor::Resultado::ok();
    }

    gestor::Resultado leerClaveSecreta (const juce::File& secreta, juce::MemoryBlock& clave)
    {
        // A folder opens for reading too, but reads nothing.
        if (! secreta.existsAsFile() || ! juce::FileInputStream (secreta).openedOk())
            return gestor::Resultado::fallo ("no se puede leer la clave secreta " + secreta.getFullPathName());

        if (! gestor::firma::leerClave (secreta, gestor::firma::bytesClaveSecreta, clave))
            return gestor::Resultado::fallo (juce::String::fromUTF8 ("clave secreta no válida: ") + secreta.getFullPathName());

        return gestor::Resultado::ok();
    }

    juce::MemoryBlock bytesDe (const juce::String& texto)
    {
        return { texto.toRawUTF8(), texto.getNumBytesAsUTF8() };
    }

    // The catalog as the maker's other tools and the web server expect a text file: lines ending in LF.
    juce::MemoryBlock textoDe (const juce::var& catalogo)
    {
        juce::MemoryOutputStream texto;
        texto.setNewLineString ("\n");
        juce::JSON::writeToStream (texto, catalogo, juce::JSON::FormatOptions {}.withSpacing (juce::JSON::Spacing::multiLine));
        texto << "\n";
        return texto.getMemoryBlock();
    }

    // A folder of this user's alone, made under a name nobody else can have taken: the manager
    // unpacked in it is run.
    juce::File carpetaPrivada()
    {
        auto plantilla = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("quorvel-publicar-XXXXXX").getFullPathName().toStdString();
        return ::mkdtemp (plantilla.data()) != nullptr ? juce::File (juce::String::fromUTF8 (plantilla.c_str())) : juce::File();
    }

    // The secret keys, the first of them the one older managers were built with; wiped once used.
    struct Claves
    {
        ~Claves()
        {
            for (auto& clave : secretas)
                sodium_memzero (clave.getData(), clave.getSize());
        }

        std::vector<juce::MemoryBlock> secretas;
    };

    // The number of the newest set of keys published in carpeta, which the signed document announces;
    // 0 for none.
    int ultimoConjunto (const juce::File& carpeta)
    {
        auto numero = 1;

        while (carpeta.getChildFile (gestor::nombreConjunto (numero + 1)).existsAsFile())
            ++numero;

        return numero > 1 ? numero : 0;
    }

    int publicar (const juce::File& carpeta, const juce::Array<juce::File>& archivosClave, publicacion::FirmasDelGestor firmasGestor, int dias)
    {
        juce::var catalogo;

        if (auto r = leerBorrador (carpeta, catalogo); r.failed())
            return fallo (r.getErrorMessage());

        const auto conjunto = ultimoConjunto (carpeta);

        if (conjunto > 0)
        {
            const auto documento = carpeta.getChildFile (gestor::nombreConjunto (conjunto));
            juce::MemoryBlock datos;

            if (! documento.loadFileAsData (datos) || ! gestor::leerConjuntoSinComprobar (datos, firmasGestor.ultimo.emplace()))
                return fallo (juce::String::fromUTF8 ("Conjunto de claves no válido: ") + documento.getFullPathName());
        }

        Claves claves;

        for (const auto& archivo : archivosClave)
        {
            if (auto r = leerClaveSecreta (archivo, claves.secretas.emplace_back()); r.failed())
                return fallo (r.getErrorMessage());
        }

        const auto& clave = claves.secretas.front();

        const auto borrador = carpeta.getChildFile ("catalogo.json");

        const auto trabajo = carpetaPrivada();

        if (trabajo == juce::File())
            return fallo ("no se puede crear una carpeta en " + juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName());

        const auto ahora = gestor::segundosAhora();
        juce::StringArray informe;
        const auto problemas = publicacion::completar (catalogo, carpeta, trabajo, clave, firmasGestor, ahora, dias, informe);
        gestor::borrarArbol (trabajo);

        if (! problemas.isEmpty())
        {
            for (const auto& p : problemas)
                std::fprintf (stderr, "%s\n", p.toRawUTF8());

            return 1;
        }

        gestor::DocumentoFirmado documento;
        documento.bytes = textoDe (catalogo);
        documento.firma = gestor::firma::firmar (documento.bytes, clave);
        documento.conjunto = conjunto;
        const auto& texto = documento.bytes;
        const auto& firma = documento.firma;

        for (const auto& secreta : claves.secretas)
            documento.firmas.push_back ({ gestor::firma::publicaDe (secreta), gestor::firma::firmar (texto, secreta) });

        // The two files stay for the managers that read no signed document.
        if (auto r = gestor::reemplazarJuntos (carpeta, { { "catalogo.json", texto }, { "catalogo.json.firma", bytesDe (firma + "\n") },
                                                          { gestor::nombreFirmado ("catalogo.json"), gestor::escribirFirmado (documento) } },
                                               0644);
            r.failed())
            return fallo (r.getErrorMessage());

        for (const auto& linea : informe)
            std::printf ("%s\n", linea.toRawUTF8());

        std::printf ("%s\npublicado %s, caduca %s\n", borrador.getFullPathName().toRawUTF8(), catalogo[gestor::claves::publicado].toString().toRawUTF8(),
                     catalogo[gestor::claves::caduca].toString().toRawUTF8());
        return 0;
    }
}

int main (int argc, char** argv)
{
    if (sodium_init() < 0)
        return fallo ("libsodium no arranca");

    juce::StringArray posicionales;
    juce::Array<juce::File> claves;
    publicacion::FirmasDelGestor firmasGestor;

    for (int i = 1; i < argc; ++i)
    {
        if (juce::String (argv[i]) == "--otra-clave" && i + 1 < argc)
            claves.add (archivoDe (argv[++i]));
        else if (juce::String (argv[i]) == "--firma-gestor" && i + 2 < argc)
        {
            firmasGestor.dadas.push_back ({ juce::String::fromUTF8 (argv[i + 1]), juce::String::fromUTF8 (argv[i + 2]) });
            i += 2;
        }
        else
            posicionales.add (juce::String::fromUTF8 (argv[i]));
    }

    const auto dias = posicionales.size() == 3 ? posicionales[2] : juce::String (diasPorOmision);

    if ((posicionales.size() != 2 && posicionales.size() != 3) || ! dias.containsOnly ("0123456789") || dias.length() > 4
        || dias.getIntValue() < 1 || dias.getIntValue() > diasMaximos)
    {
        std::fprintf (stderr, "uso: quorvel-publicar CARPETA SECRETA [DÍAS] [--otra-clave SECRETA]... [--firma-gestor CLAVE_PUBLICA FIRMA]...   "
                              "(DÍAS de 1 a %d; %d si no se da)\n",
                      diasMaximos, diasPorOmision);
        return 2;
    }

    claves.insert (0, archivoDe (posicionales[1].toRawUTF8()));
    return publicar (archivoDe (posicionales[0].toRawUTF8()), claves, firmasGestor, dias.getIntValue());
}
