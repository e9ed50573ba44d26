#!/usr/bin/env bash
# scripts/run in a copy of the checkout, with cmake, dpkg-query, the desktop tools and the program
# faked through PATH: which tree it builds and how, when it configures, what the program is handed,
# and the desktop entry.
set -uo pipefail
source_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL [$case_name]: $*"
  echo "  stdout: $(cat "$work/out")"
  echo "  stderr: $(cat "$work/err")"
  echo "  calls:  $(cat "$work/calls" 2>/dev/null)"
  failures=$((failures + 1))
}

fake() { # name body
  printf '#!%s\n%s\n' "$(command -v bash)" "$2" >"$work/bin/$1"
  chmod +x "$work/bin/$1"
}

# The checkout: the two scripts, the desktop entry and the sanitizers' options they read.
root="$work/checkout"
mkdir -p "$root/scripts" "$root/src/SorvelMac/Program" "$root/tests/sanitizers"
cp "$source_root/scripts/run" "$source_root/scripts/install-deps" "$root/scripts/"
cp "$source_root/src/SorvelMac/Program/sorvel.desktop" "$root/src/SorvelMac/Program/"
cp "$source_root/tests/sanitizers/options.sh" "$root/tests/sanitizers/"
program="$root/build/run/src/SorvelMac/sorvel"

mkdir -p "$work/bin" "$work/home" "$work/dpkg"
touch "$work/dpkg/status"
fake dpkg-query 'echo -n "install ok installed"'
fake node 'exit 0'
fake npm 'exit 0'
# Configuring writes the build file; building makes a program that says what it was given.
fake cmake '
if [[ $1 == --build ]]; then
  echo "build $* (CCACHE_BASEDIR=$CCACHE_BASEDIR)" >>"$FAKE_CALLS"
  mkdir -p "$(dirname "$FAKE_PROGRAM")"
  printf "#!%s\necho \"program \$*\" >>\"%s\"\n[[ -z \${ASAN_OPTIONS:-} ]] || echo \"asan \$ASAN_OPTIONS\" >>\"%s\"\n" \
    "$(command -v bash)" "$FAKE_CALLS" "$FAKE_CALLS" >"$FAKE_PROGRAM"
  chmod +x "$FAKE_PROGRAM"
else
  echo "configure $* (CCACHE_BASEDIR=$CCACHE_BASEDIR)" >>"$FAKE_CALLS"
  while (($#)); do [[ $1 == -B ]] && { mkdir -p "$2"; touch "$2/build.ninja"; }; shift; done
fi'
fake xdg-mime 'echo "xdg-mime $*" >>"$FAKE_CALLS"'
fake dbus-run-session 'echo "dbus-run-session" >>"$FAKE_CALLS"; shift; exec "$@"'
fake update-desktop-database 'echo "update-desktop-database" >>"$FAKE_CALLS"'

# start NAME [ARGS...]: runs scripts/run in the copy, on a display, with the fakes ahead on PATH.
start() {
  case_name=$1
  shift
  rm -f "$work/calls"
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u ASAN_OPTIONS -u DBUS_SESSION_BUS_ADDRESS DISPLAY="${display-:99}" \
    HOME="$work/home" XDG_CACHE_HOME="$work/home/.cache" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config" DPKG_ADMINDIR="$work/dpkg" \
    FAKE_CALLS="$work/calls" FAKE_PROGRAM="${fake_program-$program}" PATH="$work/bin:$PATH" SORVEL_JOBS=2 \
    bash "$root/scripts/run" "$@" >"$work/out" 2>"$work/err"
  status=$?
  calls=$(cat "$work/calls" 2>/dev/null || true)
}

entry="$work/home/.local/share/applications/sorvel.desktop"

start "first start" sorvel://dashboard
[[ $status -eq 0 ]] || fail "exit status $status"
grep -q "^configure .*-B $root/build/run .*-DCMAKE_BUILD_TYPE=RelWithDebInfo" <<<"$calls" || fail "not configured as RelWithDebInfo in build/run"
grep -q "^configure .*(CCACHE_BASEDIR=$root)$" <<<"$calls" || fail "not configured with the checkout as the cache's base"
grep -q "^build --build $root/build/run -j 2 --target sorvel (CCACHE_BASEDIR=$root)$" <<<"$calls" || fail "the program was not built there"
grep -qx "program sorvel://dashboard" <<<"$calls" || fail "the program was not started with the link"
grep -qx "Exec=\"$program\" %U" "$entry" || fail "the desktop entry does not start the built program"
grep -q "^xdg-mime default sorvel.desktop x-scheme-handler/sorvel" <<<"$calls" || fail "the link schemes were not handed to it"

start "a start with the tree configured"
[[ $status -eq 0 ]] || fail "exit status $status"
grep -q "^configure" <<<"$calls" && fail "configured again"
grep -q "^build --build $root/build/run " <<<"$calls" || fail "not built"
grep -qx "program " <<<"$calls" || fail "the program was not started"
grep -q "^xdg-mime" <<<"$calls" && fail "the unchanged desktop entry was registered again"

# The sanitizer program: its own tree, the test runs' options with allocations unwound fast (last,
# so they win), a session bus of its own, and the desktop entry left to the program above.
asan_program="$root/build/asan/src/SorvelMac/sorvel"
before=$(cat "$entry")
fake_program="$asan_program" start "the sanitizer program" --asan sorvel://dashboard
[[ $status -eq 0 ]] || fail "exit status $status"
grep -q "^configure .*-B $root/build/asan .*-DCMAKE_BUILD_TYPE=Debug -DSORVEL_SANITIZE=address" <<<"$calls" \
  || fail "not configured as the AddressSanitizer tree in build/asan"
grep -q "^build --build $root/build/asan -j 2 --target sorvel " <<<"$calls" || fail "the program was not built there"
grep -qx "program sorvel://dashboard" <<<"$calls" || fail "the program was not started with the link alone"
grep -q "^asan .*detect_leaks=1.*:fast_unwind_on_malloc=1$" <<<"$calls" || fail "not started with the options, unwinding fast"
grep -qx "dbus-run-session" <<<"$calls" || fail "not given a session bus of its own"
[[ "$(cat "$entry")" == "$before" ]] || fail "the desktop entry was rewritten"
fake_program="$asan_program" start "the sanitizer program again" --asan
grep -q "^configure" <<<"$calls" && fail "configured again"

display="" start "no display"
[[ $status -ne 0 ]] || fail "exit status 0"
grep -q "^program" <<<"$calls" && fail "the program was started"
grep -q "no display" "$work/err" || fail "no word about the display"

((failures == 0)) && echo "run: all cases passed"
exit $((failures > 0))
