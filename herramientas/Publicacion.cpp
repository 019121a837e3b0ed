#include "Publicacion.h"
#include "Consulta.h"
#include <autoactualizacion/Autoactualizacion.h>
#include <base/Fecha.h>
#include <base/Version.h>
#include <catalogo/Catalogo.h>
#include <catalogo/Versiones.h>
#include <confianza/Firma.h>
#include <confianza/Suma.h>
#include <disco/Nombres.h>
#include <instalacion/Instalacion.h>
#include <sistema/Carga.h>
#include <sistema/Elf.h>
#include <zip/Extraccion.h>

#include <algorithm>
#include <sys/stat.h>

namespace publicacion
{

namespace
{
    // What one run shares between its checks. The folders are references and must outlive it. An
    // entry in problemas is a fault of the draft; informe only informs, warnings included.
    struct Revision
    {
        const juce::File& carpeta;
        const juce::File& trabajo;
        juce::StringArray problemas;
        juce::StringArray informe;
        int desempacadas = 0;
    };

    // The first character of an archive's name that its download address would have to carry
    // percent-encoded, told as the maker would say it ("un espacio", "\"#\""); empty when there is
    // none. A web server, a copy on the way or a maker's upload tool may each encode or decode such
    // a name its own way, so only letters, digits and three signs go, with no accent.
    juce::String caracterNoAdmitido (const juce::String& nombre)
    {
        const juce::String admitidos ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-");

        for (auto c : nombre)
            if (! admitidos.containsChar (c))
                return c == ' ' ? juce::String ("un espacio") : "\"" + juce::String::charToString (c) + "\"";

        return {};
    }

    // The archive of one entry of the draft, unpacked into a folder of its own; the empty File
    // after noting the problem.
    juce::File desempacar (const juce::String& quien, const juce::String& archivo, Revision& r)
    {
        if (! gestor::esNombreSimple (archivo))
        {
            r.problemas.add (quien + juce::String::fromUTF8 (": nombre de archivo no válido: \"") + archivo + "\"");
            return {};
        }

        if (const auto cual = caracterNoAdmitido (archivo); cual.isNotEmpty())
        {
            r.problemas.add (quien + ": el nombre de archivo \"" + archivo + "\" lleva " + cual
                             + juce::String::fromUTF8 ("; usa solo letras de la A a la Z, cifras, \".\", \"_\" y \"-\""));
            return {};
        }

        const auto zip = gestor::hijo (r.carpeta, archivo);

        if (! zip.existsAsFile())
        {
            r.problemas.add (quien + ": falta " + archivo + " en " + r.carpeta.getFullPathName());
            return {};
        }

        const auto destino = r.trabajo.getChildFile (juce::String (r.desempacadas++));

        // The tool runs to its end: nothing stops it half-way.
        const gestor::Corte nunca;

        if (auto e = gestor::extraerZip (zip, destino, nunca); e.failed())
        {
            r.problemas.add (quien + ": " + archivo + ": " + e.getErrorMessage());
            return {};
        }

        return destino;
    }

    void anotarArchivo (juce::DynamicObject& sistema, const juce::File& zip)
    {
        sistema.setProperty (gestor::claves::bytes, zip.getSize());
        sistema.setProperty (gestor::claves::sha256, gestor::sumaDe (zip));
    }

    // "dos Raz.vst3", "3 Raz.vst3": more than one of a thing.
    juce::String copias (int cuantas, const juce::String& que)
    {
        return (cuantas == 2 ? juce::String ("dos") : juce::String (cuantas)) + " " + que;
    }

    // The bundles' names, sorted, each told once with how many copies there are of it: "Eco.vst3,
    // dos Raz.vst3".
    juce::String nombresDe (const juce::Array<juce::File>& bundles)
    {
        juce::StringArray nombres;

        for (const auto& b : bundles)
            nombres.add (b.getFileName());

        nombres.sort (false);
        juce::StringArray contados;

        for (int i = 0; i < nombres.size();)
        {
            int veces = 1;

            while (i + veces < nombres.size() && nombres[i + veces] == nombres[i])
                ++veces;

            contados.add (veces == 1 ? nombres[i] : copias (veces, nombres[i]));
            i += veces;
        }

        return contados.isEmpty() ? juce::String ("ninguno") : contados.joinIntoString (", ");
    }

