#!/usr/bin/env bash
# lintian on every package that make_packages.sh made: no error and no warning.
set -euo pipefail
stage=$1
status=0
for deb in "$stage"/debs/*.deb; do
    echo "== lintian $(basename "$deb")"
    lintian --fail-on error,warning --tag-display-limit 0 "$deb" || status=1
done
exit $status
