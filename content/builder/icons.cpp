// The icon: a closed door with a keyhole on a rounded tile, a key in front of it. Drawn on one
// 512-unit design at every size, with strokes thick enough to stay visible at 16 px.
#include "content/builder/icons.hpp"

#include <cmath>
#include <stdexcept>

#include "content/builder/paint.hpp"

namespace content::icons {

using paint::hex;
using paint::Painter;

namespace {

void draw(Painter& p) {
  // Tile with a margin, as the hicolor theme's icons keep one.
  p.rrect(24, 24, 464, 464, 96, hex("#1f4a52"));
  p.rrect(48, 48, 416, 352, 76, hex("#2f6a73"));
  p.rrect_stroke(24, 24, 464, 464, 96, hex("#0f2a30"), 12);
  // Floor line and the door in its frame.
  p.rect(60, 400, 392, 20, hex("#0f2a30"));
  p.rect(150, 96, 212, 312, hex("#f1d9a8"));
  p.rect(170, 116, 172, 292, hex("#a8693a"));
  p.rect(194, 140, 124, 100, hex("#945a30"));
  p.rect(194, 264, 124, 112, hex("#945a30"));
  // Keyhole plate.
  p.circle(300, 268, 30, hex("#f2c14e"));
  p.circle(300, 260, 10, hex("#1a1a1a"));
  p.poly({294, 262, 306, 262, 310, 286, 290, 286}, hex("#1a1a1a"));
  // The key, lying across the lower corner.
  p.save_state();
  p.translate(170, 400);
  p.rotate(-M_PI / 7);
  p.circle_stroke(0, 0, 40, hex("#f2c14e"), 22);
  p.rect(36, -11, 150, 22, hex("#f2c14e"));
  p.rect(150, 11, 18, 34, hex("#f2c14e"));
  p.rect(118, 11, 16, 24, hex("#f2c14e"));
  p.restore_state();
}

}  // namespace

void add_jobs(const std::string& out, Jobs& jobs) {
  for (int size : kSizes)
    jobs.add([out, size] {
      Painter p(512, 512, size / 512.0);
      draw(p);
      if (!p.save(out + "/Icons/escape-rooms-" + std::to_string(size) + ".png"))
        throw std::runtime_error("cannot write the icon of " + std::to_string(size) + " px");
    });
}

}  // namespace content::icons
