#!/usr/bin/env bash
# Runs a command as on a machine whose only network is the loopback and whose name server never
# answers: a network namespace of its own, and the name server of servidor_nombres.py on 127.0.0.2,
# which answers only for the names the tests ask about to hear that they do not exist or cannot be
# resolved. Needs root (unshare); `sin-red.sh COMMAND...`.
set -euo pipefail

if [ "${QUORVEL_SIN_RED:-}" != dentro ]; then
    exec unshare --net --mount env QUORVEL_SIN_RED=dentro bash "$0" "$@"
fi

ip link set lo up
ip addr add 127.0.0.2/8 dev lo 2> /dev/null || true
resolv=$(mktemp)
echo "nameserver 127.0.0.2" > "$resolv"
mount --bind "$resolv" /etc/resolv.conf

listo=$(mktemp -u)
python3 "$(dirname "$0")/servidor_nombres.py" "$listo" < /dev/null > /dev/null 2>&1 &
mudo=$!
trap 'kill $mudo; rm -f "$resolv" "$listo"' EXIT

for _ in $(seq 100); do
    [ -e "$listo" ] && break
    sleep 0.05
done

"$@"