    // The manager looks for the system "Linux" exactly; a key that differs only in case would
    // leave the entry unseen by every Linux user.
    bool sistemaMalEscrito (const juce::String& quien, const juce::var& sistemas, Revision& r)
    {
        auto* todos = sistemas.getDynamicObject();

        if (todos == nullptr || todos->hasProperty (gestor::sistemaLinux))
            return false;

        for (const auto& s : todos->getProperties())
        {
            if (s.name.toString().equalsIgnoreCase (gestor::sistemaLinux))
            {
                r.problemas.add (quien + ": el sistema se llama \"Linux\", no \"" + s.name.toString() + "\"");
                return true;
            }
        }

        return false;
    }

    // "no carga en Ubuntu 22.04 ni en Debian 12": the oldest systems whose C or C++ library is older
    // than version ("GLIBC_2.38", "GLIBCXX_3.4.32"), with verbo saying what fails there; empty
    // when every one has it.
    juce::String dondeFalta (const juce::String& version, const char* verbo)
    {
        const auto deCxx = version.startsWith ("GLIBCXX_");
        const auto numero = version.fromFirstOccurrenceOf ("_", false, false);
        juce::StringArray sistemas;

        for (const auto& s : sistemasMasViejos)
            if (gestor::compararVersiones (numero, deCxx ? s.glibcxx : s.glibc) > 0)
                sistemas.add (s.nombre);

        return sistemas.isEmpty() ? juce::String() : "no " + juce::String (verbo) + " en " + sistemas.joinIntoString (" ni en ");
    }

    // Which version of the C or C++ library a file asks for, and a warning when the oldest systems
    // lack it: a maker builds on a newer system than many users have.
    void informarVersion (const juce::String& quien, const juce::String& archivo, const juce::String& version, const char* verbo, Revision& r)
    {
        const auto necesita = quien + ": " + archivo + " necesita " + version;
        r.informe.add (necesita);

        if (const auto donde = dondeFalta (version, verbo); donde.isNotEmpty())
            r.informe.add ("aviso: " + necesita + "; " + donde);
    }

    // The newest C library the plugin's libraries ask for, told for every plugin, and the newest C++
    // library for those that ask for one.
    void informarBibliotecas (const juce::String& id, const juce::File& bundle, Revision& r)
    {
        if (const auto c = gestor::versionPedida (bundle, "GLIBC_"); c.version.isNotEmpty())
            informarVersion (id, c.biblioteca.getFileName(), c.version, "carga", r);
        else
            r.informe.add (id + juce::String::fromUTF8 (": no pide ninguna versión de GLIBC"));

        if (const auto cxx = gestor::versionPedida (bundle, "GLIBCXX_"); cxx.version.isNotEmpty())
            informarVersion (id, cxx.biblioteca.getFileName(), cxx.version, "carga", r);
    }

    // The same of the manager's executable, which runs here on the maker's newer system but must
    // start on the oldest one too.
    void informarEjecutable (const juce::File& ejecutable, Revision& r)
    {
        const auto elf = gestor::leerElf (ejecutable);

        if (! elf.has_value())
            return;

        for (const auto* familia : { "GLIBC_", "GLIBCXX_" })
            if (const auto version = gestor::masNuevaDe (familia, elf->versionesPedidas); version.isNotEmpty())
                informarVersion ("gestor", nombreEjecutable, version, "arranca", r);
    }

    // The manager keeps each plugin's work folder and settings by its id: a second plugin with the
    // same one (an entry copied for a new plugin, its id left as it was) makes every install of
    // either fail.
    void revisarIds (const juce::Array<juce::var>& plugins, Revision& r)
    {
        juce::StringArray ids, dichos;

        for (const auto& p : plugins)
            ids.add (p[gestor::claves::id].toString());

        for (const auto& id : ids)
        {
            const auto cuantos = static_cast<int> (std::count (ids.begin(), ids.end(), id));

            if (cuantos > 1 && id.isNotEmpty() && ! dichos.contains (id))
            {
                dichos.add (id);
                r.problemas.add (id + ": " + copias (cuantos, "plugins") + " tienen este id; cada uno necesita el suyo");
            }
        }
    }

