#!/usr/bin/env bash
# lintian on every package that make_packages.sh made: no error (warnings are shown).
set -euo pipefail
stage=$1
status=0
for deb in "$stage"/debs/*.deb; do
    echo "== lintian $(basename "$deb")"
    lintian --fail-on error --no-tag-display-limit "$deb" || status=1
done
exit $status
