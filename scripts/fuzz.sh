#!/usr/bin/env bash
# Runs each libFuzzer target for SEGUNDOS seconds (30 unless given) from the seeds in fuzz/semillas;
# fails on any crash, leak or sanitizer report. The targets belong to the AddressSanitizer and
# UndefinedBehaviorSanitizer test build (the preset san, in build-san, made with clang), which this
# configures and builds first where scripts/probar.sh has not. The seed is fixed, so a slower
# machine runs a prefix of the same inputs. As many targets run at once as the machine has
# processors.
# `bash scripts/fuzz.sh [SEGUNDOS]`.
set -euo pipefail
cd "$(dirname "$0")/.."
segundos=${1:-30}
arbol=build-san

source scripts/cache-compilacion.sh
cmake --preset san > /dev/null
cmake --build --preset san --target fuzz

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# One target from its seeds in the folder $1; its summary, or its log's end and a failure.
correr() {
    local semillas=$1 objetivo corpus registro ejecuciones porSegundo
    objetivo=$(basename "$semillas")
    corpus="$arbol/fuzz/corpus/$objetivo"
    mkdir -p "$corpus"
    registro="$arbol/fuzz/$objetivo.log"

    if ! "$arbol/fuzz/$objetivo" -max_total_time="$segundos" -seed=1 -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 -artifact_prefix="$arbol/fuzz/$objetivo-" \
             "$corpus" "$semillas" > "$registro" 2>&1; then
        tail -n 60 "$registro"
        echo "$objetivo: failed" >&2
        return 1
    fi

    ejecuciones=$(grep -m1 'stat::number_of_executed_units' "$registro" | awk '{print $2}')
    porSegundo=$(grep -m1 'stat::average_exec_per_sec' "$registro" | awk '{print $2}')
    echo "$objetivo: $ejecuciones runs, $porSegundo a second, $(ls "$corpus" | wc -l) inputs in the corpus"
}

# The targets run side by side, one for each processor.
export -f correr
export arbol segundos
printf '%s\0' fuzz/semillas/*/ | xargs -0 -P "$(nproc)" -I{} bash -c 'correr "$1"' correr {}
