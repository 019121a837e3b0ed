#!/usr/bin/env bash
# Installs what is missing, builds the program and its tests three times (optimised, with the release
# executable beside it; with AddressSanitizer and UndefinedBehaviorSanitizer; with ThreadSanitizer)
# and runs the whole test suite in each build, runs every fuzz target for a while, and opens the demo
# as the README's first command does.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/preparar.sh

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"

# The optimised build's tests run, where the machine allows it, with the loopback as the only
# network and a name server that never answers: nothing may wait for the internet.
aislado=()
if [ "$(id -u)" = 0 ] && unshare --net --mount true 2> /dev/null; then
    aislado=(bash scripts/sin-red.sh)
fi

for arbol in "build-pruebas Release -DQUORVEL_SANITIZERS=OFF" \
             "build-san Debug -DQUORVEL_SANITIZERS=ON" \
             "build-tsan RelWithDebInfo -DQUORVEL_TSAN=ON"; do
    set -- $arbol
    bash scripts/configurar-pruebas.sh "$1" "$2" "$3" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    cmake --build "$1"
    envoltura=()

    if [ "$1" = build-pruebas ]; then
        envoltura=("${aislado[@]}")
        # The release executable and the minimal Debian 12 system its tests start it in, made here:
        # the tests run without a network.
        bash scripts/publicacion-pruebas.sh build-pruebas -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    fi

    "${envoltura[@]}" ctest --test-dir "$1" --output-on-failure --no-tests=error -j 2
done

bash scripts/fuzz.sh 30

# The README's first command, as a new user runs it: it builds the program in build/ and opens the
# demo, on a display of its own.
timeout 1800 xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" build-pruebas/tests/pruebas_primer_mandato
