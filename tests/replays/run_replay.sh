#!/usr/bin/env bash
# Runs one replay headless in a fresh data folder. A first line "#! ARGS..." gives extra
# arguments (${FIXTURES} is tests/fixtures); "exit=N" among them is the expected exit status.
set -uo pipefail
bin=$1 replay=$2 fixtures=$3
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
args=()
expected=0
first=$(head -n 1 "$replay")
if [[ $first == '#!'* ]]; then
  line=${first#'#!'}
  line=${line//'${FIXTURES}'/$fixtures}
  read -r -a words <<<"$line"
  for w in "${words[@]}"; do
    if [[ $w == exit=* ]]; then expected=${w#exit=}; else args+=("$w"); fi
  done
fi
"$bin" --headless --data-dir "$data" "${args[@]}" --replay "$replay"
rc=$?
if [ "$rc" -ne "$expected" ]; then
  echo "replay $(basename "$replay"): exit status $rc, expected $expected" >&2
  exit 1
fi
exit 0
