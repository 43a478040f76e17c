// A picture file decoded into plain pixels, for tools that compare what pictures show (the scene
// checker); drawing goes through the picture cache instead.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::draw {

struct Pixels {
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb;  // 0xAARRGGBB, rows from the top, not premultiplied
  std::uint32_t at(int x, int y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
};

// nullopt when the file is refused by the picture checks or cannot be decoded.
std::optional<Pixels> read_pixels(const std::string& file);

}  // namespace engine::draw
