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

# A PostgreSQL database for the storage tests that run on both backends. As root the test
# command starts the machine's cluster itself; otherwise set ORVANTA_TEST_PG to a database.
start_postgres() {
  [ -n "${ORVANTA_TEST_PG:-}" ] && return 0
  [ "$(id -u)" -eq 0 ] || { echo "ORVANTA_TEST_PG not set: the PostgreSQL storage tests are skipped" >&2; return 0; }
  local version
  version=$(ls /usr/lib/postgresql 2>/dev/null | sort -n | tail -1)
  [ -n "$version" ] || { echo "PostgreSQL is not installed" >&2; return 1; }
  pg_lsclusters -h 2>/dev/null | grep -q "^$version main" || pg_createcluster "$version" main >/dev/null
  pg_ctlcluster "$version" main start 2>/dev/null || true
  for _ in $(seq 1 50); do su postgres -c "pg_isready -q" && break; sleep 0.2; done
  su postgres -c "psql -qtAc \"SELECT 1 FROM pg_roles WHERE rolname='$(id -un)'\"" | grep -q 1 ||
    su postgres -c "psql -qc 'CREATE ROLE \"$(id -un)\" SUPERUSER LOGIN'" >/dev/null
  su postgres -c "psql -qtAc \"SELECT 1 FROM pg_database WHERE datname='orvanta_test'\"" | grep -q 1 ||
    su postgres -c "createdb -O '$(id -un)' orvanta_test"
  if psql -d orvanta_test -qtAc "SELECT 1" >/dev/null 2>&1; then
    export ORVANTA_TEST_PG="dbname=orvanta_test"
  else
    echo "PostgreSQL did not come up: the PostgreSQL storage tests are skipped" >&2
  fi
}
start_postgres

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
