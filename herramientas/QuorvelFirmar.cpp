// quorvel-firmar: the maker's tool for signing manager archives.
//
//   quorvel-firmar clave CARPETA                  makes a key pair in CARPETA ("publica", and
//                                                 "secreta" readable by its owner only) and prints
//                                                 the public key, for QUORVEL_CLAVE_PUBLICA
//   quorvel-firmar firmar SECRETA ARCHIVO         prints the signature of ARCHIVO, for the catalog's
//                                                 "gestor" / "sistemas" / "Linux" / "firma"
//   quorvel-firmar comprobar PUBLICA ARCHIVO FIRMA  exits 0 only when FIRMA is ARCHIVO's signature
//                                                 by the key in the file PUBLICA
//   quorvel-firmar conjunto CARPETA N RESERVA_SECRETA DIARIA RESERVA...
//                                                 writes CARPETA/claves-N.json, the set of keys N:
//                                                 the everyday public key DIARIA and the backup
//                                                 public keys RESERVA, signed by RESERVA_SECRETA, a
//                                                 backup key of set N - 1; a key left out is withdrawn

#include <catalogo/ConjuntoClaves.h>
#include <confianza/Firma.h>
#include <disco/Carpeta.h>
#include <sodium.h>

#include <cstdio>

namespace
{
    // The return value is the process's exit code, so a caller can report and leave in one
    // statement: return fallo (...).
    int fallo (const juce::String& mensaje)
    {
        std::fprintf (stderr, "quorvel-firmar: %s\n", mensaje.toRawUTF8());
        return 1;
    }

    // Writes a new file only: an existing key is never overwritten.
    bool escribirNuevo (const juce::File& archivo, const juce::String& texto, mode_t modo)
    {
        // The mode goes in with the creation, so the secret key file does not first appear with
        // wider permissions that are narrowed later.
        auto salida = gestor::Carpeta::actual().crearArchivo (archivo.getFullPathName().toRawUTF8(), modo);
        const auto linea = texto + "\n";
        // The result of cerrar counts too: an error that shows up only on closing must not pass
        // for a written key.
        return salida.valido() && salida.escribir (linea.toRawUTF8(), linea.getNumBytesAsUTF8()) && salida.cerrar();
    }

    // Prints only the public half; the secret one goes nowhere but to its file.
    int crearClave (const juce::File& carpeta)
    {
        const auto publica = carpeta.getChildFile ("publica"), secreta = carpeta.getChildFile ("secreta");

        // Either file alone is enough to refuse, before anything is created or generated, so that
        // halves of two different pairs never end up side by side.
        if (publica.exists() || secreta.exists())
            return fallo ("ya hay una clave en " + carpeta.getFullPathName());

        if (carpeta.createDirectory().failed())
            return fallo ("no se puede crear " + carpeta.getFullPathName());

        // Both blocks must have their full size beforehand: crypto_sign_keypair writes through
        // bare pointers and cannot grow them.
        juce::MemoryBlock clavePublica (gestor::firma::bytesClavePublica), claveSecreta (gestor::firma::bytesClaveSecreta);
        crypto_sign_keypair (static_cast<unsigned char*> (clavePublica.getData()), static_cast<unsigned char*> (claveSecreta.getData()));
        const auto textoPublico = gestor::firma::aBase64 (clavePublica);

        // The order matters: publica is written only once secreta is written and closed, so a
        // failure on the first never leaves a public key whose secret half was lost.
        if (! escribirNuevo (secreta, gestor::firma::aBase64 (claveSecreta), 0600) || ! escribirNuevo (publica, textoPublico, 0644))
            return fallo ("no se puede escribir la clave en " + carpeta.getFullPathName());

        // sodium_memzero rather than memset, which may be optimised away on memory about to be
        // freed. It clears this raw buffer only.
        sodium_memzero (claveSecreta.getData(), claveSecreta.getSize());
        std::printf ("%s\n", textoPublico.toRawUTF8());
        return 0;
    }

    // Only the signature goes to standard output, and errors go to stderr, so a script can capture
    // the output as it is.
    int firmar (const juce::File& secreta, const juce::File& archivo)
    {
        juce::MemoryBlock clave, datos;

        if (! gestor::firma::leerClave (secreta, gestor::firma::bytesClaveSecreta, clave))
            return fallo (juce::String::fromUTF8 ("clave secreta no válida: ") + secreta.getFullPathName());

        // The whole archive is held in memory, because the signature is computed over all its
        // bytes in one call.
        if (! archivo.existsAsFile() || ! archivo.loadFileAsData (datos))
            return fallo ("no se puede leer " + archivo.getFullPathName());

        const auto firma = gestor::firma::firmar (datos, clave);
        // The key has no further use once the signature exists, so it is cleared before printing.
        sodium_memzero (clave.getData(), clave.getSize());
        std::printf ("%s\n", firma.toRawUTF8());
        return 0;
    }

