#!/usr/bin/env bash
# The web build: ./run web calls this after the desktop set-up (see ./run).
#   tools/web/web.sh build         builds the page into build/web/site (dependencies cached)
#   tools/web/web.sh serve ARGS    serves it (--host H, --port P)
#   tools/web/web.sh test          runs the browser tests in headless Chromium
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/web/env.sh
web_env "$PWD/build/web-deps"

# The desktop build that makes the content and, for the tests, the headless game and the
# reference contact server: release, or the test build under ./run test.
host=${WEB_HOST_PRESET:-release}

# The game's content as the desktop build makes it, without the build's own files.
content() {
  [ -f "build/$host/build.ninja" ] || cmake --preset "$host" >&2
  cmake --build --preset "$host" --target escape_content >&2
  local out=build/web-content
  rm -rf "$out.tmp" && mkdir -p "$out.tmp"
  for d in "build/$host/content"/*/; do
    case $(basename "$d") in CMakeFiles|checks) continue ;; esac
    cp -r "$d" "$out.tmp/"
  done
  # Only a changed content replaces the package's source, so the link is not redone for nothing.
  if [ -d "$out" ] && diff -rq "$out" "$out.tmp" >/dev/null; then rm -rf "$out.tmp"; else rm -rf "$out" && mv "$out.tmp" "$out"; fi
}

build() {
  local start=$SECONDS
  content
  tools/web/deps.sh build/web-deps
  [ -f build/web/build.ninja ] || cmake --preset web >&2
  cmake --build --preset web -j "${WEB_JOBS:-4}" >&2
  echo "web build: build/web/site ($(( SECONDS - start )) s)" >&2
}

node_modules() {
  # puppeteer-core, pinned by package-lock.json, into tools/web/node_modules.
  if [ ! -d tools/web/node_modules/puppeteer-core ] ||
     [ tools/web/package-lock.json -nt tools/web/node_modules/.package-lock.json ]; then
    (cd tools/web && npm ci --no-audit --no-fund >&2)
  fi
}

case "${1:-}" in
  build) build ;;
  serve) shift; exec node tools/web/serve.js build/web/site "$@" ;;
  test)
    build
    node_modules
    # The reference contact server of the desktop build answers the page's contact form.
    cmake --build --preset "$host" --target escape contact-server >&2
    exec node tools/web/browser_test.js --site build/web/site --replays tests/replays \
      --game "build/$host/app/escape" --contact-server "build/$host/tools/contact-server/contact-server"
    ;;
  *) echo "usage: tools/web/web.sh build | serve [--host H] [--port P] | test" >&2; exit 2 ;;
esac
