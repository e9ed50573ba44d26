#!/usr/bin/env bash
# scripts/install-deps with dpkg-query, id, sudo and apt-get faked through PATH: which packages it
# installs, how it gets root, and what it says when it cannot.
set -uo pipefail
script="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/install-deps"
bash=$(command -v bash)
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

# run NAME UID WITH_SUDO MISSING [ARGS...]: runs install-deps with only the fakes on PATH.
run() {
  case_name=$1 uid=$2 with_sudo=$3 missing=$4
  shift 4
  rm -rf "$work/bin" "$work/calls"
  mkdir "$work/bin"
  fake dpkg-query 'for m in $FAKE_MISSING; do [[ "${@: -1}" == "$m" ]] && exit 1; done; echo -n "install ok installed"'
  fake id "echo $uid"
  fake apt-get 'echo "apt-get $*" >>"$FAKE_CALLS"'
  fake node 'exit 0'
  fake npm 'exit 0'
  if [[ $with_sudo == yes ]]; then
    fake sudo 'echo -n "sudo " >>"$FAKE_CALLS"; "$@"'
  fi
  FAKE_MISSING=$missing FAKE_CALLS="$work/calls" PATH="$work/bin" "$bash" "$script" "$@" >"$work/out" 2>"$work/err"
  status=$?
  calls=$(cat "$work/calls" 2>/dev/null || true)
}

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

run "apt-get fails" 0 no "libgtest-dev"
fake apt-get 'exit 100'
FAKE_MISSING=libgtest-dev PATH="$work/bin" "$bash" "$script" >"$work/out" 2>"$work/err"
status=$?
[[ $status -ne 0 ]] || fail "exit status 0"
grep -q "install these packages by hand: libgtest-dev" "$work/err" || fail "no hint after a failed install"

((failures == 0)) && echo "install-deps: all cases passed"
exit $((failures > 0))
