// The held linear stretch: per output column and row, the two source pixels and the weight of
// the second, found as SDL finds them, then both pixels held inside the rectangle.
#include "engine/backend/draw/stretch.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine::draw {
namespace {

struct Sample {
  int first = 0, second = 0;  // source pixels
  int weight = 0;             // of the second, 0..127 of 128
};

// SDL's mapping of an output index to the source: the first output centre lands at half a step
// (rounded), less half a pixel; before the first source centre and past the last one the edge
// pixel is taken whole.
std::vector<Sample> samples(int src, int dst, int from, int count, int lo, int hi) {
  const auto step =
      static_cast<std::int32_t>((static_cast<std::uint32_t>(src) << 16) / static_cast<std::uint32_t>(dst));
  const auto start = static_cast<std::int32_t>((static_cast<std::int64_t>(step) * 0x8000 + 0x8000) >> 16) - 0x8000;
  std::vector<Sample> out(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const std::int32_t fp = start + (from + i) * step;
    Sample s;
    if (fp >= 0) {
      const int index = fp >> 16;
      if (index > src - 2) {
        s.first = s.second = src - 1;
      } else {
        s.first = index;
        s.second = index + 1;
        s.weight = (fp >> 9) & 127;
      }
    }
    s.first = std::clamp(s.first, lo, hi);
    s.second = std::clamp(s.second, lo, hi);
    out[static_cast<std::size_t>(i)] = s;
  }
  return out;
}

}  // namespace

void stretch_linear_held(const SDL_Surface* from, const SDL_Rect& hold, int out_w, int out_h, const SDL_Rect& region,
                         SDL_Surface* to) {
  const std::vector<Sample> cols = samples(from->w, out_w, region.x, region.w, hold.x, hold.x + hold.w - 1);
  const std::vector<Sample> rows = samples(from->h, out_h, region.y, region.h, hold.y, hold.y + hold.h - 1);
  const auto* src = static_cast<const std::uint8_t*>(from->pixels);
  auto* dst = static_cast<std::uint8_t*>(to->pixels);
  for (int y = 0; y < region.h; ++y) {
    const Sample& r = rows[static_cast<std::size_t>(y)];
    const auto* row0 = reinterpret_cast<const std::uint32_t*>(src + static_cast<std::ptrdiff_t>(r.first) * from->pitch);
    const auto* row1 =
        reinterpret_cast<const std::uint32_t*>(src + static_cast<std::ptrdiff_t>(r.second) * from->pitch);
    auto* out = reinterpret_cast<std::uint32_t*>(dst + static_cast<std::ptrdiff_t>(y) * to->pitch);
    const std::uint32_t wy = static_cast<std::uint32_t>(r.weight), wy0 = 128 - wy;
    for (int x = 0; x < region.w; ++x) {
      const Sample& c = cols[static_cast<std::size_t>(x)];
      const std::uint32_t a = row0[c.first], b = row1[c.first], p = row0[c.second], q = row1[c.second];
      const std::uint32_t wx = static_cast<std::uint32_t>(c.weight), wx0 = 128 - wx;
      std::uint32_t v = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        // Down the column first, then across, and one rounding down at the end, as SDL does.
        const std::uint32_t left = ((a >> shift) & 0xFF) * wy0 + ((b >> shift) & 0xFF) * wy;
        const std::uint32_t right = ((p >> shift) & 0xFF) * wy0 + ((q >> shift) & 0xFF) * wy;
        v |= ((left * wx0 + right * wx) >> 14) << shift;
      }
      out[x] = v;
    }
  }
}

}  // namespace engine::draw
