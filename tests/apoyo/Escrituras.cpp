/*
 * Builds a strace command line, reads the record it leaves and checks that replaced files were
 * made durable in the right order. bajoStrace and leer belong together: the parser relies on the
 * process id that -f puts before each line and on the paths that -y adds to descriptors. leer
 * turns the text into a list of events, and reemplazosSinOrden takes each rename or link in it,
 * looking backwards for the sync of the data and forwards for the sync of the folder. Positions in
 * that list are therefore what the verdict rests on.
 */
#include "Escrituras.h"
#include "Proceso.h"

#include <map>
#include <vector>

namespace escrituras
{

namespace
{
    const juce::File strace ("/usr/bin/strace");

    enum class Tipo { crea, sincroniza, sincronizaDisco, renombra, enlaza };

    // One call that succeeded: what it made, synced or renamed, by whole paths.
    struct Evento
    {
        Tipo tipo;
        juce::String ruta;      // made or synced; for a rename or a link, its source
        juce::String destino;   // for a rename or a link
        juce::String linea;
    };

    // The arguments of a call as strace writes them, split at the commas between them.
    juce::StringArray argumentosDe (const juce::String& texto)
    {
        juce::StringArray partes;
        juce::String actual;
        bool enCadena = false;
        int angulos = 0, parentesis = 0;

        for (auto p = texto.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (enCadena)
            {
                actual << c;

                // The character after a backslash is copied unexamined, so an escaped quote does
                // not end the string.
                if (c == '\\' && ! (p + 1).isEmpty())
                    actual << *++p;
                else if (c == '"')
                    enCadena = false;

                continue;
            }

            if (c == '"')
                enCadena = true;
            else if (c == '<')
                ++angulos;
            else if (c == '>')
                --angulos;
            else if (c == '(' || c == '{' || c == '[')
                ++parentesis;
            else if (c == ')' || c == '}' || c == ']')
                --parentesis;

            if (c == ',' && angulos == 0 && parentesis == 0)
            {
                partes.add (actual.trim());
                actual.clear();
                continue;
            }

            actual << c;
        }

        partes.add (actual.trim());
        return partes;
    }

    // The path an argument names: a descriptor strace decorates with its path, or a quoted name.
    juce::String rutaDe (const juce::String& argumento)
    {
        if (argumento.startsWithChar ('"'))
            return argumento.substring (1, argumento.length() - 1).replace ("\\\"", "\"").replace ("\\\\", "\\");

        // From the first "<" to the last ">", so 5</tmp/x> gives /tmp/x, and a ">" within the path
        // is kept.
        return argumento.fromFirstOccurrenceOf ("<", false, false).upToLastOccurrenceOf (">", false, false);
    }

    // An absolute name ignores the folder, as the kernel does for the calls that take a folder
    // descriptor.
    juce::String unida (const juce::String& carpeta, const juce::String& nombre)
    {
        return nombre.startsWithChar ('/') ? nombre : carpeta + "/" + nombre;
    }

