#!/usr/bin/env bash
# systemd-analyze verify on the packaged unit template, against the unpacked package: the
# program that ExecStart names must be there. The system's own units stand beside it (the
# targets it orders itself after). Any remark fails the check, not only an error.
set -euo pipefail
stage=$1
root="$stage/unit-root"
rm -rf "$root"
mkdir -p "$root/lib/systemd"
cp -r /lib/systemd/system "$root/lib/systemd/"
cp -al "$stage/root/usr" "$root/"
unit="$stage/root/lib/systemd/system/vantrell-headless@.service"
[ -f "$unit" ] || { echo "no unit template in the package" >&2; exit 1; }
cp "$unit" "$root/lib/systemd/system/"
# The manual page that Documentation= names comes from the package as well.
out=$(MANPATH="$stage/root/usr/share/man" \
    systemd-analyze verify --root="$root" vantrell-headless@desk1.service 2>&1) || {
    echo "$out"
    exit 1
}
if [ -n "$out" ]; then
    echo "$out"
    exit 1
fi
echo "vantrell-headless@.service verified"
