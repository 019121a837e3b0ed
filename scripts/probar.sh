#!/usr/bin/env bash
# Installs what is missing, builds the program and its tests twice (optimised, and with AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs the whole test suite in both builds.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/preparar.sh

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

for arbol in "build-pruebas Release OFF" "build-san Debug ON"; do
    set -- $arbol
    bash scripts/configurar-pruebas.sh "$1" "$2" -DQUORVEL_SANITIZERS="$3" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    cmake --build "$1"
    ctest --test-dir "$1" --output-on-failure --no-tests=error -j 2
done
