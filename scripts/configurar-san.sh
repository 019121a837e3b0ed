#!/usr/bin/env bash
# Configures the test build ARBOL with clang, AddressSanitizer and UndefinedBehaviorSanitizer, the
# libFuzzer targets included: one build gives every file clang's warnings beside gcc's of the other
# builds, runs the tests under both sanitizers and holds what scripts/fuzz.sh runs. It is optimised a
# little, as the sanitizers' own makers advise for speed, and keeps only line tables for the reports'
# stacks, which compiles faster than a full debug build.
# `configurar-san.sh ARBOL [more CMake arguments]`.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/configurar-pruebas.sh "$1" Debug -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
     -DQUORVEL_SANITIZERS=ON -DQUORVEL_FUZZ=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
     -DCMAKE_C_FLAGS_DEBUG="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" "${@:2}"
