#!/usr/bin/env bash
# Runs every speed figure the game is held to, in one go, from a built tree:
#     bash bench/report.sh [BUILD_DIR]
# The idle line needs Xvfb; it is skipped without it.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
echo "== frame of the benchmark tree (500 elements, 100 tweens)"
"$build/bench/frame_bench" --benchmark_min_time=2 2>/dev/null | grep '^BM_'
echo "== real screens, one frame after one change"
"$build/bench/screens_bench" --benchmark_min_time=2 2>/dev/null | grep '^BM_'
echo "== idle window (Xvfb)"
if command -v Xvfb >/dev/null; then "$build/bench/idle_bench" "$build/src/orvanta" "$here/scripts"; else echo "no Xvfb"; fi
echo "== AMF, 1,000 typed rows"
"$build/bench/amf_bench" --benchmark_filter=typed1000 --benchmark_min_time=1 2>/dev/null | grep '^[a-z]'
echo "== solitaire solver, 10,000 seeded deals a variant (and a greedy player on the same deals)"
"$build/bench/solver_bench" --threads 4
echo "== solitaire reveals: replay and answer, loopback round trip, per second"
"$build/bench/reveal_bench" 2>/dev/null | grep -v "^\[info\]"
