#!/usr/bin/env bash
# The banned-call check finds each banned call and each test include of a product path that
# does not exist in a planted tree, and nothing in the number helpers, in Clock, in comments, in
# integer formats, in steady_clock reads or in includes of real product and support headers.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$("$root/scripts/check-apis" tests/fixtures/check_apis)
rc=$?
found=$(grep -oE '^tests/fixtures/check_apis/[^:]+:[0-9]+' <<<"$out" | sort -t: -k1,1 -k2,2n | tr '\n' ' ')
f=tests/fixtures/check_apis/
want="${f}src/core/journal/banned.cpp:2 ${f}src/core/journal/banned.cpp:3 ${f}src/core/journal/banned.cpp:4 ${f}src/core/journal/banned.cpp:5 ${f}src/core/journal/banned.cpp:7 ${f}src/core/journal/banned.cpp:8 ${f}src/core/journal/banned.cpp:10 ${f}tests/core/base/clock_test.cpp:3 "
if [ "$rc" -ne 1 ] || [ "$found" != "$want" ]; then
    echo "status $rc, found: $found"
    echo "wanted: $want"
    echo "$out"
    exit 1
fi
echo "check-apis finds the planted calls"
