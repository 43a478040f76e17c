// SDL's readers (pictures, fonts, sounds) over what the platform gives: an asset is never opened
// by path here, so a platform whose assets are not plain files needs no change in the backends.
#pragma once
#include <SDL.h>

#include <cstddef>
#include <string>

namespace engine::backend {

// An SDL stream over the asset at content path `path` (at most `max_bytes`), read as SDL asks;
// closing it closes the asset. nullptr with the reason in *error.
SDL_RWops* open_asset_rw(const std::string& path, std::size_t max_bytes, std::string* error);

// An SDL stream over bytes the caller keeps alive until it is closed.
SDL_RWops* bytes_rw(const std::string& bytes);

}  // namespace engine::backend
