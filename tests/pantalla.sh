#!/usr/bin/env bash
# The X server that the window tests share. "encender ARCHIVO" starts Xvfb on a free display and
# writes the display's number to ARCHIVO once it accepts clients; "apagar ARCHIVO" stops it. Where
# the run has a socket folder of its own (scripts/x-propio.sh), the display has only its socket there.
# The server never resets: by default Xvfb resets whenever its last client leaves, and a client that
# connects during the reset is refused, which a test that opens the display right after another
# process closed it would take for a missing display.
set -euo pipefail
archivo=$2
escucha=(-nolisten tcp)

if [ -n "${QUORVEL_X11_PROPIO:-}" ]; then
    escucha+=(-nolisten local)
fi

case $1 in
encender)
    rm -f "$archivo" "$archivo.pid" "$archivo.tmp"
    setsid Xvfb -displayfd 3 -noreset -screen 0 1920x1080x24 "${escucha[@]}" 3> "$archivo.tmp" < /dev/null > /dev/null 2>&1 &
    echo $! > "$archivo.pid"

    for _ in $(seq 200); do
        [ -s "$archivo.tmp" ] && break
        sleep 0.05
    done

    [ -s "$archivo.tmp" ] || { echo "Xvfb did not start" >&2; exit 1; }
    mv "$archivo.tmp" "$archivo"
    ;;
apagar)
    [ -f "$archivo.pid" ] && kill "$(cat "$archivo.pid")" 2> /dev/null || true
    rm -f "$archivo" "$archivo.pid"
    ;;
esac
