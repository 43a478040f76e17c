#!/usr/bin/env bash
# Builds the .deb, unpacks it into a temporary root and plays from there with the build and the
# sources out of reach: the unpacked game must find its content beside itself.
#   unpacked_deb.sh BUILD_DIR SOURCE_DIR REPLAY
set -euo pipefail
build=$(realpath "$1") source=$(realpath "$2") replay=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  exit 1
}
deb=$(ls "$work"/out/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libcurl4 libssl3; do
  [[ $depends == *"$lib"* ]] || { echo "the package does not depend on $lib" >&2; exit 1; }
done
dpkg-deb -x "$deb" "$work/root"
for f in usr/bin/escape usr/share/escape-rooms/Scenes/Title.json \
         usr/share/applications/net.escaperooms.EscapeRooms.desktop \
         usr/share/metainfo/net.escaperooms.EscapeRooms.metainfo.xml \
         usr/share/icons/hicolor/16x16/apps/net.escaperooms.EscapeRooms.png \
         usr/share/icons/hicolor/512x512/apps/net.escaperooms.EscapeRooms.png \
         usr/share/man/man6/escape.6 usr/share/doc/escape-rooms/copyright; do
  [ -e "$work/root/$f" ] || { echo "the package lacks $f" >&2; exit 1; }
done
# No path of the build may be compiled into the packaged game.
if grep -qF "$build" "$work/root/usr/bin/escape"; then
  echo "the packaged executable names the build folder $build" >&2
  exit 1
fi
cp "$replay" "$work/walk.replay"
mkdir "$work/data"

play() {
  set -e
  cd "$work"
  root/usr/bin/escape --version
  root/usr/bin/escape --headless --data-dir data --size 1280x720 --replay walk.replay
}
export -f play
export work
# Where the system lets an unprivileged user mount, the build and the sources are hidden under
# empty folders for the run; elsewhere the check above is what keeps them out.
if unshare -r -m true 2>/dev/null; then
  out=$(unshare -r -m bash -c 'mount -t tmpfs none "$1" && mount -t tmpfs none "$2" && play' _ "$build" "$source")
else
  echo "(no mount namespace here: the build stays visible)"
  out=$(play)
fi
echo "$out" | head -n 1
[[ $(echo "$out" | head -n 1) == "Escape Rooms "* ]] || { echo "--version printed: $out" >&2; exit 1; }
