#!/usr/bin/env bash
# Builds the release executable and packs it as the manager archive the catalog names for Linux:
#
#   scripts/publicar.sh [--carpeta CARPETA] [--clave SECRETA] [CMake arguments...]
#
# CARPETA (build-publicacion by default) is a build folder of its own; the everyday build stays as
# it is. The CMake arguments set the maker's download folder, public key and the manager's version
# (-DQUORVEL_WEB_DESCARGAS=... -DQUORVEL_CLAVE_PUBLICA=... -DQUORVEL_VERSION=...). With the secret key SECRETA it prints
# what the catalog's manager entry takes: the archive's signature, and its size and SHA-256.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
carpeta=build-publicacion secreta=
source "$raiz/scripts/cache-compilacion.sh"

while [ $# -gt 0 ]; do
    case "$1" in
        --carpeta) carpeta=$2; shift 2 ;;
        --clave) secreta=$(realpath "$2"); shift 2 ;;
        *) break ;;
    esac
done

cmake -S "$raiz" -B "$carpeta" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DQUORVEL_PUBLICACION=ON "$@" > /dev/null
cmake --build "$carpeta" --target Quorvel quorvel-firmar

paquete="$carpeta/paquete"
rm -rf "$paquete" "$carpeta/Gestor-linux.zip"
mkdir -p "$paquete"
strip --strip-all -o "$paquete/Quorvel" "$carpeta/app/Quorvel"
chmod 0755 "$paquete/Quorvel"
# zip keeps the Unix mode of each entry, so the executable leaves the archive executable.
(cd "$paquete" && zip -q -X -9 ../Gestor-linux.zip Quorvel)

archivo="$carpeta/Gestor-linux.zip"
echo "Executable: $paquete/Quorvel, $(stat -c %s "$paquete/Quorvel") bytes"
echo "Archive:    $archivo"
echo "  size:     $(stat -c %s "$archivo") bytes"
echo "  SHA-256:  $(sha256sum "$archivo" | cut -d ' ' -f 1)"

if [ -n "$secreta" ]; then
    echo "  firma:    $("$carpeta/herramientas/quorvel-firmar" firmar "$secreta" "$archivo")"
fi
