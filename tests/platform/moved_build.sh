#!/usr/bin/env bash
# The built game copied with its content into another folder starts there and plays a replay,
# with the build tree out of reach: the content is found beside the executable.
#   moved_build.sh GAME CONTENT_DIR BUILD_DIR REPLAY SOURCE_DIR [sanitized]
# The copy is stripped as a package's would be, so that no folder of this machine reaches it in
# its debug information: the program itself must name neither the build nor the source tree
# (not checked in a sanitizer build, whose checks carry their source locations by design).
# (The test build stands in for a release one: they differ only in optimisation and debug
# information, and a release build of its own would double the test run's build.)
set -euo pipefail
game=$(realpath "$1") content=$(realpath "$2") build=$(realpath "$3") replay=$4 source=$(realpath "$5") sanitized=${6:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/game" "$work/data"
cp "$game" "$work/game/escape"
strip "$work/game/escape"
if [ "$sanitized" != sanitized ] && grep -q -F -e "$build" -e "$source" "$work/game/escape"; then
  echo "the program names a folder of its build or its sources:"
  strings "$work/game/escape" | grep -F -e "$build" -e "$source" | head -5
  exit 1
fi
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
