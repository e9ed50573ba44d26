#!/usr/bin/env bash
# scripts/install-deps with dpkg-query, id, sudo and apt-get faked through PATH: which packages it
# installs, how it gets root, what it says when it cannot, and when its stamp spares it asking dpkg.
set -uo pipefail
script="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/install-deps"
bash=$(command -v bash)
mkdir=$(command -v mkdir)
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
  printf '#!%s\n%s\n' "$bash" "$2" >"$work/bin/$1"
  chmod +x "$work/bin/$1"
}

# run NAME UID WITH_SUDO MISSING [ARGS...]: runs install-deps with only the fakes on PATH, a cache
# folder of its own (no stamp yet) and a package database of its own.
run() {
  rm -rf "$work/cache" "$work/dpkg"
  mkdir -p "$work/cache" "$work/dpkg"
  touch "$work/dpkg/status"
  again "$@"
}

# again NAME UID WITH_SUDO MISSING [ARGS...]: the same, keeping the stamp the last run left.
again() {
  case_name=$1 uid=$2 with_sudo=$3 missing=$4
  shift 4
  rm -rf "$work/bin" "$work/calls" "$work/queries"
  mkdir "$work/bin"
  fake dpkg-query 'echo "${@: -1}" >>"$FAKE_QUERIES"; for m in $FAKE_MISSING; do [[ "${@: -1}" == "$m" ]] && exit 1; done; echo -n "install ok installed"'
  fake id "echo $uid"
  fake apt-get '[[ -z ${FAKE_APT_FAILS:-} ]] || exit 100; echo "apt-get $*" >>"$FAKE_CALLS"'
  fake node 'exit 0'
  fake npm 'exit 0'
  ln -s "$mkdir" "$work/bin/mkdir"  # the stamp's folder is made on the way
  if [[ $with_sudo == yes ]]; then
    fake sudo 'echo -n "sudo " >>"$FAKE_CALLS"; "$@"'
  fi
  FAKE_MISSING=$missing FAKE_CALLS="$work/calls" FAKE_QUERIES="$work/queries" XDG_CACHE_HOME="$work/cache" \
    DPKG_ADMINDIR="$work/dpkg" PATH="$work/bin" "$bash" "$script" "$@" >"$work/out" 2>"$work/err"
  status=$?
  calls=$(cat "$work/calls" 2>/dev/null || true)
  queries=0
  [[ ! -f $work/queries ]] || queries=$(wc -l <"$work/queries")
}

stamp="$work/cache/sorvel/install-deps.stamp"

run "nothing missing" 1000 no ""
[[ $status -eq 0 ]] || fail "exit status $status"
[[ -z $calls ]] || fail "apt-get ran"

run "no root, no sudo" 1000 no "qt6-base-dev libgtest-dev"
[[ $status -ne 0 ]] || fail "exit status 0"
[[ -z $calls ]] || fail "apt-get ran"
grep -q "missing: qt6-base-dev libgtest-dev" "$work/err" || fail "missing packages not named"
grep -q "apt-get install --no-install-recommends qt6-base-dev libgtest-dev" "$work/err" || fail "no install command shown"
grep -q "not found" "$work/err" && fail "a command was not found"

run "sudo" 1000 yes "libgtest-dev"
[[ $status -eq 0 ]] || fail "exit status $status"
grep -q "^sudo apt-get install .*libgtest-dev" <<<"$calls" || fail "not installed through sudo"

run "root" 0 no "libgtest-dev"
[[ $status -eq 0 ]] || fail "exit status $status"
grep -q "^apt-get install .*libgtest-dev" <<<"$calls" || fail "not installed as root"

run "extra package" 0 no "clang-14" clang-14
[[ $status -eq 0 ]] || fail "exit status $status"
grep -q "^apt-get install .* clang-14$" <<<"$calls" || fail "the extra package was not installed"

FAKE_APT_FAILS=1 run "apt-get fails" 0 no "libgtest-dev"
[[ $status -ne 0 ]] || fail "exit status 0"
grep -q "install these packages by hand: libgtest-dev" "$work/err" || fail "no hint after a failed install"
[[ ! -f $stamp ]] || fail "a stamp after a failed install"

# The stamp: a check that found everything installed spares the next one asking dpkg, until the
# package database changes or a package it did not check is asked for.
run "nothing missing, checked" 1000 no ""
((queries > 0)) || fail "dpkg was not asked"
[[ -f $stamp ]] || fail "no stamp"
again "nothing missing, stamped" 1000 no ""
[[ $status -eq 0 ]] || fail "exit status $status"
((queries == 0)) || fail "dpkg asked about $queries packages"
[[ -z $calls ]] || fail "apt-get ran"

touch -d "2000-01-01" "$stamp"
again "the package database changed since the stamp" 1000 no "libgtest-dev"
[[ $status -ne 0 ]] || fail "exit status 0"
((queries > 0)) || fail "dpkg was not asked"
grep -q "missing: libgtest-dev" "$work/err" || fail "the package gone since was not found missing"

run "a package the stamp does not list" 0 no ""
again "a package the stamp does not list" 0 no "clang-14" clang-14
grep -q "^apt-get install .* clang-14$" <<<"$calls" || fail "the extra package was not installed"
grep -qx "clang-14" "$stamp" || fail "the stamp does not list the package installed"
again "every package stamped" 0 no "" clang-14
((queries == 0)) || fail "dpkg asked about $queries packages"

run "a refusal" 1000 no "libgtest-dev"
[[ ! -f $stamp ]] || fail "a stamp while a package is missing"

((failures == 0)) && echo "install-deps: all cases passed"
exit $((failures > 0))
