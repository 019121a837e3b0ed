#!/usr/bin/env bash
# Runs a command with a folder of X sockets of its own: as root, in a mount namespace of its own with
# an empty /tmp/.X11-unix, so that no other X server or client on the machine can reach, replace or
# remove the sockets of the displays the command starts; the window tests then leave out the
# abstract socket, which every process of the network namespace could reach. Without root it runs
# the command as it is. `x-propio.sh COMMAND...`.
set -euo pipefail

if [ "$(id -u)" != 0 ] || ! unshare --mount true 2> /dev/null; then
    exec "$@"
fi

mkdir -p -m 1777 /tmp/.X11-unix
exec unshare --mount --propagation private bash -c '
    if mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix 2> /dev/null; then
        export QUORVEL_X11_PROPIO=1
    fi
    exec "$@"' x-propio "$@"
