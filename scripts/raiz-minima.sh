#!/usr/bin/env bash
# Makes DESTINO a minimal Debian 12 system (debootstrap's minbase) with only what the release
# executable asks of a desktop: FreeType, fontconfig and a font, the X11 client libraries that JUCE
# loads, and the GnuTLS build of libcurl, so that the one named libcurl.so.4 is absent. Made once:
# a second run with the same list keeps it. The packages come from the Debian archive that this
# machine's apt already uses. Needs root; without it, says loudly that the tests will skip it.
set -euo pipefail
destino=$1

paquetes=(libfreetype6 libfontconfig1 fonts-dejavu-core
          libx11-6 libxext6 libxrandr2 libxinerama1 libxcursor1 libxrender1 libxcomposite1
          libcurl3-gnutls)
lista=$(IFS=,; echo "${paquetes[*]}")
marca="$destino/.paquetes-quorvel"

if [ -f "$marca" ] && [ "$(cat "$marca")" = "$lista" ]; then
    echo "Minimal Debian 12 system already in $destino"
    exit 0
fi

if [ "$(id -u)" != 0 ] || ! command -v debootstrap > /dev/null; then
    echo "*** SKIPPED: no minimal Debian 12 system (debootstrap needs root); its tests will be skipped ***" >&2
    exit 0
fi

archivo=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Identifier: Packages' \
          | awk '$2 == "bookworm" { print $1; exit }')
[ -n "$archivo" ] || { echo "no Debian 12 archive in the apt configuration" >&2; exit 1; }

rm -rf "$destino" "$destino.nuevo"
debootstrap --variant=minbase --include="$lista" bookworm "$destino.nuevo" "$archivo" > "$destino.log" 2>&1 \
    || { tail -20 "$destino.log" >&2; exit 1; }
rm -rf "$destino.nuevo/var/cache/apt/archives"/*.deb
echo "$lista" > "$destino.nuevo/.paquetes-quorvel"
mv "$destino.nuevo" "$destino"
echo "Minimal Debian 12 system made in $destino"
