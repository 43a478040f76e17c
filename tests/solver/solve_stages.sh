#!/usr/bin/env bash
# The solver on the game's three stages: each can be cleared from every state a player can reach,
# no click area is left that nothing reaches, no eager step was made where it could miss a way,
# the Hints panel names a step that can be made next wherever the player stands, and the ways
# out, played from the title one stage after another in one data folder, clear each stage and
# record progress 1, then 2. The stages are solved side by side (one process each, a few hundred
# MB apiece); their ways out are played in order once all have finished. Each stage's state
# count and run time are printed, then the sum of the run times and the wall time; the README
# gives what each costs.
#   solve_stages.sh ESCAPE WORK_DIR [STAGE...]   (the stages from 0 on, default 0 1 2)
set -uo pipefail
bin=$1 work=$2
shift 2
stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(0 1 2)
rm -rf "$work" && mkdir -p "$work/data"
fail() { echo "solve_stages: $*" >&2; exit 1; }

start=$(date +%s.%N)
declare -A pid
for n in "${stages[@]}"; do
  "$bin" --solve "Game0$n" --out "$work/way0$n.replay" >"$work/game0$n.txt" 2>"$work/game0$n.err" &
  pid[$n]=$!
done
declare -A rc
for n in "${stages[@]}"; do
  wait "${pid[$n]}"
  rc[$n]=$?
done
wall=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')

for n in "${stages[@]}"; do
  report=$work/game0$n.txt
  grep -E '^(Game0|eager|click area|clear:|soft-locks|hints|dead|zoom view|action never|item never|room)' "$report"
  [ "${rc[$n]}" -eq 0 ] || fail "stage $n: exit status ${rc[$n]}"
  grep -q '^soft-locks: 0 states' "$report" || fail "stage $n: soft-locks"
  ! grep -q '^dead click area' "$report" || fail "stage $n: dead click areas"
  {
    cat "$work/way0$n.replay"
    printf 'tap Btn_ClearTitle\nseconds 0.5\nexpect /scene "Title"\n'
    [ "$n" -lt 2 ] && printf 'expect /ComObj/pu_mygmlev %d\n' $((n + 1))
  } >"$work/play0$n.replay"
  "$bin" --headless --data-dir "$work/data" --replay "$work/play0$n.replay" || fail "stage $n: its way out does not clear it"
done
# The run times the reports give, added up, beside the wall time of the three side by side.
sum=$(for n in "${stages[@]}"; do cat "$work/game0$n.txt"; done |
  awk '/^Game0.* moves tried, [0-9.]+ s$/ { t += $(NF - 1) } END { printf "%.2f", t }')
echo "solver: $sum s of run time in all, $wall s of wall time side by side"
exit 0
