#pragma once

#include <base/Idioma.h>
#include <juce_core/juce_core.h>

namespace gestor
{

// How a step or a job ended: done, or a failure with the text the user reads and its kind. Callers
// decide by the kind; the text is only ever shown, exactly as it was made.
class Resultado
{
public:
    enum class Tipo
    {
        ninguno,       // done
        otro,          // a failure whose text says it all
        cancelado,     // stopped because it was asked to: nothing to report
        sinConexion,   // no network at all: no route to the host, or no name server that answers
        interrumpido,  // a transfer broke off, stalled or timed out: another try may get through
        sinServidor,   // nothing at the host took the connection: its server is down, or starting again
        portal,        // the network answered with a page of its own (a login page) where a document was asked for
        publicando,    // the maker's files disagree as they do halfway through a publication: worth asking again soon
        claveDesconocida, // signed only by keys this manager was not built with: a newer manager knows them
        ilegible,      // what was to be read was empty, no document at all, or could not be read
        discoLleno,    // the disk a file was written to had no room left for it
        sinEscritura,  // the folder refused the write as it stands: another account's, read-only, not a folder…
        papeleraEnOtroDisco, // the Trash is on another file system than what was to go there: it would be a whole copy
        http           // the server answered with a status other than 200, which estado() gives
    };

    static Resultado ok() { return {}; }
    static Resultado fallo (const juce::String& texto) { return { Tipo::otro, texto, 0 }; }
    static Resultado fallo (Tipo tipo, const juce::String& texto) { return { tipo, texto, 0 }; }
    static Resultado http (int estado, const juce::String& texto) { return { Tipo::http, texto, estado }; }

    bool wasOk() const noexcept { return clase == Tipo::ninguno; }
    bool failed() const noexcept { return clase != Tipo::ninguno; }
    Tipo tipo() const noexcept { return clase; }
    bool es (Tipo t) const noexcept { return clase == t; }

    // The status of an answer other than 200; 0 for every other kind.
    int estado() const noexcept { return estadoHttp; }

    const juce::String& getErrorMessage() const noexcept { return texto; }

private:
    Resultado() = default;
    Resultado (Tipo t, const juce::String& x, int e) : clase (t), texto (x), estadoHttp (e) {}

    Tipo clase = Tipo::ninguno;
    juce::String texto;
    int estadoHttp = 0;
};

// The outcome of a job that stopped because it was asked to, whichever of its steps noticed.
inline Resultado cancelado()
{
    return Resultado::fallo (Resultado::Tipo::cancelado, "cancelado");
}

// A transfer that broke off, stalled or timed out, as texto says.
inline Resultado interrumpido (const juce::String& texto)
{
    return Resultado::fallo (Resultado::Tipo::interrumpido, texto);
}

// A write that found no room left on the disk of donde, a file or the folder it was written in.
inline Resultado discoLleno (const juce::File& donde)
{
    return Resultado::fallo (Resultado::Tipo::discoLleno, texto ("Disk full: ", "Disco lleno: ") + donde.getFullPathName());
}

} // namespace gestor
