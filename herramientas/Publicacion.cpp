#include "Publicacion.h"
#include "Consulta.h"
#include <autoactualizacion/Autoactualizacion.h>
#include <base/Fecha.h>
#include <base/Version.h>
#include <catalogo/Versiones.h>
#include <confianza/Firma.h>
#include <confianza/Suma.h>
#include <disco/Nombres.h>
#include <instalacion/Instalacion.h>
#include <sistema/Carga.h>
#include <sistema/Elf.h>
#include <zip/Extraccion.h>

#include <sys/stat.h>

namespace publicacion
{

namespace
{
    struct Revision
    {
        const juce::File& carpeta;
        const juce::File& trabajo;
        juce::StringArray problemas;
        juce::StringArray informe;
        int desempacadas = 0;
    };

    // The archive of one entry of the draft, unpacked into a folder of its own; the empty File
    // after noting the problem.
    juce::File desempacar (const juce::String& quien, const juce::String& archivo, Revision& r)
    {
        if (! gestor::esNombreSimple (archivo))
        {
            r.problemas.add (quien + juce::String::fromUTF8 (": nombre de archivo no válido: \"") + archivo + "\"");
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

    juce::String nombresDe (const juce::Array<juce::File>& bundles)
    {
        juce::StringArray nombres;

        for (const auto& b : bundles)
            nombres.add (b.getFileName());

        nombres.sort (false);
        return nombres.isEmpty() ? juce::String ("ninguno") : nombres.joinIntoString (", ");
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

    // The newest C library the plugin's libraries ask for, told for every plugin, and a warning when
    // the systems the manager itself starts on lack it: a maker builds on a newer system than many users have.
    void informarGlibc (const juce::String& id, const juce::File& bundle, Revision& r)
    {
        const auto pedida = gestor::glibcPedida (bundle);
        const auto& masNueva = pedida.version;
        const auto deQuien = pedida.biblioteca.getFileName();

        if (masNueva.isEmpty())
        {
            r.informe.add (id + juce::String::fromUTF8 (": no pide ninguna versión de GLIBC"));
            return;
        }

        r.informe.add (id + ": " + deQuien + " necesita " + masNueva);

        if (gestor::compararVersiones (masNueva.substring (6), glibcDelGestor) > 0)
            r.informe.add ("aviso: " + id + ": " + deQuien + " necesita " + masNueva + "; no carga en Ubuntu 22.04 ni en Debian 12");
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
            r.problemas.add (id + ": " + archivo + " trae " + nombresDe (bundles) + ", no " + esperado);
            return;
        }

        if (auto e = gestor::comprobarArquitectura (bundles[0], esperado); e.failed())
        {
            r.problemas.add (id + ": " + archivo + ": " + e.getErrorMessage());
            return;
        }

        informarGlibc (id, bundles[0], r);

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

        if (! linea || ! linea->startsWith (prefijo) || linea->length() == prefijo.length())
            return {};

        return linea->substring (prefijo.length());
    }

    bool esEjecutable (const juce::File& f)
    {
        struct stat datos {};
        return ::lstat (f.getFullPathName().toRawUTF8(), &datos) == 0 && S_ISREG (datos.st_mode) && (datos.st_mode & S_IXUSR) != 0;
    }

    void revisarGestor (const juce::var& catalogo, const juce::MemoryBlock& claveSecreta, Revision& r)
    {
        auto* linux = catalogo[gestor::claves::gestor][gestor::claves::sistemas][gestor::sistemaLinux].getDynamicObject();

        if (sistemaMalEscrito ("gestor", catalogo[gestor::claves::gestor][gestor::claves::sistemas], r) || linux == nullptr
            || linux->getProperty (gestor::claves::archivo).toString().isEmpty())
            return;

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
        linux->setProperty (gestor::claves::firma, gestor::firma::firmar (datos, claveSecreta));
    }
}

juce::StringArray completar (juce::var& catalogo, const juce::File& carpeta, const juce::File& trabajo,
                             const juce::MemoryBlock& claveSecreta, juce::int64 ahora, int dias, juce::StringArray& informe)
{
    Revision r { carpeta, trabajo, {}, {}, 0 };

    // The draft's "publicado" is when it was last published. One later than this clock means that
    // one of the two clocks is wrong, and a publication dated before it would be refused as old by
    // every user who took that one.
    if (const auto antes = gestor::leerFechaUtc (catalogo[gestor::claves::publicado].toString()); antes && *antes > ahora)
        r.problemas.add (juce::String::fromUTF8 ("catalogo.json se publicó el ") + catalogo[gestor::claves::publicado].toString()
                         + juce::String::fromUTF8 (", después de la hora de este equipo (revisa el reloj)"));

    if (auto* plugins = catalogo[gestor::claves::plugins].getArray())
        for (const auto& p : *plugins)
            revisarPlugin (p, r);

    revisarGestor (catalogo, claveSecreta, r);

    if (auto* raiz = catalogo.getDynamicObject())
    {
        raiz->setProperty (gestor::claves::publicado, gestor::escribirFechaUtc (ahora));
        raiz->setProperty (gestor::claves::caduca, gestor::escribirFechaUtc (ahora + (juce::int64) dias * 86400));
    }

    informe = r.informe;
    return r.problemas;
}

} // namespace publicacion
