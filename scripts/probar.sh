#!/usr/bin/env bash
# Installs what is missing, builds the program and its tests three times (optimised, with the release
# executable beside it; with clang, AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets
# included; with ThreadSanitizer) and runs the whole test suite in each build, runs every fuzz target
# for a while, and opens the demo as the README's first command does. Every build compiles through
# the clone's compiler cache (scripts/cache-compilacion.sh). Each phase's time goes to the output.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/preparar.sh

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"

# The optimised build's tests run, where the machine allows it, with the loopback as the only
# network and a name server that never answers: nothing may wait for the internet. Every build's
# window tests get an X server whose sockets no other process on the machine can reach.
aislado=()
if [ "$(id -u)" = 0 ] && unshare --net --mount true 2> /dev/null; then
    aislado=(bash scripts/sin-red.sh)
fi

fase() { echo "== $1: ${SECONDS}s since the start"; }

for arbol in build-pruebas build-san build-tsan; do
    fase "configuring $arbol"
    case $arbol in
        build-pruebas) bash scripts/configurar-pruebas.sh "$arbol" Release -DQUORVEL_SANITIZERS=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON ;;
        build-san)     bash scripts/configurar-san.sh "$arbol" ;;
        build-tsan)    bash scripts/configurar-pruebas.sh "$arbol" RelWithDebInfo -DQUORVEL_TSAN=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON ;;
    esac
    cmake --build "$arbol"
    envoltura=(bash scripts/x-propio.sh)

    if [ $arbol = build-pruebas ]; then
        envoltura=("${aislado[@]}" "${envoltura[@]}")
        # The release executable and the minimal Debian 12 system its tests start it in, made here:
        # the tests run without a network.
        fase "release build beside $arbol"
        bash scripts/publicacion-pruebas.sh build-pruebas -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    fi

    fase "tests of $arbol"
    "${envoltura[@]}" ctest --test-dir "$arbol" --output-on-failure --no-tests=error -j 2
done

fase "fuzz targets"
bash scripts/fuzz.sh 30

# The README's first command, as a new user runs it: it builds the program in build/ and opens the
# demo, on a display of its own.
fase "the README's first command"
bash scripts/x-propio.sh timeout 1800 xvfb-run -a -s "-screen 0 1920x1080x24 -noreset -nolisten tcp" build-pruebas/tests/pruebas_primer_mandato
fase "end"
