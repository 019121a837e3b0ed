#!/usr/bin/env bash
# RAIZ HOGAR PROGRAMA [ARGUMENTS...]: runs PROGRAMA, a path inside the system RAIZ, as the process
# that runs this script (each step execs the next), with this system's /proc, /dev and X display
# sockets, HOGAR as its home folder and only DISPLAY kept from the environment. Run it in a mount
# namespace of its own (unshare --mount), so that its mounts end with it.
set -euo pipefail
raiz=$1 hogar=$2
shift 2

mount --bind /proc "$raiz/proc"
mount --rbind /dev "$raiz/dev"
mkdir -p "$raiz/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$raiz/tmp/.X11-unix"
exec chroot "$raiz" /usr/bin/env -i HOME="$hogar" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin "$@"
