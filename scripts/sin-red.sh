#!/usr/bin/env bash
# Runs a command as on a machine whose only network is the loopback and whose name server never
# answers: a network namespace of its own, and the name server of servidor_nombres.py on 127.0.0.2,
# which answers only for the names the tests ask about to hear that they do not exist or cannot be
# resolved. Its System V shared memory is its own too, so the X images of windows whose program a
# test kills (JUCE removes them only when it deletes the window) go with the run instead of staying
# in the machine's memory until it restarts. Needs root (unshare); `sin-red.sh COMMAND...`.
set -euo pipefail

# Marked by an argument rather than the environment, so that a command inside makes a network of
# its own again when it calls this script itself, as a test that needs one does.
if [ "${1:-}" != --dentro ]; then
    exec unshare --net --mount --ipc bash "$0" --dentro "$@"
fi
shift

ip link set lo up
ip addr add 127.0.0.2/8 dev lo 2> /dev/null || true
resolv=$(mktemp)
echo "nameserver 127.0.0.2" > "$resolv"
mount --bind "$resolv" /etc/resolv.conf

listo=$(mktemp -u)
python3 "$(dirname "$0")/servidor_nombres.py" "$listo" < /dev/null > /dev/null 2>&1 &
mudo=$!
trap 'kill $mudo 2> /dev/null; rm -f "$resolv" "$listo"' EXIT

# A busy machine may take a while to start Python; the command never runs without its name server.
for _ in $(seq 600); do
    [ -e "$listo" ] && break
    kill -0 $mudo 2> /dev/null || break
    sleep 0.05
done

if [ ! -e "$listo" ]; then
    echo "sin-red.sh: the name server did not start on 127.0.0.2" >&2
    exit 1
fi

"$@"
