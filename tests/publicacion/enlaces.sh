#!/usr/bin/env bash
# The release executable EJECUTABLE starts on any distribution with glibc 2.35 or later: it asks for
# no shared library but those every desktop has, for no glibc symbol newer than 2.35, and for
# nothing of C++'s library, which it carries. Exit 77 (skipped) when it has not been built.
set -euo pipefail
ejecutable=$1

if [ ! -f "$ejecutable" ]; then
    echo "*** SKIPPED: no release executable at $ejecutable (scripts/publicacion-pruebas.sh makes it) ***"
    exit 77
fi

fallos=0
permitidas="libc.so.6 libm.so.6 libgcc_s.so.1 libz.so.1 libfreetype.so.6 libfontconfig.so.1 ld-linux-x86-64.so.2"

echo "== readelf -d: NEEDED"
necesarias=$(readelf -d "$ejecutable" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
echo "$necesarias"
for b in $necesarias; do
    case " $permitidas " in
        *" $b "*) ;;
        *) echo "FAIL: needs $b"; fallos=1 ;;
    esac
done
echo "$necesarias" | grep -qx libc.so.6 || { echo "FAIL: no libc.so.6 among NEEDED: not read right"; fallos=1; }

echo "== objdump -T: versions of the symbols it takes from other files"
importados=$(objdump -T "$ejecutable" | awk '$0 ~ /\*UND\*/')
versiones=$(echo "$importados" | grep -oE '\((GLIBC|GLIBCXX|CXXABI)_[0-9.]+\)' | tr -d '()' | sort -uV)
echo "$versiones" | tr '\n' ' '; echo

if echo "$versiones" | grep -qE '^(GLIBCXX|CXXABI)_'; then
    echo "FAIL: C++ library symbols:"; echo "$importados" | grep -E 'GLIBCXX|CXXABI' | head -20; fallos=1
fi

mas_nueva=$(echo "$versiones" | grep '^GLIBC_' | sort -V | tail -1)
echo "newest glibc symbol version: $mas_nueva"
[ -n "$mas_nueva" ] || { echo "FAIL: no GLIBC symbol: not read right"; fallos=1; }
if [ "$(printf '%s\nGLIBC_2.35\n' "$mas_nueva" | sort -V | tail -1)" != GLIBC_2.35 ]; then
    echo "FAIL: symbols newer than GLIBC_2.35:"
    echo "$importados" | grep -E 'GLIBC_2\.(3[6-9]|[4-9][0-9])'; fallos=1
fi

echo "== stripped"
if readelf -S "$ejecutable" | grep -qE '\.symtab|\.debug_'; then
    echo "FAIL: not stripped"; fallos=1
fi
echo "size: $(stat -c %s "$ejecutable") bytes"

exit $fallos
