#!/usr/bin/env bash
# Installs what is missing, builds the program on first use and starts it.
#
# Without arguments it opens the demo: a catalog of six plugins made by the build, in a home folder of
# its own inside the build folder (build/demo/hogar), so that nothing of the user's plugins, settings
# or desktop is touched. What is installed there stays for the next start; --demo-de-nuevo starts the
# demo afresh. Any other arguments go to the program itself, which then works in the user's own home
# folder: `bash scripts/ejecutar.sh --catalogo FILE`.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/preparar.sh > /dev/null
source scripts/cache-compilacion.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF > /dev/null
cmake --build build --target Quorvel demo

if [ $# -gt 0 ] && [ "$1" != --demo-de-nuevo ]; then
    exec build/app/Quorvel "$@"
fi

hogar="$PWD/build/demo/hogar"

if [ "${1:-}" = --demo-de-nuevo ] || [ ! -d "$hogar" ]; then
    rm -rf "$hogar"
    mkdir -p "$hogar/tmp"
    cp -a build/demo/semilla/. "$hogar/"
fi

exec env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME="$hogar" TMPDIR="$hogar/tmp" \
    build/app/Quorvel --catalogo "$PWD/build/demo/catalogo.json"
