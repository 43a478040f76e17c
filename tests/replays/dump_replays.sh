#!/usr/bin/env bash
# Plays every replay of this folder with a state dump after each of its commands and writes the
# dumps to OUTDIR/NAME.dumps, so that two builds can be compared byte for byte:
#   tests/replays/dump_replays.sh build/test/app/escape /tmp/before
#   ... change the code, rebuild ...
#   tests/replays/dump_replays.sh build/test/app/escape /tmp/after && diff -r /tmp/before /tmp/after
# A refactoring that changes no behaviour leaves the two folders identical. Replays that need the
# contact server beside them (title/) are left out.
set -uo pipefail
bin=$(realpath "$1") out=$2
here=$(cd "$(dirname "$0")" && pwd)
fixtures=$here/../fixtures
mkdir -p "$out" && out=$(realpath "$out")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"  # pictures that replays take land here
status=0
for replay in "$here"/*.replay; do
  name=$(basename "$replay" .replay)
  # The first line may carry the replay's arguments ("#! ..."); it has to stay first.
  awk 'NR == 1 && /^#!/ { print; next }
       { print }
       !/^[[:space:]]*(#|$)/ { print "dump" }' "$replay" >"$work/$name.replay"
  "$here/run_replay.sh" "$bin" "$work/$name.replay" "$fixtures" >"$out/$name.dumps" 2>"$out/$name.log" || {
    echo "dump_replays: $name failed:" >&2
    tail -n 5 "$out/$name.log" >&2
    status=1
  }
  sed -i "s|$work/||g" "$out/$name.log"  # the messages name the copy of the replay
done
exit $status
