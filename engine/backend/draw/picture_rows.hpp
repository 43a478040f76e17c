// Parts of a large picture decoded without the rest: a PNG is read row by row from the top and
// only the rows and columns of the parts asked for are kept, so a room sheet four rooms tall
// never needs the memory of more than the room on screen. Touches no renderer: runs on any thread.
#pragma once
#include <SDL.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::draw {

struct PartPixels {
  struct Free {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
  };
  // One ARGB8888 surface for each part asked for, in the same order; empty on failure.
  std::vector<std::unique_ptr<SDL_Surface, Free>> parts;
  std::string failure;  // why not, when parts is empty
};

// Whether this build can decode parts of the picture in these bytes: a PNG of 8-bit RGB or RGBA
// samples, not interlaced (what the content builder writes).
bool decodes_by_parts(std::string_view bytes);

// The parts (rectangles within the picture, in pixels) of the picture in the bytes. Their pixels
// are what a whole decode gives, turned into ARGB8888.
PartPixels decode_parts(std::string_view bytes, const std::vector<SDL_Rect>& parts);

}  // namespace engine::draw
