# The libraries of the web build, built by tools/web/deps.sh into ESCAPE_WEB_PREFIX, under the
# names the desktop build finds them by, so the targets link the same way in both builds.
set(ESCAPE_WEB_PREFIX "" CACHE PATH "Prefix holding the web build's libraries (tools/web/deps.sh)")
foreach(needed libSDL2.a libcrypto.a libz.a)
  if(NOT EXISTS "${ESCAPE_WEB_PREFIX}/lib/${needed}")
    message(FATAL_ERROR "ESCAPE_WEB_PREFIX (${ESCAPE_WEB_PREFIX}) holds no ${needed}: build it with ./run web")
  endif()
endforeach()
set(lib ${ESCAPE_WEB_PREFIX}/lib)

add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
# emcc puts its own SDL 1.2 headers first unless SDL2's folder is named.
target_include_directories(PkgConfig::SDL2 INTERFACE ${ESCAPE_WEB_PREFIX}/include/SDL2 ${ESCAPE_WEB_PREFIX}/include)
# By full path: -lSDL2_mixer would become a request for emscripten's port, which downloads.
target_link_libraries(PkgConfig::SDL2 INTERFACE
  ${lib}/libSDL2_ttf.a ${lib}/libfreetype.a ${lib}/libSDL2_image.a ${lib}/libSDL2_mixer.a ${lib}/libSDL2.a)

add_library(OpenSSL::Crypto INTERFACE IMPORTED)
target_include_directories(OpenSSL::Crypto INTERFACE ${ESCAPE_WEB_PREFIX}/include)
target_link_libraries(OpenSSL::Crypto INTERFACE ${lib}/libcrypto.a)

add_library(ZLIB::ZLIB INTERFACE IMPORTED)
target_include_directories(ZLIB::ZLIB INTERFACE ${ESCAPE_WEB_PREFIX}/include)
target_link_libraries(ZLIB::ZLIB INTERFACE ${lib}/libz.a)

# Header-only: the host's copy, alone in a folder (all of /usr/include would shadow emscripten's).
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/host-json)
file(CREATE_LINK /usr/include/nlohmann ${CMAKE_BINARY_DIR}/host-json/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${CMAKE_BINARY_DIR}/host-json)

# The browser's fetch replaces libcurl, and the build has no threads.
add_library(CURL::libcurl INTERFACE IMPORTED)
add_library(Threads::Threads INTERFACE IMPORTED)

# The code throws and catches (the JSON reader, the store); emscripten leaves that off by default.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# emscripten's C++ library is older than the desktop's: the floating-point number conversions
# come from a header of ours, and the coroutine types from their experimental place.
add_compile_options(-include ${PROJECT_SOURCE_DIR}/engine/platform/web/charconv_floats.hpp
                    -Wno-deprecated-experimental-coroutine
                    # EM_ASM's JavaScript names its arguments $0, $1, ...
                    -Wno-dollar-in-identifier-extension)
