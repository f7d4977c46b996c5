#!/usr/bin/env bash
# The banned-call check finds each banned call in a planted folder, and nothing in the number
# helpers, in comments or in integer formats.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$("$root/scripts/check-apis" tests/fixtures/check_apis)
rc=$?
found=$(grep -oE '^tests/fixtures/check_apis/[^:]+:[0-9]+' <<<"$out" | sort | tr '\n' ' ')
want="tests/fixtures/check_apis/core/journal/banned.cpp:2 tests/fixtures/check_apis/core/journal/banned.cpp:3 tests/fixtures/check_apis/core/journal/banned.cpp:4 tests/fixtures/check_apis/core/journal/banned.cpp:5 "
if [ "$rc" -ne 1 ] || [ "$found" != "$want" ]; then
    echo "status $rc, found: $found"
    echo "wanted: $want"
    echo "$out"
    exit 1
fi
echo "check-apis finds the planted calls"
