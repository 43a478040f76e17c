// Small value types of the engine: vectors in canvas or screen units, colours.
#pragma once

namespace engine {

struct Vec2 {
  float x = 0, y = 0;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
};

// An axis-aligned rectangle in world (screen pixel) coordinates.
struct WorldRect {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  bool contains(Vec2 p) const { return p.x >= min_x && p.x <= max_x && p.y >= min_y && p.y <= max_y; }
  WorldRect intersect(const WorldRect& o) const {
    WorldRect r{min_x > o.min_x ? min_x : o.min_x, min_y > o.min_y ? min_y : o.min_y, max_x < o.max_x ? max_x : o.max_x,
                max_y < o.max_y ? max_y : o.max_y};
    return r;
  }
  bool empty() const { return max_x <= min_x || max_y <= min_y; }
  Vec2 center() const { return {(min_x + max_x) * 0.5f, (min_y + max_y) * 0.5f}; }
};

}  // namespace engine