    void revisarPlugin (const juce::var& plugin, Revision& r)
    {
        const auto id = plugin[gestor::claves::id].toString();
        const auto imagen = plugin[gestor::claves::imagen].toString();

        if (imagen.isNotEmpty() && ! imagen.startsWith ("https://"))
            r.problemas.add (id + ": la imagen " + imagen + " no es https");

        auto* linux = plugin[gestor::claves::sistemas][gestor::sistemaLinux].getDynamicObject();

        if (sistemaMalEscrito (id, plugin[gestor::claves::sistemas], r) || linux == nullptr)
            return;

        if (! gestor::esNombreSimple (id))
            r.problemas.add (id + juce::String::fromUTF8 (": id no válido como nombre de carpeta"));

        const auto archivo = linux->getProperty (gestor::claves::archivo).toString();
        const auto desempacada = desempacar (id, archivo, r);

        if (desempacada == juce::File())
            return;

        const auto esperado = linux->getProperty (gestor::claves::bundle).toString() + ".vst3";
        const auto bundles = gestor::bundlesEn (desempacada);

        if (bundles.size() != 1 || bundles[0].getFileName() != esperado)
        {
            // Copies of the one bundle are named as that: "no Raz.vst3" would read as if it were missing.
            const auto soloCopias = std::all_of (bundles.begin(), bundles.end(), [&] (const auto& b) { return b.getFileName() == esperado; });
            r.problemas.add (id + ": " + archivo + " trae " + nombresDe (bundles) + (soloCopias ? juce::String() : ", no " + esperado));
            return;
        }

        if (auto e = gestor::comprobarArquitectura (bundles[0], esperado); e.failed())
        {
            r.problemas.add (id + ": " + archivo + ": " + e.getErrorMessage());
            return;
        }

        informarBibliotecas (id, bundles[0], r);

        const auto version = linux->getProperty (gestor::claves::version).toString();
        const auto leida = gestor::versionDeBundle (bundles[0]);

        if (! leida.legible())
        {
            r.problemas.add (id + ": " + esperado + juce::String::fromUTF8 (" no dice su versión"));
            return;
        }

        if (leida.version() != version)
        {
            r.problemas.add (id + ": " + esperado + " dice " + leida.version() + juce::String::fromUTF8 (", el catálogo ") + version);
            return;
        }

        anotarArchivo (*linux, gestor::hijo (r.carpeta, archivo));
    }

    // The version the manager gives for --version, on its first line after its name and a blank.
    std::optional<juce::String> versionQueDice (const juce::File& ejecutable, const juce::File& carpeta)
    {
        const auto linea = primeraLinea (ejecutable, { "--version" }, carpeta, msMaximoVersion);
        const auto prefijo = juce::String (nombreEjecutable) + " ";

        // A line as long as the prefix has nothing after the blank, which counts as no version.
        if (! linea || ! linea->startsWith (prefijo) || linea->length() == prefijo.length())
            return {};

        return linea->substring (prefijo.length());
    }

    bool esEjecutable (const juce::File& f)
    {
        // lstat does not follow links, so a link with the executable's name is refused even when
        // it points to a real program. The owner must be allowed to run it.
        struct stat datos {};
        return ::lstat (f.getFullPathName().toRawUTF8(), &datos) == 0 && S_ISREG (datos.st_mode) && (datos.st_mode & S_IXUSR) != 0;
    }

    // The manager's further signatures: each given one must be of these bytes; one the draft kept
    // from the last publication goes once the archive has changed under it. Managers that know sets
    // of keys take a new manager only by a backup key, which the maker keeps offline and signs with
    // there, so the maker is warned when none has.
    void firmarGestor (juce::DynamicObject& linux, const juce::String& archivo, const juce::MemoryBlock& datos, const juce::String& diaria,
                       const FirmasDelGestor& firmas, Revision& r)
    {
        std::vector<gestor::FirmaDeClave> validas;

        for (const auto& dada : firmas.dadas)
        {
            if (! gestor::firma::valida (datos, dada.firma, dada.clave))
                r.problemas.add ("gestor: la firma dada con --firma-gestor para la clave " + dada.clave.trim() + " no es la de " + archivo);
            else
                validas.push_back (dada);
        }

        std::vector<gestor::FirmaDeClave> anteriores;
        const auto dada = [&] (const gestor::FirmaDeClave& una)
        {
            return std::any_of (validas.begin(), validas.end(), [&] (const auto& otra) { return otra.clave.trim() == una.clave.trim(); });
        };

        if (gestor::leerFirmas (linux.getProperty (gestor::claves::firmas), anteriores))
            for (const auto& una : anteriores)
                if (! dada (una) && gestor::firma::valida (datos, una.firma, una.clave))
                    validas.push_back (una);

        if (validas.empty())
            linux.removeProperty (gestor::claves::firmas);
        else
            linux.setProperty (gestor::claves::firmas, gestor::escribirFirmas (validas));

        const auto comoHacerla = "(firma " + archivo + juce::String::fromUTF8 (" sin conexión con quorvel-firmar firmar RESERVA/secreta ") + archivo
                               + " y da la firma con --firma-gestor CLAVE_PUBLICA FIRMA)";

        if (firmas.ultimo.has_value())
        {
            if (! gestor::firmadoPorReserva (datos, diaria, validas, *firmas.ultimo))
                r.informe.add ("aviso: gestor: " + archivo + " no lleva la firma de ninguna clave de reserva de "
                               + gestor::nombreConjunto (firmas.ultimo->numero) + ": los gestores que lo conocen no lo instalan " + comoHacerla);
        }
        else if (validas.empty())
        {
            r.informe.add ("aviso: gestor: " + archivo + " lleva solo la firma de la clave diaria: los gestores hechos con claves de reserva "
                           "no lo instalan " + comoHacerla);
        }
    }

