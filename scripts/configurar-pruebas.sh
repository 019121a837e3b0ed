#!/usr/bin/env bash
# Configures a build tree for the tests: ARBOL TIPO [more CMake arguments]. A test build reads the
# maker's download folder from a server of the tests on 127.0.0.1, and accepts manager archives
# signed with a key of the tests, made in the tree with the maker's own tool on first use.
set -euo pipefail
cd "$(dirname "$0")/.."
arbol=$1 tipo=$2
shift 2
source scripts/cache-compilacion.sh

cmake -S . -B "$arbol" -G Ninja -DCMAKE_BUILD_TYPE="$tipo" \
      -DQUORVEL_PERMITIR_HTTP=ON -DQUORVEL_WEB_DESCARGAS=http://127.0.0.1:47631/descargas/ "$@" > /dev/null

claves="$arbol/claves-prueba"
if [ ! -f "$claves/publica" ]; then
    cmake --build "$arbol" --target quorvel-firmar > /dev/null
    "$arbol/herramientas/quorvel-firmar" clave "$claves" > /dev/null
fi
cmake -S . -B "$arbol" -DQUORVEL_CLAVE_PUBLICA="$(cat "$claves/publica")" > /dev/null
