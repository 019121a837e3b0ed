#!/usr/bin/env bash
# Installs what is missing, builds the program and its tests three times (optimised, with the release
# executable beside it; with clang, AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets
# included; with ThreadSanitizer) and runs the whole test suite in each build, runs every fuzz target
# for a while, and opens the demo as the README's first command does. Every build compiles through
# the clone's compiler cache (scripts/cache-compilacion.sh). On two processors the run would spend
# most of its time with one of them waiting, so the work that does not depend on the phase at hand
# runs beside it: the next build compiles while a build's tests run, and the fuzz targets and the
# first command run beside the last tests. Each phase's time goes to the output.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/preparar.sh --pruebas

# Every build's tests run, where the machine allows it, with the loopback as the only network and a
# name server that never answers: nothing may wait for the internet, and an address outside the
# loopback has no route, whatever the machine's own network does with it. Every build's
# window tests get X servers whose sockets no other process on the machine can reach.
aislado=()
if [ "$(id -u)" = 0 ] && unshare --net --mount true 2> /dev/null; then
    aislado=(bash scripts/sin-red.sh)
fi

fase() { echo "== $1: ${SECONDS}s since the start"; }

# Work beside the phase at hand: `aparte NAME COMMAND...` starts it with its output in a log, and
# `esperar NAME` waits for it, says how it ended and, when it failed, shows the log's end and stops.
registros=$(mktemp -d)
declare -A trabajos
trap 'kill $(jobs -p) 2> /dev/null || true; rm -rf "$registros"' EXIT

aparte() {
    local nombre=$1
    shift
    "$@" > "$registros/$nombre.log" 2>&1 &
    trabajos[$nombre]=$!
}

esperar() {
    local nombre=$1 estado=0
    wait "${trabajos[$nombre]}" || estado=$?
    fase "$nombre done"

    if [ $estado != 0 ]; then
        tail -n 80 "$registros/$nombre.log"
        echo "$nombre failed (exit code $estado)" >&2
        exit $estado
    fi
}

# The three builds are the presets of CMakePresets.json (pruebas, san, tsan), in build-pruebas,
# build-san and build-tsan; each is configured once, and makes its test key pair as it builds.
source scripts/cache-compilacion.sh

construir() {
    cmake --preset "$1" > /dev/null
    cmake --build --preset "$1"
}

probar() {
    local preset=$1
    shift
    fase "tests of build-$preset"
    "$@" bash scripts/x-propio.sh ctest --preset "$preset"
}

fase "configuring build-pruebas"
cmake --preset pruebas > /dev/null
# The minimal Debian 12 system that the release executable's tests start it in is fetched from the
# archive while the build compiles: the tests run without a network.
aparte "minimal Debian 12 system" bash scripts/raiz-minima.sh build-pruebas/raiz-minima
cmake --build --preset pruebas
esperar "minimal Debian 12 system"
fase "release build beside build-pruebas"
bash scripts/publicacion-pruebas.sh build-pruebas -DCMAKE_COMPILE_WARNING_AS_ERROR=ON

aparte build-san construir san
probar pruebas "${aislado[@]}"
esperar build-san

aparte build-tsan construir tsan
probar san "${aislado[@]}"
esperar build-tsan

# Beside the last tests: the fuzz targets, which run for a fixed time (on a busy machine they try
# fewer inputs), and the README's first command as a new user runs it, which builds the program in
# build/ (mostly from the compiler cache) and opens the demo on a display of its own.
aparte "fuzz targets" bash scripts/fuzz.sh 30
aparte "the README's first command" bash scripts/x-propio.sh timeout 1800 \
    xvfb-run -a -s "-screen 0 1920x1080x24 -noreset -nolisten tcp" build-pruebas/tests/pruebas_primer_mandato
probar tsan "${aislado[@]}"
esperar "fuzz targets"
cat "$registros/fuzz targets.log"
esperar "the README's first command"
cat "$registros/the README's first command.log"
fase "end"
