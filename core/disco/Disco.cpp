/*
 * Copies, removes and replaces files and folder trees, mostly by name through an open Carpeta. A
 * single file is replaced in two halves: escribirHermano fills a hidden sibling and forces it to
 * disk, then ponerHermano renames it onto the real name. A group of files shares the first half,
 * then takes its names one by one and undoes those taken when one fails. Trees are copied and
 * emptied by recursion. An entry already whole under a hidden name goes through cambiar, which
 * tries a one-step exchange and otherwise sets the old entry aside first.
 */
#include "Disco.h"
#include <base/Resultado.h>
#include <disco/Causas.h>
#include <disco/Nombres.h>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace gestor
{

namespace
{
    // A run cut short can leave a file under this suffix; the next write for the same entry builds
    // the same name again and so clears it. With a changed suffix it would no longer find it.
    const char* const sufijoNuevo = ".quorvel-nuevo";
    const char* const sufijoViejo = ".quorvel-viejo";

    Resultado fallo (const juce::String& mensaje)
    {
        return Resultado::fallo (mensaje);
    }

    // Empties an open folder depth first, since a folder can only be removed once nothing is left
    // in it. One failure does not stop the rest: as much as possible goes, and the result tells
    // whether all the removals tried worked.
    bool vaciarDentro (const Carpeta& carpeta)
    {
        bool todo = true;

        for (const auto& nombre : carpeta.nombres())
        {
            const auto* n = nombre.c_str();
            struct stat st {};

            // An entry that vanished since the names were listed needs no removal. One that is
            // still there but cannot be looked at shows up later, when the folder holding it is
            // not empty and cannot be removed.
            if (! carpeta.estado (n, st))
                continue;

            if (S_ISDIR (st.st_mode))
            {
                const auto dentro = carpeta.abrirCarpeta (n);
                todo = dentro.abierta() && vaciarDentro (dentro) && todo;
                todo = carpeta.borrarCarpetaVacia (n) && todo;
            }
            else
            {
                todo = carpeta.borrarArchivo (n) && todo;
            }
        }

        return todo;
    }

    // Masking with 0777 drops the set-user-id, set-group-id and sticky bits, and the owner's read
    // and write are added: 04555 becomes 0755, and 0444 becomes 0644.
    mode_t modoDeArchivo (mode_t deOrigen)
    {
        return (deOrigen & 0777) | S_IRUSR | S_IWUSR;
    }

    // The owner also gets the search bit here, because a copied folder has to be opened and filled
    // after it is made: 0555 becomes 0755, and 0050 becomes 0750.
    mode_t modoDeCarpeta (mode_t deOrigen)
    {
        return (deOrigen & 0777) | S_IRWXU;
    }

    // Copies what is left of one open file into another: in the kernel when it can, else through a
    // buffer. False when a read or a write failed.
    bool copiarContenido (const Descriptor& de, const Descriptor& a)
    {
        for (;;)
        {
            // Null offsets make the kernel use and advance both descriptors' own positions. Each
            // turn, of at most 1 GiB, thus goes on where the last one ended, and so does the
            // buffer loop below if the kernel gives up.
            const auto n = ::copy_file_range (de.fd, nullptr, a.fd, nullptr, 1 << 30, 0);

            if (n == 0)
                return true;

            if (n > 0)
                continue;

            if (errno == EINTR)
                continue;

            // These four errors mean that the kernel cannot copy between this pair of files, so
            // the buffer takes over. Another error, such as a full disk, is a real failure and
            // would only come back.
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
                return false;

            break;
        }

        std::vector<char> bloque ((size_t) 1 << 20);

        for (;;)
        {
            const auto leidos = de.leer (bloque.data(), bloque.size());

            if (leidos < 0)
                return false;

            if (leidos == 0)
                return true;

            if (! a.escribir (bloque.data(), (size_t) leidos))
                return false;
        }
    }

    // Copies the entries of one open folder into another and stops at the first failure or cut.
    // What was copied by then stays in destino, so a false result leaves a partial tree behind.
    bool copiarDentro (const Carpeta& origen, const Carpeta& destino, const Corte& corte)
    {
        for (const auto& nombre : origen.nombres())
        {
            // Asked between entries, not inside a file: a file already being copied is finished
            // before a cut takes effect.
            if (corte.cortado())
                return false;

            const auto* n = nombre.c_str();
            struct stat st {};

            // Unlike in vaciarDentro, an entry that cannot be looked at is a failure, since
            // skipping it would pass off an incomplete copy as whole.
            if (! origen.estado (n, st))
                return false;

            if (S_ISDIR (st.st_mode))
            {
                if (! destino.crearCarpeta (n, modoDeCarpeta (st.st_mode)))
                    return false;

                const auto de = origen.abrirCarpeta (n);
                const auto a = destino.abrirCarpeta (n);

                if (! de.abierta() || ! a.abierta() || ! copiarDentro (de, a, corte))
                    return false;
            }
            else if (S_ISREG (st.st_mode))
            {
                const auto de = origen.leerArchivo (n);
                auto a = destino.crearArchivo (n, modoDeArchivo (st.st_mode));

                // Closing counts as part of the copy, because some file systems report a failed
                // write only then.
                if (! de.valido() || ! a.valido() || ! copiarContenido (de, a) || ! a.cerrar())
                    return false;
            }
            else
            {
                // Links, pipes, sockets and devices end the copy rather than being skipped, so a
                // copy that succeeds has left nothing out.
                return false;
            }
        }

        return true;
    }

    juce::File hermano (const juce::File& entrada, const char* sufijo)
    {
        return hijo (entrada.getParentDirectory(), "." + entrada.getFileName() + sufijo);
    }

    // The folder of an entry, open: its hidden sibling is reached through it by name.
    Carpeta carpetaDe (const juce::File& entrada)
    {
        return Carpeta (entrada.getParentDirectory(), Carpeta::SiEsEnlace::seguir);
    }

    // Writes the new content with escribir into the hidden sibling of destino in carpeta and forces
    // it to disk; nothing is left of it on failure.
    Resultado escribirHermano (const Carpeta& carpeta, const juce::File& destino, mode_t modo,
                                  const std::function<bool (const Descriptor&)>& escribir)
    {
        const auto oculto = hermanoNuevo (destino).getFileName();
        // Clears a file left at the hidden name by an interrupted write before a new one is
        // created there. The result is not looked at, as there is usually nothing to remove.
        carpeta.borrarArchivo (oculto.toRawUTF8());

        auto salida = carpeta.crearArchivo (oculto.toRawUTF8(), modo);

        // The order matters: the content is written, forced to disk and closed, and the first step
        // that fails skips the others. Only after this may the file be renamed, or a power cut
        // could leave the real name on incomplete data.
        if (salida.valido() && escribir (salida) && ::fsync (salida.fd) == 0 && salida.cerrar())
            return Resultado::ok();

        // Taken before the removal below, which may set errno itself and hide the cause of the
        // failed write.
        const auto error = errno;
        carpeta.borrarArchivo (oculto.toRawUTF8());
        return falloAlEscribir (destino, error, fallo ("No se puede escribir " + destino.getFullPathName()));
    }

    // Renames the hidden sibling of destino, once its data is on the disk, onto destino, and forces
    // the folder's entries to disk after it; the hidden sibling goes on failure.
    Resultado ponerHermano (const Carpeta& carpeta, const juce::File& destino)
    {
        const auto oculto = hermanoNuevo (destino).getFileName();
        const auto* o = oculto.toRawUTF8();

        // The file is opened again and synchronised here because ponerHermanoNuevo comes with a
        // sibling its caller wrote, which may not have reached the disk. After escribirHermano
        // this finds little left to do.
        if (carpeta.leerArchivo (o).sincronizar() && carpeta.renombrar (o, destino.getFileName().toRawUTF8()))
        {
            // The result is left aside: the rename has already happened, and reporting a failure
            // now would tell the caller that the old content still stands.
            carpeta.sincronizar();
            return Resultado::ok();
        }

        const auto error = errno;
        carpeta.borrarArchivo (o);
        return falloAlEscribir (destino, error, fallo ("No se puede escribir " + destino.getFullPathName()));
    }

    // Both halves use the same open folder, so the hidden file is written and renamed in one
    // directory even if its path comes to lead elsewhere in between.
    Resultado reemplazarCon (const juce::File& destino, mode_t modo, const std::function<bool (const Descriptor&)>& escribir)
    {
        const auto carpeta = carpetaDe (destino);

        if (! carpeta.abierta())
            return falloAlEscribir (destino, errno, fallo ("No se puede escribir " + destino.getFullPathName()));

        if (auto escrito = escribirHermano (carpeta, destino, modo, escribir); escrito.failed())
            return escrito;

        return ponerHermano (carpeta, destino);
    }
}

Descriptor abrirParaLeer (const juce::File& archivo)
{
    return Carpeta::actual().leerArchivo (archivo.getFullPathName().toRawUTF8());
}

juce::MemoryBlock leerEntero (const juce::File& archivo, size_t limite, Carpeta::SiEsEnlace siEsEnlace)
{
    const auto entrada = Carpeta::actual().leerArchivo (archivo.getFullPathName().toRawUTF8(), siEsEnlace);
    struct stat st {};

    // The type is asked of the open descriptor, not of the path, so nothing can be swapped in
    // between the check and the reading.
    if (! entrada.valido() || ::fstat (entrada.fd, &st) != 0 || ! S_ISREG (st.st_mode))
        return {};

    juce::MemoryBlock texto;
    std::vector<char> bloque ((size_t) 1 << 16);

    for (;;)
    {
        const auto leidos = entrada.leer (bloque.data(), bloque.size());

        // A negative result is tested first, as its cast to size_t would be huge. With limite 100,
        // a file of 100 bytes is returned and one of 101 gives an empty block, never its first 100
        // bytes. An empty file gives an empty block too, so callers cannot tell it from a failure.
        if (leidos < 0 || texto.getSize() + (size_t) leidos > limite)
            return {};

        if (leidos == 0)
            return texto;

        texto.append (bloque.data(), (size_t) leidos);
    }
}

Resultado ponerHermanoNuevo (const juce::File& destino)
{
    const auto carpeta = carpetaDe (destino);

    if (! carpeta.abierta())
        return falloAlEscribir (destino, errno, fallo ("No se puede escribir " + destino.getFullPathName()));

    return ponerHermano (carpeta, destino);
}

juce::File hermanoNuevo (const juce::File& entrada)
{
    return hermano (entrada, sufijoNuevo);
}

juce::File hermanoViejo (const juce::File& entrada)
{
    return hermano (entrada, sufijoViejo);
}

namespace
{
    // The tree called nombre in carpeta (Carpeta::actual() with a whole path for nombre).
    Resultado borrar (const Carpeta& carpeta, const juce::String& nombre, const juce::File& entrada)
    {
        // nombre is what the calls act on, relative to carpeta; entrada serves only for the
        // message. The failure is built up front so that no string work comes between a call and
        // the reading of its errno.
        const auto noSePuede = fallo ("No se puede borrar " + entrada.getFullPathName());
        const auto* n = nombre.toRawUTF8();
        struct stat st {};

        // Only ENOENT counts as already removed. Any other error, such as a denied permission,
        // leaves open whether the entry is there, so it is a failure.
        if (! carpeta.estado (n, st))
            return errno == ENOENT ? Resultado::ok() : noSePuede;

        if (! S_ISDIR (st.st_mode))
            return carpeta.borrarArchivo (n) ? Resultado::ok() : noSePuede;

        const auto dentro = carpeta.abrirCarpeta (n);

        if (! dentro.abierta() || ! vaciarDentro (dentro) || ! carpeta.borrarCarpetaVacia (n))
            return noSePuede;

        return Resultado::ok();
    }

    // Makes the top folder, then lets copiarDentro fill it. After a failure or a cut the partial
    // copy stays under nombre, and removing it falls to the caller.
    Resultado copiar (const juce::File& origen, const Carpeta& carpeta, const juce::String& nombre, const juce::File& destino,
                         const Corte& corte)
    {
        const auto noSePuede = fallo ("No se puede copiar en " + destino.getFullPathName());
        const auto* n = nombre.toRawUTF8();
        const Carpeta de (origen, Carpeta::SiEsEnlace::rechazar);
        struct stat st {};

        // The mode is read from the folder just opened, so it belongs to the same folder whose
        // entries are copied.
        if (! de.abierta() || ! de.estadoPropio (st))
            return noSePuede;

        if (! carpeta.crearCarpeta (n, modoDeCarpeta (st.st_mode)))
            return falloAlEscribir (destino.getParentDirectory(), errno, noSePuede);

        const auto a = carpeta.abrirCarpeta (n);

        if (a.abierta() && copiarDentro (de, a, corte))
            return Resultado::ok();

        // The cut is asked about first: after one, copiarDentro also returns false, but errno then
        // says nothing about the cause.
        return corte.cortado() ? cancelado() : falloAlEscribir (destino.getParentDirectory(), errno, noSePuede);
    }
}

Resultado borrarArbol (const juce::File& entrada)
{
    return borrar (Carpeta::actual(), entrada.getFullPathName(), entrada);
}

Resultado borrarArbolEn (const Carpeta& carpeta, const juce::File& entrada)
{
    return borrar (carpeta, entrada.getFileName(), entrada);
}

Resultado copiarArbol (const juce::File& origen, const juce::File& destino, const Corte& corte)
{
    return copiar (origen, Carpeta::actual(), destino.getFullPathName(), destino, corte);
}

Resultado copiarArbolEn (const juce::File& origen, const Carpeta& carpeta, const juce::File& destino, const Corte& corte)
{
    return copiar (origen, carpeta, destino.getFileName(), destino, corte);
}

Resultado reemplazarArchivo (const juce::File& destino, const juce::MemoryBlock& contenido, mode_t modo)
{
    return reemplazarCon (destino, modo, [&] (const Descriptor& salida)
    {
        return salida.escribir (contenido.getData(), contenido.getSize());
    });
}

Resultado reemplazarJuntos (const juce::File& carpeta, const std::vector<ArchivoNuevo>& archivos, mode_t modo)
{
    const Carpeta dentro (carpeta, Carpeta::SiEsEnlace::seguir);
    const auto destino = [&] (const ArchivoNuevo& a) { return hijo (carpeta, a.nombre); };
    const auto oculto = [&] (const ArchivoNuevo& a) { return hermanoNuevo (destino (a)).getFileName(); };
    const auto noSePuede = [&] (const ArchivoNuevo& a) { return fallo ("No se puede escribir " + destino (a).getFullPathName()); };

    // Whether each had an old content, which its renaming then swaps with the new one.
    std::vector<bool> habia;

    // Looks at all the names before the first write, so a folder standing at the last one fails
    // while the disk is still untouched. habia keeps one answer per file, in the order of
    // archivos, and the renaming loop relies on that order.
    for (const auto& a : archivos)
    {
        struct stat st {};
        const auto esta = dentro.abierta() && dentro.estado (a.nombre.toRawUTF8(), st);

        if (! dentro.abierta() || (esta && ! S_ISREG (st.st_mode) && ! S_ISLNK (st.st_mode)) || (! esta && errno != ENOENT))
            return noSePuede (a);

        habia.push_back (esta);
    }

    const auto borrarOcultos = [&]
    {
        for (const auto& a : archivos)
            dentro.borrarArchivo (oculto (a).toRawUTF8());
    };

    for (const auto& a : archivos)
    {
        const auto escrito = escribirHermano (dentro, destino (a), modo, [&] (const Descriptor& salida)
        {
            return salida.escribir (a.contenido.getData(), a.contenido.getSize());
        });

        if (escrito.failed())
        {
            borrarOcultos();
            return escrito;
        }
    }

    // Takes the names in order. RENAME_EXCHANGE needs an old entry and leaves it in the hidden
    // sibling; RENAME_NOREPLACE fails if something appeared at a name that was free when looked
    // at, instead of overwriting it.
    for (size_t i = 0; i < archivos.size(); ++i)
    {
        const auto* nombre = archivos[i].nombre.toRawUTF8();

        if (dentro.renombrar (oculto (archivos[i]).toRawUTF8(), nombre, habia[i] ? RENAME_EXCHANGE : RENAME_NOREPLACE))
            continue;

        // Undoes the renames already done, latest first: if the third file fails, i is 2 and j
        // takes 1, then 0. With i at 0 the body never runs, so the unsigned counter is not used
        // after it wraps.
        for (auto j = i; j-- > 0;)
        {
            const auto* puesto = archivos[j].nombre.toRawUTF8();

            // A second exchange brings the old content back and returns the new one to the hidden
            // sibling. Where nothing stood before, removing the new file restores that state.
            if (habia[j])
                dentro.renombrar (oculto (archivos[j]).toRawUTF8(), puesto, RENAME_EXCHANGE);
            else
                dentro.borrarArchivo (puesto);
        }

        borrarOcultos();
        dentro.sincronizar();
        return noSePuede (archivos[i]);
    }

    // The hidden siblings now hold the old contents.
    borrarOcultos();
    dentro.sincronizar();
    return Resultado::ok();
}

Resultado reemplazarConCopia (const juce::File& destino, const juce::File& origen, mode_t modo)
{
    // The source is opened before destino's folder is touched, so an unreadable one changes
    // nothing on disk.
    const auto de = abrirParaLeer (origen);

    if (! de.valido())
        return fallo ("No se puede leer " + origen.getFullPathName());

    return reemplazarCon (destino, modo, [&] (const Descriptor& salida) { return copiarContenido (de, salida); });
}

Resultado copiarAHermanoNuevo (const juce::File& destino, const juce::File& origen, mode_t modo)
{
    const auto de = abrirParaLeer (origen);

    if (! de.valido())
        return fallo ("No se puede leer " + origen.getFullPathName());

    const auto carpeta = carpetaDe (destino);

    if (! carpeta.abierta())
        return falloAlEscribir (destino, errno, fallo ("No se puede escribir " + destino.getFullPathName()));

    auto escrito = escribirHermano (carpeta, destino, modo, [&] (const Descriptor& salida) { return copiarContenido (de, salida); });

    // Syncing the folder makes the hidden name itself last through a power cut, not only the bytes
    // behind it.
    if (escrito.wasOk())
        carpeta.sincronizar();

    return escrito;
}

namespace
{
    // What the hidden entry o holds reaches the disk: a file by itself, a folder's whole tree with
    // the file system it was made in.
    bool datosEnDisco (const Carpeta& carpeta, const char* o)
    {
        struct stat st {};

        if (! carpeta.estado (o, st))
            return false;

        return S_ISDIR (st.st_mode) ? carpeta.sincronizarDisco() : carpeta.leerArchivo (o).sincronizar();
    }

    // The hidden entry o takes the name n only while nothing stands there. Where the file system
    // refuses to rename on that condition (FUSE shares do), a new name that cannot replace anything
    // tells the same: a second link of a file, or an empty folder that the folder then replaces.
    bool tomarSiEstaLibre (const Carpeta& carpeta, const char* o, const char* n)
    {
        // The plain rename is not used when this fails, because it would silently replace a file
        // that took the name in the meantime.
        if (carpeta.renombrar (o, n, RENAME_NOREPLACE))
            return true;

        struct stat st {};

        // EINVAL is how a file system says it does not know the flag. Other errors, EEXIST for a
        // taken name among them, are final.
        if (errno != EINVAL || ! carpeta.estado (o, st))
            return false;

        // Making a link fails if n exists, which gives the same guarantee as the refused flag. The
        // file has both names until the hidden one is removed.
        if (! S_ISDIR (st.st_mode))
            return carpeta.enlazar (o, n) && carpeta.borrarArchivo (o);

        // Making the folder claims the name, as it fails when something is there. A rename may
        // then replace that folder only while it is empty, so content put there by others is not
        // lost.
        if (! carpeta.crearCarpeta (n, S_IRWXU))
            return false;

        if (carpeta.renombrar (o, n))
            return true;

        carpeta.borrarCarpetaVacia (n);
        return false;
    }

    // Tries the ways of placing an entry from the least to the most exposed: a conditional rename
    // when nothing stands at the name, an exchange, and last two separate renames or a link and a
    // rename.
    Puesta cambiar (const Carpeta& carpeta, const juce::File& destino, const juce::String& oculto, const juce::String& apartado)
    {
        const auto nombre = destino.getFileName();
        const auto* n = nombre.toRawUTF8();
        const auto* o = oculto.toRawUTF8();
        const auto* a = apartado.toRawUTF8();
        struct stat st {};

        // Comes before any name changes: otherwise the names could reach the disk ahead of the
        // data and a power cut would leave an incomplete entry in place.
        if (! datosEnDisco (carpeta, o))
            return Puesta::nuevoSinPoner;

        if (! carpeta.estado (n, st))
            return errno == ENOENT && tomarSiEstaLibre (carpeta, o, n) ? Puesta::hecha : Puesta::nuevoSinPoner;

        // The set-aside name has to be free, since neither a link nor a folder's rename can take
        // the place of a file or a full folder there.
        borrar (carpeta, apartado, destino.getSiblingFile (apartado));

        // After the exchange the hidden name holds the old entry, or the link that stood for it.
        if (carpeta.renombrar (o, n, RENAME_EXCHANGE))
        {
            carpeta.renombrar (o, a);
            return Puesta::hecha;
        }

        // Only a file can be replaced in one rename: a folder cannot, nor can anything by a folder.
        const auto enlazado = S_ISREG (st.st_mode);

        // After the link, a file answers to both n and a, and the next rename replaces n in one
        // step. After the rename, n is missing until the new entry takes it.
        if (! (enlazado ? carpeta.enlazar (n, a) : carpeta.renombrar (n, a)))
            return Puesta::viejoSinApartar;

        if (carpeta.renombrar (o, n))
            return Puesta::hecha;

        // Takes back the step above in its own way: a linked file still stands at n, so only its
        // second name goes, while a moved entry has to return to n.
        if (enlazado)
            carpeta.borrarArchivo (a);
        else
            carpeta.renombrar (a, n);

        return Puesta::nuevoSinPoner;
    }
}

Puesta ponerEnSuSitio (const Carpeta& carpeta, const juce::File& destino, const juce::String& apartado)
{
    return ponerEnSuSitio (carpeta, destino, hermanoNuevo (destino).getFileName(), apartado);
}

Puesta ponerEnSuSitio (const Carpeta& carpeta, const juce::File& destino, const juce::String& oculto, const juce::String& apartado)
{
    // The caller must have oculto complete by now, and it keeps the duty of removing it when the
    // result is not hecha.
    const auto puesta = cambiar (carpeta, destino, oculto, apartado);

    // The new name reaches the disk before anything of the old entry is removed.
    if (puesta == Puesta::hecha)
        carpeta.sincronizar();

    return puesta;
}

} // namespace gestor
