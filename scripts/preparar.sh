#!/usr/bin/env bash
# Installs everything the build, the program and the tests need on Debian 12: the Debian packages,
# the JUCE 8 module sources, which Debian 12 lacks and the next Debian release ships as an
# architecture-independent package; with --pruebas, also real plugins of that release for the tests,
# unpacked into a cache outside the clone. Safe to run again: it only installs what is missing.
set -euo pipefail
conPruebas=false
[ "${1:-}" = --pruebas ] && conPruebas=true

paquetes=(
    g++ cmake ninja-build pkg-config ccache
    libcurl4-openssl-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxrender-dev libxcomposite-dev
    zlib1g-dev libpng-dev libjpeg-dev libgif-dev libarchive-dev libsodium-dev libssl-dev
    libacl1-dev liblzma-dev libzstd-dev libbz2-dev liblz4-dev libxml2-dev nettle-dev binutils debootstrap
    libgtest-dev xvfb xauth xdotool x11-utils x11-xserver-utils fonts-dejavu-core
    clang-14 libclang-rt-14-dev
    libglib2.0-bin desktop-file-utils openbox
    hyperfine time libarchive-tools libgl1 bindfs strace
    python3 curl unzip zip 7zip locales openssl
    libjpeg-turbo-progs libimage-exiftool-perl
)
modulosJuce=/usr/share/juce/modules
suiteSiguiente=trixie
pluginsPrueba=(vst3sdk-plugins zam-plugins)
paquetesPrueba=${QUORVEL_PAQUETES_PRUEBA:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel/paquetes-prueba}

sudo_si_hace_falta() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

faltan=()
for p in "${paquetes[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || faltan+=("$p")
done

if [ ${#faltan[@]} -gt 0 ] || [ ! -f "$modulosJuce/juce_core/juce_core.h" ]; then
    sudo_si_hace_falta apt-get update -qq
fi

if [ ${#faltan[@]} -gt 0 ]; then
    sudo_si_hace_falta env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${faltan[@]}"
fi

# The next Debian release's packages are read through a private sources list, so the system's apt
# state stays as it was; the archive address is the one this machine already uses for its own release.
apt_siguiente=()
preparar_apt_siguiente() {
    [ ${#apt_siguiente[@]} = 0 ] || return 0
    local codename archivo
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    archivo=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Identifier: Packages' \
              | awk -v r="$codename" '$2 == r { print $1; exit }')
    [ -n "$archivo" ] || { echo "no Debian archive for $codename in the apt configuration" >&2; exit 1; }

    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    chmod 755 "$tmp"
    mkdir -p "$tmp/lists/partial" "$tmp/cache/archives/partial"
    printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        "$archivo" "$suiteSiguiente" > "$tmp/siguiente.sources"
    apt_siguiente=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$tmp" \
                   -o Dir::State::Lists="$tmp/lists" -o Dir::Cache="$tmp/cache" -o APT::Architecture=amd64)
    sudo_si_hace_falta apt-get "${apt_siguiente[@]}" update -qq
}

if [ ! -f "$modulosJuce/juce_core/juce_core.h" ]; then
    preparar_apt_siguiente
    (cd "$tmp" && apt-get "${apt_siguiente[@]}" download juce-modules-source-data)
    sudo_si_hace_falta dpkg -i "$tmp"/juce-modules-source-data_*.deb
fi

# Real plugin bundles built for the next release, which the tests unpack and try to install here:
# kept unpacked in a cache outside the clone, fetched once.
# Only their VST3 bundles are kept.
if $conPruebas && [ ! -f "$paquetesPrueba/.completo" ]; then
    preparar_apt_siguiente
    rm -rf "$paquetesPrueba"
    (cd "$tmp" && apt-get "${apt_siguiente[@]}" download "${pluginsPrueba[@]}")
    for p in "${pluginsPrueba[@]}"; do
        dpkg-deb -x "$tmp/${p}"_*.deb "$tmp/$p"
        mkdir -p "$paquetesPrueba/$p/usr/lib"
        mv "$tmp/$p/usr/lib/vst3" "$paquetesPrueba/$p/usr/lib/"
    done
    touch "$paquetesPrueba/.completo"
fi

# The tests start the program under a Spanish and a French system language.
for idioma in es_ES fr_FR; do
    locale -a | grep -qx "${idioma}.utf8" || sudo_si_hace_falta localedef -i "$idioma" -c -f UTF-8 "${idioma}.UTF-8"
done

echo "Dependencies ready; JUCE modules in $modulosJuce"
