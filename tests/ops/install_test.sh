#!/usr/bin/env bash
# A fresh `cmake --install` into a temporary prefix: both servers (and the app) run from there
# and find their data beside themselves; the service units pass systemd-analyze verify.
# Usage: install_test.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log"

# GET PATH from 127.0.0.1:PORT; prints the status code.
status() {
  exec 3<>"/dev/tcp/127.0.0.1/$1"
  printf 'GET %s HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n' "$2" >&3
  head -1 <&3 | cut -d' ' -f2
  exec 3<&-
}
# Waits for a line with "$2" in file $1; prints the port after its last colon.
port_in() {
  for _ in $(seq 100); do
    if line=$(grep -m1 "$2" "$1" 2>/dev/null); then echo "${line##*:}"; return; fi
    sleep 0.1
  done
  fail "no '$2' in $1: $(cat "$1")"
}

for b in orvanta-server orvanta-rooms orvanta; do
  "$prefix/bin/$b" --version | grep "^$b " >/dev/null || fail "$b --version"
done
"$prefix/bin/orvanta-server" --help | grep "$prefix/share/orvanta/lumvex_assets" >/dev/null \
  || fail "the installed web host does not default to the installed assets"
"$prefix/bin/orvanta" --help | grep "$prefix/share/orvanta/art" >/dev/null \
  || fail "the installed app does not default to the installed art"

"$prefix/bin/orvanta-server" --port 0 --admin-port 0 --fast-hash --data "$work/data" >"$work/server.out" 2>"$work/server.err" &
pids+=($!)
web=$(port_in "$work/server.out" "listening on")
admin=$(port_in "$work/server.out" "admin on")
[ "$(status "$web" /lumvex_assets/android/blackjack/table1)" = 200 ] || fail "asset not served from the install"
[ "$(status "$admin" /readyz)" = 200 ] || fail "web host not ready"

"$prefix/bin/orvanta-rooms" --port 0 --http-port 0 --admin-port 0 >"$work/rooms.out" 2>"$work/rooms.err" &
pids+=($!)
rooms_admin=$(port_in "$work/rooms.out" "admin on")
[ "$(status "$rooms_admin" /readyz)" = 200 ] || fail "room server not ready"

kill -TERM "${pids[@]}"
wait "${pids[@]}" || fail "a server did not stop cleanly on SIGTERM"
pids=()
grep -q "stop_ended" "$work/server.err" || fail "no summary line from the web host"
grep -q "stop_ended" "$work/rooms.err" || fail "no summary line from the room server"

# The app from the install: its art, its embedded servers.
"$prefix/bin/orvanta" --headless --seconds 2 --data-dir "$work/player" >"$work/app.out" 2>&1 || fail "app: $(cat "$work/app.out")"

units=("$prefix"/lib/systemd/system/orvanta-*.service)
[ ${#units[@]} -eq 2 ] || fail "expected two units, found ${units[*]}"
grep -q "ExecStart=$prefix/bin/orvanta-server " "${units[0]}" "${units[1]}" || fail "unit does not name the installed binary"
if command -v systemd-analyze >/dev/null; then
  systemd-analyze verify "${units[@]}" >"$work/verify.log" 2>&1 || fail "systemd-analyze verify: $(cat "$work/verify.log")"
  if grep -v "^$" "$work/verify.log" | grep -q .; then fail "systemd-analyze verify warned: $(cat "$work/verify.log")"; fi
else
  echo "systemd-analyze not present: units not verified"
fi
echo "install test passed"
