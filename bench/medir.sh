#!/usr/bin/env bash
# Builds the optimised program and runs every measurement under Xvfb; prints what each measured.
set -euo pipefail
cd "$(dirname "$0")/.."

bancos=(banco_descarga banco_reanudacion banco_instalacion banco_catalogo banco_tarjetas banco_escala banco_arranque banco_primeras_tarjetas)

bash scripts/preparar.sh > /dev/null
source scripts/cache-compilacion.sh
cmake --preset pruebas > /dev/null
cmake --build --preset pruebas --target "${bancos[@]}"

estado=0
for banco in "${bancos[@]}"; do
    xvfb-run -a -s "-screen 0 1920x1080x24 -noreset -nolisten tcp" "build-pruebas/bench/$banco" || estado=1
done
exit $estado
