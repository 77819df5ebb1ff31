#!/usr/bin/env bash
# Builds everything and runs every test: a normal build, then the same tests under the
# address and undefined-behaviour sanitizers. Usage: scripts/test.sh [--quick] (no sanitizer run)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

# The independent AMF codecs the interop tests check ours against.
install_npm_peers() {
  command -v npm >/dev/null || { echo "npm not found: the AMF interop tests will fail" >&2; return 0; }
  mkdir -p .npm-interop
  cp tests/interop/package.json .npm-interop/package.json
  (cd .npm-interop && npm install --no-audit --no-fund --no-package-lock --loglevel=error >/dev/null)
}
install_npm_peers

jobs=$(nproc 2>/dev/null || echo 2)
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 300)
}

run_suite build
if [ "${1:-}" != "--quick" ]; then
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    run_suite build-sanitize -DORVANTA_SANITIZE=ON -DORVANTA_BENCH=OFF
fi
