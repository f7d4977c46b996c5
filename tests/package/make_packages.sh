#!/usr/bin/env bash
# Makes, from a build tree, what the package tests try: the Debian packages (STAGE/debs), both
# unpacked with dpkg-deb -x into STAGE/root, and the portable folder (STAGE/portable).
set -euo pipefail
build=$1
stage=$2
rm -rf "$stage"
mkdir -p "$stage/debs" "$stage/root"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$stage/debs" >"$stage/cpack.log" 2>&1 ||
    { cat "$stage/cpack.log"; exit 1; }
debs=("$stage"/debs/*.deb)
[ -e "${debs[0]}" ] || { echo "cpack made no .deb" >&2; cat "$stage/cpack.log"; exit 1; }
for deb in "${debs[@]}"; do
    echo "== $(basename "$deb")"
    dpkg-deb -I "$deb" control
    dpkg-deb -x "$deb" "$stage/root"
done
cmake --install "$build" --prefix "$stage/portable" >"$stage/install.log"
