#!/usr/bin/env bash
# Makes the tests' own Wine prefix (once): tools/wine-prefix.sh <prefix folder>.
set -euo pipefail
prefix=$1
[ -f "$prefix/system.reg" ] && [ -f "$prefix/.ombrel-ready" ] && exit 0
mkdir -p "$prefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot --init >/dev/null 2>&1 || true
wineserver -w
[ -f "$prefix/system.reg" ] || { echo "wineboot made no prefix in $prefix" >&2; exit 1; }
touch "$prefix/.ombrel-ready"
echo "Wine prefix ready: $prefix"
