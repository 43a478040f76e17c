#!/usr/bin/env bash
# The built game copied with its content into another folder starts there and plays a replay,
# with the build tree out of reach: the content is found beside the executable.
#   moved_build.sh GAME CONTENT_DIR BUILD_DIR REPLAY
set -euo pipefail
game=$(realpath "$1") content=$(realpath "$2") build=$(realpath "$3") replay=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/game" "$work/data"
cp "$game" "$work/game/escape"
cp -r "$content" "$work/game/content"
cp "$replay" "$work/walk.replay"

play() {
  set -e
  cd "$work"
  game/escape --headless --data-dir data --size 1280x720 --replay walk.replay
}
export -f play
export work
# Where an unprivileged user may mount, the build is hidden under an empty folder for the run,
# as if it had been deleted.
if unshare -r -m true 2>/dev/null; then
  unshare -r -m bash -c 'mount -t tmpfs none "$1" && play' _ "$build"
else
  echo "(no mount namespace here: the build stays visible)"
  play
fi
echo "the moved game played $(basename "$replay")"
