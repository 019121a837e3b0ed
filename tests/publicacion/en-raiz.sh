#!/usr/bin/env bash
# [--sin-letras] RAIZ HOGAR PROGRAMA [ARGUMENTS...]: runs PROGRAMA, a path inside the system RAIZ, as
# the process that runs this script (each step execs the next), with this system's /proc, /dev and X
# display sockets, HOGAR as its home folder and only DISPLAY kept from the environment. Run it in a
# mount namespace of its own (unshare --mount), so that its mounts end with it. --sin-letras hides
# the system's fonts and fontconfig's cache of them, as on a system without a font package.
set -euo pipefail
sin_letras=0
if [ "$1" = --sin-letras ]; then
    sin_letras=1
    shift
fi
raiz=$1 hogar=$2
shift 2

if [ $sin_letras = 1 ]; then
    for carpeta in usr/share/fonts var/cache/fontconfig; do
        [ -d "$raiz/$carpeta" ] && [ ! -L "$raiz/$carpeta" ] || { echo "no folder $raiz/$carpeta" >&2; exit 1; }
        mount -t tmpfs -o size=64k,mode=0755 sin-letras "$raiz/$carpeta"
    done
fi

mount --bind /proc "$raiz/proc"
mount --rbind /dev "$raiz/dev"
mkdir -p "$raiz/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$raiz/tmp/.X11-unix"
exec chroot "$raiz" /usr/bin/env -i HOME="$hogar" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin "$@"
