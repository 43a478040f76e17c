#!/usr/bin/env bash
# Builds the fourth stage's content with the test's builder and plays the replay in the test's
# game, from the title to the stage's clear.
#   play_fourth_stage.sh GAME BUILDER FIXTURE_SRC REPLAY WORK_DIR
set -uo pipefail
bin=$1 builder=$2 src=$3 replay=$4 work=$5
rm -rf "$work" && mkdir -p "$work/content" "$work/data"
"$builder" --src "$src" --out "$work/content" || exit 1
"$bin" --headless --data-dir "$work/data" --content "$work/content" --replay "$replay"
