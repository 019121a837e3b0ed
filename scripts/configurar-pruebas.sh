#!/usr/bin/env bash
# Configures a build tree for the tests: ARBOL TIPO [more CMake arguments]. A test build reads the
# maker's download folder from a server of the tests on 127.0.0.1, and accepts manager archives
# signed with a key of the tests, which the build makes in the tree with the maker's own tool.
set -euo pipefail
cd "$(dirname "$0")/.."
arbol=$1 tipo=$2
shift 2
source scripts/cache-compilacion.sh

cmake -S . -B "$arbol" -G Ninja -DCMAKE_BUILD_TYPE="$tipo" -DQUORVEL_PERMITIR_HTTP=ON \
      -DQUORVEL_WEB_DESCARGAS=http://127.0.0.1:47631/descargas/ -DQUORVEL_CLAVE_DE_PRUEBA=ON -DQUORVEL_CLAVE_PUBLICA= "$@" > /dev/null
