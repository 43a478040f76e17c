#!/usr/bin/env bash
# The solver on a stage with a soft-lock on purpose: four cages, of which a key opens three
# and a second key the fourth, and a door that opens after exactly three birds are free. It must
# find the way out, report the states where a fourth release has shut the door with the way
# into them, and its way out must clear the stage when played as a replay from the title.
# Entering the codes first and making the eager steps first must find what trying every order
# finds.
#   solve_fixture.sh ESCAPE BUILDER FIXTURE_SRC WORK_DIR
set -uo pipefail
bin=$1 builder=$2 src=$3 work=$4
rm -rf "$work" && mkdir -p "$work/content"
"$builder" --src "$src" --out "$work/content" || exit 1
fail() { echo "solve_fixture: $*" >&2; cat "$work/report.txt" >&2; exit 1; }

"$bin" --solve Game00 --content "$work/content" --out "$work/way.replay" >"$work/report.txt"
rc=$?
[ "$rc" -eq 1 ] || fail "exit status $rc, expected 1 (soft-locks found)"
grep -Eq '^Game00: [0-9]+ states' "$work/report.txt" || fail "no state count"
grep -Eq '^clear: [0-9]+ moves' "$work/report.txt" || fail "no way to the clear"
grep -Eq '^soft-locks: [1-9][0-9]* states' "$work/report.txt" || fail "the soft-lock was not found"
# The way into the first soft-lock frees all four birds.
first=$(grep -m1 '^  soft-lock 1 ' "$work/report.txt")
for cage in 25 26 27 29; do
  [[ $first == *"Act0${cage}_Mask/ActAreaObject/Click01_RI"* ]] || fail "the way in does not release cage $cage"
done

# Entering the codes first and the eager steps first finds the same soft-locked lasting states and
# the same dead content as the search that tries every order.
"$bin" --solve Game00 --content "$work/content" --every-order >"$work/every.txt"
[ $? -eq 1 ] || fail "every order: exit status, expected 1"
summary() { grep -E '^(soft-locks|dead|zoom view|action never|item never)' "$1" | sed 's/ [0-9]* states (/ (/'; }
grep -q '^codes entered before any other lasting step' "$work/report.txt" || fail "no code entered first"
grep -Eq '^eager steps followed alone: [1-9]' "$work/report.txt" || fail "no eager step followed"
! grep -q 'may miss a way' "$work/report.txt" || fail "an eager step was not sound here"
diff <(summary "$work/report.txt") <(summary "$work/every.txt") >&2 || fail "codes first and every order differ"

mkdir -p "$work/data"
"$bin" --headless --data-dir "$work/data" --content "$work/content" --replay "$work/way.replay" ||
  fail "the way out does not clear the stage"
exit 0
