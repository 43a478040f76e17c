#!/usr/bin/env bash
# Runs one replay headless in a fresh data folder. Extra arguments come from a first line "#! ...".
set -euo pipefail
bin=$1 replay=$2 fixtures=$3
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
args=()
first=$(head -n 1 "$replay")
if [[ $first == '#!'* ]]; then
  line=${first#'#!'}
  line=${line//'${FIXTURES}'/$fixtures}
  read -r -a args <<<"$line"
fi
exec "$bin" --headless --data-dir "$data" "${args[@]}" --replay "$replay"
