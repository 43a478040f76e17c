# Sourced by the web build's scripts: emscripten from Debian, working offline.
# Debian's emscripten ships a frozen cache, and its ports would download: the build uses a copy of
# the packaged cache of its own, which emscripten may extend.
web_env() {
  local cache
  cache=$(realpath -m "$1")
  if [ ! -d "$cache/emcache" ]; then
    local packaged
    # grep reads the whole list: stopping early would fail the pipe under pipefail.
    packaged=$(dpkg -L emscripten | grep '/cache$')
    packaged=${packaged%%$'\n'*}
    mkdir -p "$cache"
    cp -r "$packaged" "$cache/emcache.tmp" && mv "$cache/emcache.tmp" "$cache/emcache"
  fi
  export EM_CACHE=$cache/emcache EM_FROZEN_CACHE=
  # emscripten's JavaScript tools need Debian's node modules (acorn), wherever node came from.
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
}
