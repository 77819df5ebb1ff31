#!/usr/bin/env bash
# Runs the economics benchmark and puts its table into the README, between the house_edge
# markers, from a built tree:
#     bash bench/house_edge/readme_table.sh [BUILD_DIR] [house_edge options...]
# (e.g. --config /etc/orvanta/server.json for an operator's payouts; the full run takes a few
# minutes on four threads).
set -euo pipefail
build=${1:-build}
shift || true
here=$(cd "$(dirname "$0")" && pwd)
readme="$here/../../README.md"
table=$(mktemp)
trap 'rm -f "$table" "$table.readme"' EXIT
"$build/bench/house_edge/house_edge" --markdown "$@" >"$table"
grep -q '^<!-- house_edge: begin -->$' "$readme" && grep -q '^<!-- house_edge: end -->$' "$readme" || {
    echo "README.md has no house_edge markers" >&2
    exit 1
}
awk -v table="$table" '
    /^<!-- house_edge: begin -->$/ { print; while ((getline line < table) > 0) print line; skip = 1; next }
    /^<!-- house_edge: end -->$/ { skip = 0 }
    !skip { print }
' "$readme" >"$table.readme"
cat "$table.readme" >"$readme"
echo "README.md: economics table written from $build/bench/house_edge/house_edge"
