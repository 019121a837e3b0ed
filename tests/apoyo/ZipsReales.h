#pragma once

#include "Proceso.h"
#include <Zips.h>

// Archives made by the tools that makers really use, from files on disk: python3's zipfile (which
// flags non-ASCII names as UTF-8), Info-ZIP's zip, 7-Zip, the layout of the Finder, whose "__MACOSX"
// folder holds an AppleDouble "._" file for every file and folder of the real content, and the names
// of Windows' own zip writer.
namespace reales
{

// Runs a program to its end without a shell, in carpeta when given; true when it exited with 0.
inline bool ejecutar (const juce::StringArray& linea, const juce::File& carpeta = {})
{
    Proceso p (linea, carpeta);
    return p.empezado() && p.esperarFin (120000) && p.codigo() == 0;
}

// Writes the entries as files and folders under carpeta, with their modes.
inline void escribir (const juce::File& carpeta, const std::vector<zips::Entrada>& entradas)
{
    for (const auto& e : entradas)
    {
        const auto f = carpeta.getChildFile (e.nombre);

        if (e.tipo == zips::Entrada::Tipo::carpeta)
        {
            f.createDirectory();
            continue;
        }

        f.getParentDirectory().createDirectory();
        f.replaceWithData (e.contenido.getData(), e.contenido.getSize());
        f.setExecutePermission ((e.modo & 0100) != 0);
    }
}

// The metadata file the Finder writes for each entry: the AppleDouble header and an empty finder info.
inline const char* appleDouble()
{
    return "b'\\x00\\x05\\x16\\x07\\x00\\x02\\x00\\x00Mac OS X        \\x00\\x02' + bytes(60)";
}

// python3 runs `guion` in carpeta with `destino` as sys.argv[1]; zipfile, os and sys are imported.
inline bool conPython (const juce::String& guion, const juce::File& destino, const juce::File& carpeta)
{
    return ejecutar ({ "python3", "-c", "import os, sys, zipfile\n" + guion, destino.getFullPathName() }, carpeta);
}

// The tree under carpeta zipped as the Finder does: every file and folder of `raiz` (a path relative to
// carpeta) under `prefijo`, and the "__MACOSX" shadow of them, first or last.
inline bool comoElFinder (const juce::File& carpeta, const juce::String& raiz, const juce::String& prefijo, bool sombraPrimero,
                          const juce::File& destino)
{
    const auto guion = juce::String (
        "raiz, prefijo, sombra_primero = sys.argv[2], sys.argv[3], sys.argv[4] == '1'\n"
        "rutas = [raiz]\n"
        "for base, carpetas, archivos in os.walk(raiz):\n"
        "    carpetas.sort()\n"
        "    rutas += [os.path.join(base, n) for n in sorted(carpetas) + sorted(archivos)]\n"
        "def real(z):\n"
        "    for r in rutas:\n"
        "        z.write(r, prefijo + r)\n"
        "def sombra(z):\n"
        "    z.writestr('__MACOSX/', b'')\n"
        "    for r in rutas:\n"
        "        d, n = os.path.split(prefijo + r)\n"
        "        z.writestr('__MACOSX/' + (d + '/' if d else '') + '._' + n, ")
        + appleDouble() + ")\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    for parte in ([sombra, real] if sombra_primero else [real, sombra]):\n"
        "        parte(z)\n"
        "    for base, carpetas, archivos in os.walk(raiz):\n"
        "        z.writestr(prefijo + base + '/.DS_Store', b'\\x00\\x00\\x00\\x01Bud1' + bytes(24))\n";

    return ejecutar ({ "python3", "-c", "import os, sys, zipfile\n" + guion, destino.getFullPathName(), raiz, prefijo,
                       sombraPrimero ? "1" : "0" },
                     carpeta);
}

// The files under carpeta at the paths of `rutas` zipped as Windows' own zip writer does: a name
// that is not ASCII stored in code page 437, without the UTF-8 flag, from a FAT system.
inline bool comoWindows (const juce::File& carpeta, const juce::StringArray& rutas, const juce::File& destino)
{
    const auto guion = juce::String (
        "class Dos(zipfile.ZipInfo):\n"
        "    def _encodeFilenameFlags(self):\n"
        "        return self.filename.encode('cp437'), self.flag_bits & ~0x800\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    for r in sys.argv[2:]:\n"
        "        i = Dos(r, (2020, 1, 1, 0, 0, 0))\n"
        "        i.create_system = 0\n"
        "        i.compress_type = zipfile.ZIP_DEFLATED\n"
        "        z.writestr(i, open(r, 'rb').read())\n");

    juce::StringArray linea { "python3", "-c", "import os, sys, zipfile\n" + guion, destino.getFullPathName() };
    linea.addArray (rutas);
    return ejecutar (linea, carpeta);
}

// The files and folders at the paths of `rutas` under carpeta zipped by 7-Zip in Deflate64, as it
// does when asked to and Windows' Explorer does for large files. 7-Zip stores a file that deflating
// would not shrink: one at least must be compressible.
inline bool enDeflate64 (const juce::File& carpeta, const juce::StringArray& rutas, const juce::File& destino)
{
    juce::StringArray linea { "7zz", "a", "-bd", "-bso0", "-tzip", "-mm=Deflate64", destino.getFullPathName() };
    linea.addArray (rutas);
    return ejecutar (linea, carpeta);
}

} // namespace reales
