#!/usr/bin/env bash
# Runs a command as on a machine whose only network is the loopback and whose name server never
# answers: a network namespace of its own, and a name server on 127.0.0.2 that reads every question
# and answers none, but those for names under "no-existe.prueba", which it says do not exist, and
# under "sin-servicio.prueba", which it cannot resolve, as a name server with no network behind it
# says. Needs root (unshare); `sin-red.sh COMMAND...`.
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
python3 -c '
import socket, sys
s = socket.socket (socket.AF_INET, socket.SOCK_DGRAM)
s.bind (("127.0.0.2", 53))
open (sys.argv[1], "w").close()
while True:
    pregunta, quien = s.recvfrom (4096)
    if len (pregunta) < 12:
        continue
    # The question name, label by label, and the end of the question section.
    partes, i = [], 12
    while i < len (pregunta) and pregunta[i] != 0:
        partes.append (pregunta[i + 1:i + 1 + pregunta[i]].decode ("ascii", "replace").lower())
        i += 1 + pregunta[i]
    nombre, fin = ".".join (partes), i + 5
    codigo = 3 if nombre.endswith ("no-existe.prueba") else 2 if nombre.endswith ("sin-servicio.prueba") else None
    if codigo is not None:
        # The same id and question, marked as an answer with that code and no records.
        banderas = bytes ([0x80 | (pregunta[2] & 0x79), 0x80 | codigo])
        s.sendto (pregunta[:2] + banderas + b"\x00\x01\x00\x00\x00\x00\x00\x00" + pregunta[12:fin], quien)
' "$listo" < /dev/null > /dev/null 2>&1 &
mudo=$!
trap 'kill $mudo; rm -f "$resolv" "$listo"' EXIT

for _ in $(seq 100); do
    [ -e "$listo" ] && break
    sleep 0.05
done

"$@"
