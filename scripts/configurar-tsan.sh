#!/usr/bin/env bash
# Configures the test build ARBOL with ThreadSanitizer. It is optimised a little and keeps only line
# tables for its reports' stacks: a full debug build would take longer to compile and to run, and
# shows no more races. `configurar-tsan.sh ARBOL [more CMake arguments]`.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/configurar-pruebas.sh "$1" RelWithDebInfo -DQUORVEL_TSAN=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
     -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" "${@:2}"
