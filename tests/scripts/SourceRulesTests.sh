#!/usr/bin/env bash
# Roads the code keeps to one of: what a rule forbids is found by name anywhere in the sources, so a
# new screen cannot bring back a second way silently.
set -uo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/src"
failures=0

forbid() { # what, pattern, paths...
  local what=$1 pattern=$2
  shift 2
  local found
  found=$(grep -rnE --include='*.h' --include='*.cpp' "$pattern" "$@" 2>/dev/null)
  if [[ -n "$found" ]]; then
    echo "FAIL: $what"
    echo "$found" | sed 's/^/  /'
    failures=$((failures + 1))
  fi
}

features=("$src"/SorvelFeature* "$src"/SorvelPlaces "$src"/SorvelAppShared)
views=("${features[@]}" "$src"/SorvelDesignSystem)

# Sheets: one road, the sheet host over the window.
forbid "a sheet in a window of its own" 'makeSorvelSheet|QuizViews::openSheet' "$src"
forbid "a sheet held by a bare pointer (hold it in a SorvelHeldSheet declared last)" 'QPointer<SorvelSheetHost> [A-Za-z]+_;' "${features[@]}"
forbid "a dialog class outside the design system" 'class [A-Za-z]+ : public QDialog' "${features[@]}"
# Keyboard: only the rules place it, nothing is given back by name.
forbid "the keyboard given back by name" '\b(holdKeyboard|giveKeyboardBack|replaceKeepingKeyboard|focusedNameIn|HeldKeyboard|strictRules)\b' "$src"
# Jobs: the pending generations belong to the session.
forbid "a process-wide store of pending generations" 'PendingGenerationsStore::shared' "$src"
# Hearing: views follow the change road only.
forbid "a view that subscribes by hand" 'subscribeCoalesced' "${views[@]}"
found=$(grep -rnE --include='*.h' --include='*.cpp' --exclude-dir=Stores '(events|road)(_|\(\))?(\.|->)subscribe\(' "${views[@]}" \
  | grep -v '/SorvelDesignSystem/Support/ChangeFollower.cpp:')
if [[ -n "$found" ]]; then
  echo "FAIL: a view that subscribes to the road by hand (follow it with a ChangeFollower)"
  echo "$found" | sed 's/^/  /'
  failures=$((failures + 1))
fi
# Widgets go one way: discardWidget and clearLayout in the design system's page layout.
forbid "a layout-emptying helper of a feature's own (use clearLayout)" 'void clear[A-Za-z]*Layout\(' "${features[@]}"
# Layouts: the item a layout hands back for a replaced widget is deleted where it comes back.
forbid "a replaced widget's layout item left to leak" '^[^/]*[^e] [A-Za-z_>()-]*replaceWidget\(' "$src"

exit $((failures > 0))