    void revisarGestor (const juce::var& catalogo, const juce::MemoryBlock& claveSecreta, const FirmasDelGestor& firmas, Revision& r)
    {
        auto* linux = catalogo[gestor::claves::gestor][gestor::claves::sistemas][gestor::sistemaLinux].getDynamicObject();

        if (sistemaMalEscrito ("gestor", catalogo[gestor::claves::gestor][gestor::claves::sistemas], r))
            return;

        if (linux == nullptr || linux->getProperty (gestor::claves::archivo).toString().isEmpty())
        {
            if (! firmas.dadas.empty())
                r.problemas.add ("gestor: --firma-gestor sin gestor para Linux en catalogo.json");

            return;
        }

        const auto archivo = linux->getProperty (gestor::claves::archivo).toString();
        const auto desempacada = desempacar ("gestor", archivo, r);

        if (desempacada == juce::File())
            return;

        const auto ejecutable = gestor::buscarEjecutable (desempacada, nombreEjecutable);

        if (! esEjecutable (ejecutable))
        {
            r.problemas.add ("gestor: " + archivo + " no trae el ejecutable " + nombreEjecutable);
            return;
        }

        informarEjecutable (ejecutable, r);

        // A manager that is not of the catalog's version would offer itself again as new once
        // installed, for ever.
        const auto version = catalogo[gestor::claves::gestor][gestor::claves::version].toString();
        const auto dice = versionQueDice (ejecutable, r.trabajo);

        if (! dice)
        {
            r.problemas.add (juce::String ("gestor: ") + nombreEjecutable + juce::String::fromUTF8 (" no dice su versión"));
            return;
        }

        if (*dice != version)
        {
            r.problemas.add (juce::String ("gestor: ") + nombreEjecutable + " dice " + *dice + juce::String::fromUTF8 (", el catálogo ") + version);
            return;
        }

        const auto zip = gestor::hijo (r.carpeta, archivo);
        juce::MemoryBlock datos;

        if (! zip.loadFileAsData (datos))
        {
            r.problemas.add ("gestor: no se puede leer " + archivo);
            return;
        }

        anotarArchivo (*linux, zip);
        const auto diaria = gestor::firma::firmar (datos, claveSecreta);
        linux->setProperty (gestor::claves::firma, diaria);
        firmarGestor (*linux, archivo, datos, diaria, firmas, r);
    }
}

juce::StringArray completar (juce::var& catalogo, const juce::File& carpeta, const juce::File& trabajo,
                             const juce::MemoryBlock& claveSecreta, const FirmasDelGestor& firmasGestor, juce::int64 ahora, int dias,
                             juce::StringArray& informe)
{
    Revision r { carpeta, trabajo, {}, {}, 0 };

    // The draft's "publicado" is when it was last published. One later than this clock means that
    // one of the two clocks is wrong, and a publication dated before it would be refused as old by
    // every user who took that one.
    if (const auto antes = gestor::leerFechaUtc (catalogo[gestor::claves::publicado].toString()); antes && *antes > ahora)
        r.problemas.add (juce::String::fromUTF8 ("catalogo.json se publicó el ") + catalogo[gestor::claves::publicado].toString()
                         + juce::String::fromUTF8 (", después de la hora de este equipo (revisa el reloj; si la que está mal es esa fecha, "
                                                   "borra \"publicado\" de catalogo.json)"));

    if (auto* plugins = catalogo[gestor::claves::plugins].getArray())
    {
        revisarIds (*plugins, r);

        for (const auto& p : *plugins)
            revisarPlugin (p, r);
    }

    revisarGestor (catalogo, claveSecreta, firmasGestor, r);

    if (auto* raiz = catalogo.getDynamicObject())
    {
        raiz->setProperty (gestor::claves::publicado, gestor::escribirFechaUtc (ahora));
        raiz->setProperty (gestor::claves::caduca, gestor::escribirFechaUtc (ahora + (juce::int64) dias * 86400));
    }

    informe = r.informe;
    return r.problemas;
}

} // namespace publicacion
