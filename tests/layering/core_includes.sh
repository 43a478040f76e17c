#!/usr/bin/env bash
# The object core includes only its own headers and the standard and JSON libraries: nothing of
# the engine above it, the backends, the platform or the game.
set -u
root=${1:?usage: core_includes.sh SOURCE_DIR}
cd "$root" || exit 2
found=$(grep -nE '#include\s+"' engine/core/*.cpp engine/core/*.hpp | grep -vE '#include\s+"engine/core/')
if [ -n "$found" ]; then
  echo "engine/core includes from above it:"
  echo "$found"
  exit 1
fi
echo "engine/core includes only itself"
