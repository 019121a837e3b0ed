#!/usr/bin/env bash
# Prepares what the tests of the release executable read, beside the test build ARBOL (run outside
# any network namespace, as it may fetch from Debian's archive); `publicacion-pruebas.sh ARBOL [more
# CMake arguments]`:
#   ARBOL-publicacion   the release build, with ARBOL's download folder and key of the tests, saying
#                       it is version 9.9, newer than ARBOL's: a sibling, so that ccache finds the
#                       same relative paths as in ARBOL
#   ARBOL/raiz-minima   a minimal Debian 12 system, made once and kept
set -euo pipefail
cd "$(dirname "$0")/.."
arbol=$1

ajuste() { sed -n "s/^$1:[A-Z]*=//p" "$arbol/CMakeCache.txt"; }

bash scripts/publicar.sh --carpeta "$arbol-publicacion" --clave "$arbol/claves-prueba/secreta" \
     -DQUORVEL_PERMITIR_HTTP=ON -DQUORVEL_VERSION=9.9 -DQUORVEL_WEB_DESCARGAS="$(ajuste QUORVEL_WEB_DESCARGAS)" \
     -DQUORVEL_CLAVE_PUBLICA="$(cat "$arbol/claves-prueba/publica")" "${@:2}"

bash scripts/raiz-minima.sh "$arbol/raiz-minima"
