#!/usr/bin/env bash
# [--sin-letras] [--sin-libcurl] [NAME=VALUE...] RAIZ HOGAR PROGRAMA [ARGUMENTS...]: runs PROGRAMA, a
# path inside the system RAIZ, as the process that runs this script (each step execs the next), with
# this system's /proc, /dev and X display sockets, HOGAR as its home folder and only DISPLAY kept from
# the environment, plus each NAME=VALUE given (NAME made of letters, digits and underscores, not
# starting with a digit). Run it in a mount namespace of its own (unshare --mount), so that its
# mounts end with it. --sin-letras hides the system's fonts and fontconfig's cache of them, as on a
# system without a font package; --sin-libcurl hides every build of libcurl, as on a system without
# libcurl4 or libcurl3-gnutls.
set -euo pipefail
sin_letras=0 sin_libcurl=0
while [ $# -gt 0 ]; do
    case $1 in
        --sin-letras) sin_letras=1 ;;
        --sin-libcurl) sin_libcurl=1 ;;
        *) break ;;
    esac
    shift
done

variables=()
while [ $# -gt 0 ] && [[ $1 == *=* ]]; do
    [[ ${1%%=*} =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] || { echo "not a variable's name: ${1%%=*}" >&2; exit 1; }
    variables+=("$1")
    shift
done

[ $# -ge 3 ] || { echo "usage: en-raiz.sh [--sin-letras] [--sin-libcurl] [NAME=VALUE...] RAIZ HOGAR PROGRAMA [ARGUMENTS...]" >&2; exit 1; }
raiz=$1 hogar=$2
shift 2

if [ $sin_letras = 1 ]; then
    for carpeta in usr/share/fonts var/cache/fontconfig; do
        [ -d "$raiz/$carpeta" ] && [ ! -L "$raiz/$carpeta" ] || { echo "no folder $raiz/$carpeta" >&2; exit 1; }
        mount -t tmpfs -o size=64k,mode=0755 sin-letras "$raiz/$carpeta"
    done
fi

# The library's files themselves (its other names are symbolic links to them) read as empty files.
if [ $sin_libcurl = 1 ]; then
    ocultas=0
    for biblioteca in "$raiz"/usr/lib/x86_64-linux-gnu/libcurl*.so*; do
        if [ -f "$biblioteca" ] && [ ! -L "$biblioteca" ]; then
            mount --bind -o ro /dev/null "$biblioteca"
            ocultas=$((ocultas + 1))
        fi
    done
    [ $ocultas -gt 0 ] || { echo "no libcurl in $raiz/usr/lib/x86_64-linux-gnu" >&2; exit 1; }
fi

mount --bind /proc "$raiz/proc"
mount --rbind /dev "$raiz/dev"
mkdir -p "$raiz/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$raiz/tmp/.X11-unix"
exec chroot "$raiz" /usr/bin/env -i HOME="$hogar" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin "${variables[@]}" "$@"
