// Reading screenshots back in tests, and writing small generated pictures.
#pragma once
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/math.hpp"

namespace testing_support {

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
// The largest difference of one channel.
int distance(Rgb a, Rgb b);
Rgb to_rgb(engine::Color c);
std::string to_string(Rgb c);

// A PNG addressed like the world: x to the right, y up from the bottom row.
class Shot {
 public:
  explicit Shot(const std::string& path);
  bool ok() const { return surface_ != nullptr; }
  int width() const { return surface_->w; }
  int height() const { return surface_->h; }
  Rgb at(int x, int y) const;
  // The pixel that contains a world point.
  Rgb at(engine::Vec2 p) const;

 private:
  std::shared_ptr<SDL_Surface> surface_;
};

// Writes a width x height PNG whose pixel (x, y from the top) is colour(x, y), with the alpha
// alpha(x, y) when given.
bool write_png(const std::string& path, int width, int height, const std::function<Rgb(int, int)>& colour,
               const std::function<int(int, int)>& alpha = {});

}  // namespace testing_support
