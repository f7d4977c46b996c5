#!/usr/bin/env bash
# The unit template as it ships: systemd-analyze security (offline) scores its exposure at 2.0 or
# lower, and it leaves the choice of journal to [journal] url (no --journal on its command).
set -euo pipefail
unit=$1
limit=2.0
command -v systemd-analyze >/dev/null || { echo "systemd-analyze is not installed" >&2; exit 1; }
if grep -E '^ExecStart=.*--journal' "$unit"; then
    echo "the unit passes --journal, which overrides [journal] url" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$unit" "$work/"
out=$(cd "$work" && systemd-analyze security --offline=yes --no-pager "$(basename "$unit")" 2>&1) || {
    echo "$out"
    exit 1
}
score=$(printf '%s\n' "$out" | sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
if [ -z "$score" ]; then
    echo "$out"
    echo "no exposure level in the report" >&2
    exit 1
fi
if awk -v s="$score" -v l="$limit" 'BEGIN { exit !(s > l) }'; then
    printf '%s\n' "$out" | grep -v '^✓' >&2
    echo "exposure $score is above $limit" >&2
    exit 1
fi
echo "vantrell-headless@.service: exposure $score (at most $limit), no --journal"
