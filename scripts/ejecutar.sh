#!/usr/bin/env bash
# Installs what is missing, builds the program on first use and starts it; arguments pass through.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/preparar.sh > /dev/null
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF > /dev/null
cmake --build build --target Quorvel
exec build/app/Quorvel "$@"