    // The successful calls of a record, in the order they ended; a call another thread cut in two
    // is read whole.
    std::vector<Evento> leer (const juce::File& registro)
    {
        std::vector<Evento> eventos;
        // The opening half of a cut call, by process id; one is enough for each, since a thread is
        // inside one call at a time.
        std::map<juce::String, juce::String> empezadas;

        for (auto linea : juce::StringArray::fromLines (registro.loadFileAsString()))
        {
            const auto pid = linea.upToFirstOccurrenceOf (" ", false, false);
            linea = linea.fromFirstOccurrenceOf (" ", false, false).trim();

            if (linea.contains ("<unfinished ...>"))
            {
                empezadas[pid] = linea.upToFirstOccurrenceOf ("<unfinished ...>", false, false);
                continue;
            }

            if (linea.startsWith ("<..."))
            {
                // "fsync(5</tmp/x>" and "<... fsync resumed>) = 0" join into "fsync(5</tmp/x>) =
                // 0", placed where the call ended.
                linea = empezadas[pid] + linea.fromFirstOccurrenceOf ("resumed>", false, false);
                empezadas.erase (pid);
            }

            // "NAME(ARGUMENTS) = RESULT"; a call resumed keeps blanks before its result.
            const auto abre = linea.indexOfChar ('(');
            const auto igual = linea.lastIndexOf (" = ");

            // Drops lines that are not calls, such as signals and exits; a missing " = " gives -1
            // and falls here too.
            if (abre <= 0 || igual < abre)
                continue;

            const auto antes = linea.substring (0, igual).trimEnd();
            const auto llamada = linea.substring (0, abre);
            const auto resultado = linea.substring (igual + 3).trim();

            // A result that starts with "-" is a failed call, and "?" one that never returned:
            // neither proves anything about the disk.
            if (! antes.endsWithChar (')') || resultado.startsWithChar ('-') || resultado.startsWith ("?"))
                continue;

            // For "fsync(5</tmp/x>) = 0" this passes on "5</tmp/x>", without the outer
            // parentheses.
            const auto a = argumentosDe (antes.substring (abre + 1, antes.length() - 1));

            // O_CREAT counts as making the file even if it already existed, so data written after
            // this open needs a sync of its own.
            if (llamada == "openat" && a.size() >= 3 && a[2].contains ("O_CREAT"))
                eventos.push_back ({ Tipo::crea, unida (rutaDe (a[0]), rutaDe (a[1])), {}, linea });
            else if (llamada == "mkdirat" && a.size() >= 2)
                eventos.push_back ({ Tipo::crea, unida (rutaDe (a[0]), rutaDe (a[1])), {}, linea });
            else if ((llamada == "fsync" || llamada == "fdatasync") && a.size() == 1)
                eventos.push_back ({ Tipo::sincroniza, rutaDe (a[0]), {}, linea });
            else if (llamada == "syncfs")
                eventos.push_back ({ Tipo::sincronizaDisco, rutaDe (a[0]), {}, linea });
            else if (llamada == "rename" && a.size() == 2)
                eventos.push_back ({ Tipo::renombra, rutaDe (a[0]), rutaDe (a[1]), linea });
            else if ((llamada == "renameat" || llamada == "renameat2") && a.size() >= 4)
                eventos.push_back ({ Tipo::renombra, unida (rutaDe (a[0]), rutaDe (a[1])), unida (rutaDe (a[2]), rutaDe (a[3])), linea });
            else if (llamada == "linkat" && a.size() >= 4)
                eventos.push_back ({ Tipo::enlaza, unida (rutaDe (a[0]), rutaDe (a[1])), unida (rutaDe (a[2]), rutaDe (a[3])), linea });
        }

        return eventos;
    }