    // Prints nothing on success: the answer is the exit code, 0 or the 1 that fallo returns.
    int comprobar (const juce::File& publica, const juce::File& archivo, const juce::String& firma)
    {
        juce::MemoryBlock clave, datos;

        if (! gestor::firma::leerClave (publica, gestor::firma::bytesClavePublica, clave))
            return fallo (juce::String::fromUTF8 ("clave pública no válida: ") + publica.getFullPathName());

        if (! archivo.existsAsFile() || ! archivo.loadFileAsData (datos))
            return fallo ("no se puede leer " + archivo.getFullPathName());

        // leerClave gives the key as raw bytes, while valida is given it as base64 text, hence the
        // conversion back.
        if (! gestor::firma::valida (datos, firma, gestor::firma::aBase64 (clave)))
            return fallo (juce::String::fromUTF8 ("firma no válida: ") + archivo.getFullPathName());

        return 0;
    }

    // Relative arguments are resolved against the current folder, since juce::File expects
    // absolute paths; getChildFile takes an absolute argument as it stands.
    juce::File archivoDe (const char* argumento)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argumento));
    }

    // A published set is never written over: managers may have walked through it already.
    int publicarConjunto (const juce::File& carpeta, const juce::String& numero, const juce::File& firmante, const juce::Array<juce::File>& publicas)
    {
        if (! numero.containsOnly ("0123456789") || numero.length() > 9 || numero.getIntValue() < 2)
            return fallo (juce::String::fromUTF8 ("número de conjunto no válido: ") + numero + " (el primero, 1, es el de la compilación)");

        gestor::ConjuntoClaves conjunto;
        conjunto.numero = numero.getIntValue();

        for (const auto& archivo : publicas)
        {
            juce::MemoryBlock clave;

            if (! gestor::firma::leerClave (archivo, gestor::firma::bytesClavePublica, clave))
                return fallo (juce::String::fromUTF8 ("clave pública no válida: ") + archivo.getFullPathName());

            const auto texto = gestor::firma::aBase64 (clave);

            // The everyday key alone must never sign the next set.
            if (! conjunto.todas.isEmpty() && texto == conjunto.todas[0])
                return fallo ("la clave de reserva no puede ser la diaria: " + archivo.getFullPathName());

            if (! conjunto.todas.isEmpty())
                conjunto.reserva.addIfNotAlreadyThere (texto);

            conjunto.todas.addIfNotAlreadyThere (texto);
        }

        std::vector<juce::MemoryBlock> secretas (1);

        if (! gestor::firma::leerClave (firmante, gestor::firma::bytesClaveSecreta, secretas[0]))
            return fallo (juce::String::fromUTF8 ("clave secreta no válida: ") + firmante.getFullPathName());

        const auto documento = gestor::escribirConjunto (conjunto, secretas);
        sodium_memzero (secretas[0].getData(), secretas[0].getSize());
        const auto archivo = carpeta.getChildFile (gestor::nombreConjunto (conjunto.numero));

        if (archivo.exists())
            return fallo ("ya existe " + archivo.getFullPathName());

        if (! escribirNuevo (archivo, documento.toString().trimEnd(), 0644))
            return fallo ("no se puede escribir " + archivo.getFullPathName());

        std::printf ("%s\n", archivo.getFullPathName().toRawUTF8());
        return 0;
    }
}

int main (int argc, char** argv)
{
    if (sodium_init() < 0)
        return fallo ("libsodium no arranca");

    const juce::String orden (argc > 1 ? argv[1] : "");

    if (orden == "clave" && argc == 3)
        return crearClave (archivoDe (argv[2]));

    if (orden == "firmar" && argc == 4)
        return firmar (archivoDe (argv[2]), archivoDe (argv[3]));

    if (orden == "comprobar" && argc == 5)
        return comprobar (archivoDe (argv[2]), archivoDe (argv[3]), argv[4]);

    if (orden == "conjunto" && argc >= 7)
    {
        juce::Array<juce::File> publicas;

        for (int i = 5; i < argc; ++i)
            publicas.add (archivoDe (argv[i]));

        return publicarConjunto (archivoDe (argv[2]), argv[3], archivoDe (argv[4]), publicas);
    }

    std::fprintf (stderr, "uso: quorvel-firmar clave CARPETA\n"
                          "     quorvel-firmar firmar SECRETA ARCHIVO\n"
                          "     quorvel-firmar comprobar PUBLICA ARCHIVO FIRMA\n"
                          "     quorvel-firmar conjunto CARPETA N RESERVA_SECRETA DIARIA RESERVA...\n");
    return 2;
}
