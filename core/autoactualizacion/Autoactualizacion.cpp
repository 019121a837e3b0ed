#include "Autoactualizacion.h"
#include <base/Resultado.h>
#include <catalogo/ConjuntoClaves.h>
#include <confianza/Firma.h>
#include <confianza/Suma.h>
#include <disco/Carpeta.h>
#include <disco/CarpetaTrabajo.h>
#include <disco/Disco.h>
#include <disco/Nombres.h>
#include <red/Descarga.h>
#include <sistema/Lanzamiento.h>
#include <zip/Extraccion.h>

#include <base/Programa.h>
#include <sistema/Carga.h>
#include <sistema/Elf.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gestor
{

namespace
{
    // A manager archive is read whole to check its signature; anything far larger is no manager.
    constexpr juce::int64 tamanoMaximoArchivo = 512 * 1024 * 1024;

    // A manager answers --version at once; the margin is for a busy machine, as the publishing
    // tool's.
    constexpr int plazoVersion = 10000;

    // How long a new manager may take to show its window and say so; a busy machine takes seconds.
    constexpr int plazoArranque = 30000;

    // The variable that names the file a new manager makes once it is up.
    constexpr const char* variableArranque = "QUORVEL_AVISAR_ARRANQUE";

    Resultado noActualiza (const juce::String& motivo)
    {
        return Resultado::fallo ("No se puede actualizar: " + motivo);
    }

    // Why the new manager, in the hidden sibling of the executable, does not answer its --version
    // here: another machine's program, a C library newer than this system's, or what went wrong.
    Resultado porQueNoArranca (const Autoactualizacion& como, const Resultado& ejecucion, const Salida& salida)
    {
        const auto elf = leerElf (hermanoNuevo (como.ejecutable));
        const auto deGestor = "el gestor " + como.version;

        if (! elf.has_value() || ! elf->programaX86_64)
            return noActualiza (deGestor + " no es un programa para Linux x86-64");

        if (const auto glibc = glibcMasNueva (faltasEnLista (salida.texto).versiones); glibc.isNotEmpty())
            return noActualiza (juce::String::fromUTF8 ("este sistema es demasiado antiguo para ") + deGestor + " (necesita " + glibc + ")");

        if (ejecucion.failed())
            return noActualiza (deGestor + " no arranca en este sistema: " + ejecucion.getErrorMessage());

        const auto dice = juce::StringArray::fromLines (salida.texto.trim())[0];
        return noActualiza (deGestor + " no arranca en este sistema" + (dice.isNotEmpty() ? ": " + dice : juce::String()));
    }

    // What a program's --version says: its line naming Quorvel, among what the system may write
    // around it (a warning of the loader), or else its first line.
    juce::String respuestaDeVersion (const juce::String& texto)
    {
        const auto lineas = juce::StringArray::fromLines (texto.trim());

        for (const auto& linea : lineas)
            if (linea.trim().startsWith ("Quorvel "))
                return linea.trim();

        return lineas[0].trim();
    }

    // The new manager, still hidden beside the running one, is run on this system as it is about to
    // be, without a shell and for a bounded time: it must say that it is the version the catalog
    // offers. One that cannot start here never takes the running one's place.
    Resultado probarElNuevo (const Autoactualizacion& como)
    {
        Salida salida;
        const auto ejecucion = ejecutar (hermanoNuevo (como.ejecutable), { "--version" }, plazoVersion, salida);
        const auto dice = respuestaDeVersion (salida.texto);

        if (ejecucion.wasOk() && salida.codigo == 0 && dice == "Quorvel " + como.version)
            return Resultado::ok();

        if (ejecucion.wasOk() && salida.codigo == 0)
            return noActualiza ("el gestor nuevo dice \"" + dice + juce::String::fromUTF8 ("\", el catálogo ") + como.version);

        return porQueNoArranca (como, ejecucion, salida);
    }

    // The new executable, already in the hidden sibling, takes the running one's place; the old one
    // ends under its set-aside name. The path never goes without a whole program. The names are
    // reached through their open folder, so a longer one never makes a path too long; on failure the
    // hidden sibling is removed.
    Resultado ponerElNuevo (const juce::File& ejecutable)
    {
        const Carpeta carpeta (ejecutable.getParentDirectory(), Carpeta::SiEsEnlace::seguir);
        const auto puesta = carpeta.abierta() ? ponerEnSuSitio (carpeta, ejecutable, ejecutableViejo (ejecutable).getFileName())
                                              : Puesta::viejoSinApartar;

        if (puesta == Puesta::hecha)
            return Resultado::ok();

        if (carpeta.abierta())
            carpeta.borrarArchivo (hermanoNuevo (ejecutable).getFileName().toRawUTF8());

        if (puesta == Puesta::viejoSinApartar)
            return Resultado::fallo ("No se puede apartar " + ejecutable.getFullPathName());

        return Resultado::fallo ("No se puede colocar el gestor nuevo en " + ejecutable.getFullPathName());
    }

    // The old manager goes back in the new one's place: a file renamed over a file, in one step.
    Resultado volverAlViejo (const Autoactualizacion& como)
    {
        const Carpeta carpeta (como.ejecutable.getParentDirectory(), Carpeta::SiEsEnlace::seguir);
        const auto nombre = como.ejecutable.getFileName();

        if (! carpeta.renombrar (ejecutableViejo (como.ejecutable).getFileName().toRawUTF8(), nombre.toRawUTF8()))
            return Resultado::fallo ("El gestor " + como.version + " no ha arrancado, y no se puede volver a poner el de antes en "
                                     + como.ejecutable.getFullPathName());

        carpeta.sincronizar();
        return Resultado::fallo ("El gestor " + como.version + juce::String::fromUTF8 (" no ha arrancado: sigue el de antes, el ") + versionPrograma);
    }

    // Starts the new manager, now in the executable's place, and waits for it to say that it is up,
    // in the file the variableArranque names; one that ends first, or says nothing in plazoArranque,
    // is ended and the old manager put back, so that the user is never left without one that starts.
    Resultado arrancarElNuevo (const Autoactualizacion& como, const juce::File& trabajo, Corte& corte)
    {
        const auto arrancado = trabajo.getChildFile ("arrancado");

        Inicio inicio;
        inicio.orden = { como.ejecutable.getFullPathName().toStdString() };
        inicio.entorno = entornoSin ({ variableArranque });
        inicio.entorno.push_back (std::string (variableArranque) + "=" + arrancado.getFullPathName().toStdString());
        inicio.apartado = POSIX_SPAWN_SETSID;
        const auto pid = iniciar (inicio);

        if (pid < 0)
            return volverAlViejo (como);

        const auto fin = juce::Time::getMillisecondCounter() + (juce::uint32) plazoArranque;
        auto acabado = false;

        while (! arrancado.existsAsFile() && ! corte.cortado() && juce::Time::getMillisecondCounter() < fin)
        {
            int estado = 0;

            if ((acabado = ::waitpid (pid, &estado, WNOHANG) == pid))
                break;

            juce::Thread::sleep (50);
        }

        if (arrancado.existsAsFile())
            return Resultado::ok();

        if (! acabado)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }

        return volverAlViejo (como);
    }

    Resultado actualizarEn (const Autoactualizacion& como, const juce::File& trabajo, Corte& corte)
    {
        const auto archivo = hijo (trabajo, como.archivo);

        Suma suma;

        if (auto r = descargar ({ direccionEnCarpeta (como.base, como.archivo), archivo, tamanoMaximoArchivo, como.avance, &suma }, corte);
            r.failed())
            return r;

        if (auto r = comprobarSuma (suma, como.sha256, como.exigirSuma, como.archivo); r.failed())
            return r;

        // The bytes that are checked are the bytes that are unpacked.
        juce::MemoryBlock datos;

        if (! archivo.loadFileAsData (datos))
            return Resultado::fallo (juce::String::fromUTF8 ("Firma no válida: ") + como.archivo);

        // The everyday key lies on the publishing computer; a manager, which every user runs,
        // is believed only with the signature of a key kept offline.
        if (! firmadoPorReserva (datos, como.firma, como.firmas, como.conjunto))
        {
            const auto porOtra = firma::validaPorAlguna (datos, como.firma, como.conjunto.todas);
            return Resultado::fallo (porOtra ? "El gestor " + como.version + " no lleva la firma de una clave de reserva del fabricante: no se instala"
                                             : juce::String::fromUTF8 ("Firma no válida: ") + como.archivo);
        }

        const auto nuevo = trabajo.getChildFile ("nuevo");

        if (auto r = extraerZip (datos, como.archivo, nuevo, corte); r.failed())
            return r;

        const auto encontrado = buscarEjecutable (nuevo, como.ejecutable.getFileName());

        if (encontrado == juce::File())
            return Resultado::fallo (como.archivo + " no trae " + como.ejecutable.getFileName());

        if (copiarAHermanoNuevo (como.ejecutable, encontrado, 0755).failed())
            return Resultado::fallo ("No se puede colocar el gestor nuevo en " + como.ejecutable.getFullPathName());

        if (auto r = probarElNuevo (como); r.failed())
        {
            borrarArbol (hermanoNuevo (como.ejecutable));
            return r;
        }

        if (auto r = ponerElNuevo (como.ejecutable); r.failed())
            return r;

        return arrancarElNuevo (como, trabajo, corte);
    }
}