    // True at any depth below carpeta, but not for carpeta itself.
    bool dentroDe (const juce::String& ruta, const juce::File& carpeta)
    {
        return juce::File (ruta).isAChildOf (carpeta);
    }
}

juce::String falta()
{
    if (! strace.existsAsFile())
        return "strace (scripts/preparar.sh --pruebas installs it)";

    // Finding strace is not enough, as a system can forbid tracing: it is tried on a program that
    // does nothing, whose exit code 0 strace passes on.
    Proceso prueba ({ strace.getFullPathName(), "-qq", "-o", "/dev/null", "/bin/true" });

    if (! prueba.esperarFin (10000) || prueba.codigo() != 0)
        return "a system that lets strace follow a process";

    return {};
}

juce::StringArray bajoStrace (const juce::StringArray& orden, const juce::File& registro)
{
    // LeakSanitizer cannot work in a traced process: the sanitized build's programs run without it.
    const auto asan = juce::SystemStats::getEnvironmentVariable ("ASAN_OPTIONS", {});
    // -E sets the variable for the traced program alone. Options already there are kept in front:
    // "a=1" becomes "a=1:detect_leaks=0".
    juce::StringArray linea { strace.getFullPathName(), "-f", "-y", "-qq", "-o", registro.getFullPathName(),
                              "-e", "trace=openat,mkdirat,fsync,fdatasync,syncfs,rename,renameat,renameat2,linkat",
                              "-E", "ASAN_OPTIONS=" + asan + (asan.isEmpty() ? "" : ":") + "detect_leaks=0" };
    linea.addArray (orden);
    return linea;
}

juce::StringArray reemplazosSinOrden (const juce::File& registro, const juce::File& raiz, const juce::Array<juce::File>& fuera,
                                      juce::StringArray& nombresVistos)
{
    // An unreadable or empty record gives no events and so no complaints: only nombresVistos shows
    // that something was checked.
    const auto eventos = leer (registro);
    juce::StringArray faltas;

    for (size_t i = 0; i < eventos.size(); ++i)
    {
        const auto& e = eventos[i];

        if (e.tipo != Tipo::renombra && e.tipo != Tipo::enlaza)
            continue;

        const juce::File destino (e.destino);
        const juce::File origen (e.ruta);
        const auto nombre = destino.getFileName();

        // A destination that starts with a dot is a working copy, not yet a name that anyone
        // reads, so its order is not judged.
        if (! dentroDe (e.destino, raiz) || nombre.startsWithChar ('.')
            || std::any_of (fuera.begin(), fuera.end(), [&] (const juce::File& f) { return dentroDe (e.destino, f); }))
            continue;

        // The program's hidden names may carry a mark of the placement's own after a "-".
        const auto sinMarca = [] (const juce::String& n)
        {
            // Six characters and their dash make the 7 dropped: ".a.txt.quorvel-nuevo-Ab12Cd"
            // becomes ".a.txt.quorvel-nuevo".
            return n.matchesWildcard ("*.quorvel-*-??????", false) ? n.dropLastCharacters (7) : n;
        };

        // A copy set aside, put back or set aside itself, is no new content.
        if (sinMarca (origen.getFileName()).endsWith (".quorvel-viejo") || origen.getFileName() == nombre + ".old"
            || (nombre.endsWith (".old") && origen.getFileName() == nombre.dropLastCharacters (4))
            || (nombre.endsWith (".old") && origen.getFileName() == "." + nombre.dropLastCharacters (4) + ".quorvel-nuevo"))
            continue;

        // Noted before the checks, so a replacement that breaks the rules still counts as reached.
        nombresVistos.add (e.destino);

        // For /d/a.txt the source has to be /d/.a.txt.quorvel-nuevo, with or without a mark. Any
        // other source is reported once, and its syncs are not examined.
        if (origen.getParentDirectory() != destino.getParentDirectory() || sinMarca (origen.getFileName()) != "." + nombre + ".quorvel-nuevo")
        {
            faltas.add (e.destino + " was put in place from " + e.ruta + ", not from the program's hidden copy: " + e.linea);
            continue;
        }

        // Ends as the last event before the rename that made the hidden copy or moved something to
        // its name; it stays 0, the start of the record, when there is none.
        size_t hecho = 0;

        for (size_t j = 0; j < i; ++j)
            if ((eventos[j].tipo == Tipo::crea && eventos[j].ruta == e.ruta) || (eventos[j].tipo == Tipo::renombra && eventos[j].destino == e.ruta))
                hecho = j;

        bool datos = false;

        // Starting at hecho leaves out syncs of an earlier copy of the same name: with made,
        // synced, made again, renamed, the sync at 1 comes before hecho at 2 and the replacement
        // is reported.
        for (auto j = hecho; j < i; ++j)
            datos = datos || (eventos[j].tipo == Tipo::sincroniza && eventos[j].ruta == e.ruta) || eventos[j].tipo == Tipo::sincronizaDisco;

        bool carpeta = false;

        // Only events after the rename count, since an earlier sync of the folder cannot include
        // the new name. One sync may serve several replacements made before it.
        for (auto j = i + 1; j < eventos.size(); ++j)
            carpeta = carpeta || (eventos[j].tipo == Tipo::sincroniza && juce::File (eventos[j].ruta) == destino.getParentDirectory());

        if (! datos)
            faltas.add (e.destino + " took its name before its data reached the disk: " + e.linea);

        if (! carpeta)
            faltas.add (e.destino + ": its folder was not forced to disk after the name changed: " + e.linea);
    }

    return faltas;
}

} // namespace escrituras
