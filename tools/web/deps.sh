#!/usr/bin/env bash
# Builds the libraries the web build links (SDL2, SDL2_image, SDL2_mixer, SDL2_ttf, freetype,
# OpenSSL's libcrypto and zlib) from Debian's source packages with emscripten, static, into one
# prefix.
# Each library is built once: a finished one leaves a stamp, and a second run rebuilds nothing.
#   tools/web/deps.sh CACHE_DIR      (the prefix is CACHE_DIR/prefix)
# Expects the environment of tools/web/env.sh (EM_CACHE and friends).
set -euo pipefail
cache=$(realpath -m "$1")
prefix=$cache/prefix
src=$cache/src
jobs=${WEB_JOBS:-4}
mkdir -p "$prefix" "$src" "$cache/apt/lists/partial" "$cache/stamps"

# apt-get source needs deb-src lines; ours live in the cache, so the system's lists stay as they are.
apt_opts=(-o Dir::Etc::sourcelist="$cache/apt/sources.list" -o Dir::Etc::sourceparts=-
          -o Dir::State::Lists="$cache/apt/lists" -o APT::Sandbox::User=root)
fetch_sources() {
  [ -f "$cache/stamps/sources" ] && return 0
  cat >"$cache/apt/sources.list" <<LIST
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
LIST
  apt-get "${apt_opts[@]}" update -q >&2
  # OpenSSL is pinned to a version whose source the security archive carries (the newest listed
  # has none).
  (cd "$src" && apt-get "${apt_opts[@]}" source -q libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf freetype \
      openssl=3.0.20-1~deb12u2 >&2)
  touch "$cache/stamps/sources"
}
fetch_zlib() {
  [ -f "$cache/stamps/zlib-source" ] && return 0
  # The security archive lists a newer zlib than it carries the source of: the release's.
  (cd "$src" && apt-get "${apt_opts[@]}" source -q zlib=1:1.2.13.dfsg-1 >&2)
  touch "$cache/stamps/zlib-source"
}

src_dir() { find "$src" -maxdepth 1 -type d -name "$1-[0-9]*" | sort | tail -1; }

# One CMake project: configure, build and install into the prefix.
cmake_lib() {
  local name=$1 dir=$2; shift 2
  [ -f "$cache/stamps/$name" ] && return 0
  echo "web deps: building $name" >&2
  emcmake cmake -S "$dir" -B "$cache/obj/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
      -DBUILD_SHARED_LIBS=OFF "$@" >"$cache/$name.log" 2>&1 &&
    cmake --build "$cache/obj/$name" -j "$jobs" >>"$cache/$name.log" 2>&1 &&
    cmake --install "$cache/obj/$name" >>"$cache/$name.log" 2>&1 &&
    touch "$cache/stamps/$name"
}

build_sdl2() {
  cmake_lib sdl2 "$(src_dir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
}
build_freetype() {
  # With our zlib: freetype's own copy of it would clash with it at the link.
  cmake_lib freetype "$(src_dir freetype)" -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" \
      -DZLIB_INCLUDE_DIR="$prefix/include" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
      -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}
build_crypto() {
  [ -f "$cache/stamps/crypto" ] && return 0
  echo "web deps: building libcrypto" >&2
  local dir
  dir=$(src_dir openssl)
  # emconfigure exports CROSS_COMPILE=em, which would turn the compiler into "ememcc".
  (cd "$dir" && emconfigure env -u CROSS_COMPILE ./Configure linux-generic32 no-asm no-threads no-shared \
        no-dso no-engine no-tests --prefix="$prefix" --libdir=lib &&
      emmake make -j "$jobs" build_generated && emmake make -j "$jobs" libcrypto.a &&
      mkdir -p "$prefix/lib" "$prefix/include" && cp libcrypto.a "$prefix/lib/" &&
      cp -r include/openssl "$prefix/include/") >"$cache/crypto.log" 2>&1 &&
    touch "$cache/stamps/crypto"
}
# zlib's CMake project wants files Debian's source leaves out (win32/): its few sources are
# compiled directly, from a copy whose zconf.h is the one its configure script makes (unistd.h
# and stdarg.h there): the source's own would be found first beside zlib.h.
build_zlib() {
  [ -f "$cache/stamps/zlib" ] && return 0
  echo "web deps: building zlib" >&2
  local dir obj=$cache/obj/zlib
  dir=$(src_dir zlib)
  rm -rf "$obj" && mkdir -p "$obj" "$prefix/lib" "$prefix/include"
  (cd "$obj" && cp "$dir"/*.c "$dir"/*.h . &&
      sed -e '/^#ifdef HAVE_UNISTD_H.* may be/s/def HAVE_UNISTD_H\(.*\) may be/ 1\1 was/' \
        -e '/^#ifdef HAVE_STDARG_H.* may be/s/def HAVE_STDARG_H\(.*\) may be/ 1\1 was/' "$dir/zconf.h.in" >zconf.h &&
      for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
        inftrees trees uncompr zutil; do emcc -O2 -c "$f.c" -o "$f.o" || exit 1; done &&
      rm -f libz.a && emar rcs libz.a ./*.o && cp libz.a "$prefix/lib/" && cp zlib.h zconf.h "$prefix/include/") \
      >"$cache/zlib.log" 2>&1 &&
    touch "$cache/stamps/zlib"
}
sdl_dirs=(-DSDL2_DIR="$prefix/lib/cmake/SDL2")
build_image() {
  cmake_lib image "$(src_dir libsdl2-image)" "${sdl_dirs[@]}" -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF \
      -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SAMPLES=OFF
}
build_mixer() {
  cmake_lib mixer "$(src_dir libsdl2-mixer)" "${sdl_dirs[@]}" -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON \
      -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
      -DSDL2MIXER_CMD=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF
}
build_ttf() {
  cmake_lib ttf "$(src_dir libsdl2-ttf)" "${sdl_dirs[@]}" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
      -DSDL2TTF_SAMPLES=OFF -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" \
      -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2" \
      -DFREETYPE_INCLUDE_DIR_ft2build="$prefix/include/freetype2" \
      -DFREETYPE_INCLUDE_DIR_freetype2="$prefix/include/freetype2"
}

fail() { echo "web deps: building $1 failed; its log: $cache/$1.log" >&2; tail -20 "$cache/$1.log" >&2; exit 1; }
fetch_sources
fetch_zlib
# SDL2's configure step is long and serial: the other libraries build beside it.
build_crypto & crypto_pid=$!
(build_zlib && build_freetype) & freetype_pid=$!
build_sdl2 || fail sdl2
build_image & image_pid=$!
build_mixer & mixer_pid=$!
wait $freetype_pid || fail "$([ -f "$cache/stamps/zlib" ] && echo freetype || echo zlib)"
build_ttf || fail ttf
wait $image_pid || fail image
wait $mixer_pid || fail mixer
wait $crypto_pid || fail crypto
echo "web deps: ready in $prefix" >&2