void avisarArranque()
{
    const auto* ruta = std::getenv (variableArranque);

    if (ruta == nullptr)
        return;

    const juce::File arrancado (juce::String::fromUTF8 (ruta));
    ::unsetenv (variableArranque);

    // Only the work folder of a job of this user, which no one else may write, is answered in.
    const Carpeta carpeta (arrancado.getParentDirectory(), Carpeta::SiEsEnlace::rechazar);
    struct stat st {};

    if (carpeta.abierta() && carpeta.estadoPropio (st) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0)
        carpeta.crearArchivo (arrancado.getFileName().toRawUTF8(), S_IRUSR | S_IWUSR);
}

juce::File ejecutableViejo (const juce::File& ejecutable)
{
    return ejecutable.getSiblingFile (ejecutable.getFileName() + ".old");
}

void borrarEjecutableViejo (const juce::File& ejecutable)
{
    borrarArbol (ejecutableViejo (ejecutable));
}

juce::File buscarEjecutable (const juce::File& carpeta, const juce::String& nombre)
{
    for (const auto& e : juce::RangedDirectoryIterator (carpeta, true, "*", juce::File::findFiles, juce::File::FollowSymlinks::no))
        if (e.getFile().getFileName() == nombre)
            return e.getFile();

    return {};
}

Resultado actualizarGestor (const Autoactualizacion& como, Corte& corte)
{
    if (! esNombreSimple (como.archivo))
        return Resultado::fallo (juce::String::fromUTF8 ("Nombre no válido: ") + como.archivo);

    Cerrojo cerrojo;

    if (auto r = cerrojo.tomar (como.cerrojo, corte, como.esperando); r.failed())
        return r;

    CarpetaTrabajo trabajo;

    if (auto r = trabajo.crear (como.carpetaTrabajo); r.failed())
        return r;

    return actualizarEn (como, trabajo.ruta(), corte);
}

} // namespace gestor
