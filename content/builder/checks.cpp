// Picture checks of the stage descriptions; see checks.hpp.
#include "content/builder/checks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "content/builder/shapes.hpp"

namespace content::checks {

namespace {

using nlohmann::json;
using paint::Painter;
using stage::Rect;

// Pixels per room unit for comparing pictures: coarse enough to be quick, fine enough that a padlock
// of 60 units spans a dozen pixels.
constexpr double kComparePx = 0.2;

// Fills out and returns true only when the overlap is at least one unit wide and high. Rectangles
// that lie apart give a negative width or height, so the same test turns them down, and out is
// then left as it was. Spans 0 to 100 and 99.5 to 200 share half a unit and count as apart.
bool intersect(const Rect& a, const Rect& b, Rect& out) {
  double x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  double x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 - x0 < 1 || y1 - y0 < 1) return false;
  out = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

// Pixels that differ clearly in some channel; anti-aliased edges drawn the same way agree exactly.
int differing_pixels(Painter& a, Painter& b) {
  // Only a's size is walked, so both pictures must have been made with the same width, height and
  // scale.
  int n = 0;
  for (int y = 0; y < a.pixel_height(); ++y)
    for (int x = 0; x < a.pixel_width(); ++x) {
      std::uint32_t p = a.pixel_at(x, y), q = b.pixel_at(x, y);
      // Goes through the four bytes of the packed pixel. The casts to int keep a negative
      // difference from wrapping round as unsigned, and the break counts a pixel once however many
      // of its channels differ.
      for (int sh = 0; sh < 32; sh += 8)
        if (std::abs(static_cast<int>((p >> sh) & 0xff) - static_cast<int>((q >> sh) & 0xff)) > 40) {
          ++n;
          break;
        }
    }
  return n;
}

// Draws the whole room moved so that the corner of part falls on the painter's origin; what lies
// outside the painter's area is cut off. The shift is not undone, so each painter serves for one
// call. A null swap leaves every action as the room drawing has it.
void draw_part(Painter& p, const stage::Stage& s, int room, const Rect& part, const stage::ChipOverride* swap) {
  p.translate(-part.x, -part.y);
  stage::draw_room_full(p, s, room, swap);
}

// Room picture units to pixels of a 1280 x 720 window: the room window shows 2560 units in 1536
// panel units, and the 1920-unit panel fills 1280 pixels.
constexpr double kScreenPxPerUnit = 0.6 * 1280.0 / 1920.0;
// At 0.4 pixels a unit these minimums mean letters of 40 units and counted things of 35 units,
// unless a close-up enlarges them.
constexpr double kMinTextPx = 16, kMinCountedPx = 14, kMinContrast = 4.5;

// Relative luminance from channels in 0 to 1, so bytes must be divided by 255 first. Each channel
// is made linear before the weights are applied.
double luminance(double r, double g, double b) {
  auto lin = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}
// The order of the two luminances does not matter. The 0.05 keeps the divisor above zero: white on
// black gives 1.05 / 0.05 = 21, equal colours give 1.
double contrast(double l1, double l2) { return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05); }

// A text or counted thing found in a shape list, placed in room units.
struct Found {
  // Points into the JSON itself, since the contrast test blanks the text through it and puts it
  // back. The lists it was found in must not grow or shrink while it is in use.
  json* shape;  // inside the stage copy it was found in
  std::string what;
  double x, y, w, h;  // box in room units
  double size;        // letter or thing size in room units
  // True for stars, fruit and dice, which have the lower size limit and no contrast test.
  bool counted;
};

// Walks a shape list drawn with its origin at (ox, oy) and scale k, recursing into groups.
void find_texts(Painter& measure, json& list, double ox, double oy, double k, std::vector<Found>& out) {
  // A missing or null list counts as an empty one, which also covers a group without items.
  if (!list.is_array()) return;
  for (auto& sh : list) {
    std::string kind = sh.value("s", "");
    auto at = [&](int i) { return sh.contains("at") ? sh["at"][i].get<double>() : 0.0; };
    if (kind == "group") {
      double g = sh.value("scale", 1.0);
      // A group's offset is measured in its parent's scale, while its own scale applies to its
      // items. With k = 1, a group at 100 with scale 0.5 puts an item at 40 on 100 + 40 * 0.5 =
      // 120, and a letter size of 40 becomes 20.
      find_texts(measure, sh["items"], ox + at(0) * k, oy + at(1) * k, k * g, out);
    } else if (kind == "text") {
      double size = sh.value("size", 40.0);
      bool bold = sh.value("bold", false);
      std::vector<std::string> lines = sh.contains("lines") ? sh["lines"].get<std::vector<std::string>>()
                                                            : std::vector<std::string>{sh.value("t", "")};
      // The box is as wide as the widest line. Its height is one letter size plus one line step
      // for each further line: three lines of size 40 with the default step of 56 make 40 + 2 * 56
      // = 152.
      double w = 0;
      for (auto& l : lines) w = std::max(w, measure.text_width(l, size, bold));
      double lh = sh.value("lh", size * 1.4), h = size + lh * (lines.size() - 1);
      std::string align = sh.value("align", "center");
      // The anchor is the left edge, the right edge or the middle of the text, depending on the
      // alignment.
      double x = align == "left" ? at(0) : align == "right" ? at(0) - w : at(0) - w / 2;
      // A list of lines hangs down from its anchor, while a single text has its box start 0.7 of
      // the letter size above it, 28 units for size 40.
      double y = sh.contains("lines") ? at(1) : at(1) - size * 0.7;
      // The description must go on starting with "text": legibility picks the shapes for its
      // contrast test by that prefix.
      out.push_back({&sh, "text \"" + lines.front() + "\"", ox + x * k, oy + y * k, w * k, h * k, size * k, false});
    } else if (kind == "note") {
      auto& r = sh["r"];
      double size = sh.value("size", 30.0);
      std::string first = sh.contains("lines") && !sh["lines"].empty() ? sh["lines"][0].get<std::string>() : "";
      out.push_back({&sh, "note \"" + first + "\"", ox + r[0].get<double>() * k, oy + r[1].get<double>() * k,
                     r[2].get<double>() * k, r[3].get<double>() * k, size * k, false});
    } else if (kind == "star" || kind == "fruit" || kind == "die") {
      // A star gives its radius and the others their full size, so the radius is doubled. The
      // anchor is the middle of the thing, hence the half size taken off below.
      double size = kind == "star" ? 2 * sh.value("rad", 30.0) : sh.value("size", 60.0);
      out.push_back(
          {&sh, kind, ox + (at(0) - size / 2) * k, oy + (at(1) - size / 2) * k, size * k, size * k, size * k, true});
    }
  }
}

}  // namespace

// For each close-up and each action of its room that the view touches, the shared part is drawn as
// the sheet shows it and then once for each chip, with and without click overlays. The pictures
// are compared pixel by pixel, and the faults of all close-ups are thrown together at the end.
void closeups(const stage::Stage& s, const std::string& path) {
  std::string faults;
  for (auto& z : s.zooms) {
    Rect view = stage::zoom_view(z, s.rooms);
    for (auto& a : s.actions) {
      Rect part;
      if (a.room != z.room || !intersect(view, a.r, part)) continue;
      Painter shown(part.w, part.h, kComparePx);
      draw_part(shown, s, z.room, part, nullptr);
      // A close-up tied to this action is held only to the chips in its own list; the other chips
      // are skipped below.
      bool only_when = z.when_action == a.id;
      for (int chip = 0; chip < static_cast<int>(a.chips.size()); ++chip)
        for (bool overlays : {true, false}) {
          // This pairing is what the sheet itself shows. The same chip without its overlays is
          // still compared, because taking an item away can change the picture.
          if (chip == a.sheet_chip && overlays) continue;
          if (only_when && std::find(z.when_chips.begin(), z.when_chips.end(), chip) == z.when_chips.end()) continue;
          stage::ChipOverride swap{a.id, chip, overlays};
          Painter state(part.w, part.h, kComparePx);
          draw_part(state, s, z.room, part, &swap);
          // Up to two stray pixels are let through as noise.
          if (differing_pixels(shown, state) <= 2) continue;
          faults += (faults.empty() ? "" : "\n") + path + ": zoom " + std::to_string(z.id) + " shows action " +
                    std::to_string(a.id) + ", which looks different in chip " + std::to_string(chip) +
                    (overlays ? "" : " once its click areas are used");
          // The break leaves only the overlay loop, so the chip counter is pushed to its end to
          // stop the outer loop as well.
          chip = static_cast<int>(a.chips.size());  // one line an action is enough
          break;
        }
    }
  }
  if (!faults.empty()) throw std::runtime_error(faults);
}

}  // namespace content::checks

namespace content::checks {

// First gathers the texts and counted things of the room props, looks, chips and click overlays,
// each with the chip it is seen in. Then each find is tested for lying under an arrow, for size
// and for contrast, in that order; a failed test skips the later ones, so a find yields at most
// one line.
void legibility(const stage::Stage& original, const std::string& path) {
  std::string faults;
  auto fault = [&](const std::string& line) { faults += (faults.empty() ? "" : "\n") + path + ": " + line; };
  // Never drawn on; it only measures text widths.
  Painter measure(10, 10, 1);
  stage::Stage s = original;  // texts are blanked in a copy to see what lies behind them
  struct Place {
    int room;
    const stage::Action* action;  // null for the room's own props
    int chip;
    std::vector<Found> found;
  };
  // Holds pointers to actions and shapes inside s, so from here on the lists of s may be changed
  // only by blanking a shape and restoring it.
  std::vector<Place> places;
  for (int r = 0; r < s.rooms; ++r) {
    Place pl{r, nullptr, -1, {}};
    if (s.room_looks[r].contains("props")) find_texts(measure, s.room_looks[r]["props"], 0, 0, 1, pl.found);
    places.push_back(std::move(pl));
  }
  for (auto& a : s.actions) {
    {
      // What the look draws in every chip is measured as the resting chip shows it.
      Place pl{a.room, &a, a.sheet_chip < 0 ? 0 : a.sheet_chip, {}};
      for (const char* key : {"shapes", "contents"})
        if (a.look.contains(key)) find_texts(measure, a.look[key], a.r.x, a.r.y, 1, pl.found);
      places.push_back(std::move(pl));
    }
    for (int c = 0; c < static_cast<int>(a.chips.size()); ++c) {
      Place pl{a.room, &a, c, {}};
      for (const char* key : {"shapes", "contents"})
        if (a.chips[c].contains(key)) find_texts(measure, a.chips[c][key], a.r.x, a.r.y, 1, pl.found);
      places.push_back(std::move(pl));
    }
    for (auto& c : a.clicks) {
      // An overlay is drawn from the corner of its click area, which itself is measured from the
      // action's corner.
      Place pl{a.room, &a, c.chip, {}};
      find_texts(measure, c.overlay, a.r.x + c.r.x, a.r.y + c.r.y, 1, pl.found);
      places.push_back(std::move(pl));
    }
  }
  for (auto& pl : places)
    for (auto& f : pl.found) {
      std::string where = f.what + " in room " + std::to_string(pl.room) +
                          (pl.action ? " (action " + std::to_string(pl.action->id) + ")" : "");
      // Seen large enough in the room, or in a close-up of something that never changes.
      double px = f.size * kScreenPxPerUnit, best = px;
      if (!pl.action)
        for (auto& z : s.zooms) {
          Rect v = stage::zoom_view(z, s.rooms);
          // The whole box must lie inside the view, as a text cut off at the edge gains nothing.
          // Letters of 20 units are 8 px high in the room and reach 16 px in a close-up of scale
          // 2.
          if (z.room == pl.room && f.x >= v.x && f.y >= v.y && f.x + f.w <= v.x + v.w && f.y + f.h <= v.y + v.h)
            best = std::max(best, px * z.scale);
        }
      // Nothing to read may lie under an arrow: the room's own, or a close-up's way back.
      Rect box{f.x, f.y, f.w, f.h}, hidden;
      std::string under;
      // Asking for a null action in the loop condition leaves the shapes of actions out of the
      // arrow test.
      for (int d = 0; d < 4 && !pl.action; ++d)
        if (stage::room_shows_arrow(s, pl.room, d) && intersect(box, stage::arrow_rect(d), hidden))
          under = "the room's arrow " + std::to_string(d);
      for (auto& z : s.zooms) {
        Rect v = stage::zoom_view(z, s.rooms), a = stage::arrow_rect(1);
        // The arrow keeps its size on screen while the view is enlarged, so in room units it
        // shrinks by the scale: at scale 2, an arrow 100 units wide hides 50 units of the room.
        Rect back{v.x + a.x / z.scale, v.y + a.y / z.scale, a.w / z.scale, a.h / z.scale};
        if (z.room == pl.room && !pl.action && intersect(box, v, hidden) && intersect(box, back, hidden))
          under = "the way-back arrow of zoom " + std::to_string(z.id);
      }
      if (!under.empty()) {
        fault(where + " lies under " + under);
        continue;
      }
      double need = f.counted ? kMinCountedPx : kMinTextPx;
      // The tiny allowance keeps a size of exactly 16 px from failing through rounding.
      if (best + 1e-9 < need) {
        char b[160];
        std::snprintf(b, sizeof b, " is %.1f px high, under %.0f px", best, need);
        fault(where + b);
        continue;
      }
      if (f.counted || f.what.rfind("text", 0) != 0) continue;
      // Contrast: the text's colour against the mean of what is drawn behind it.
      box = {f.x, f.y, std::max(f.w, 1.0), std::max(f.h, 1.0)};
      // The text is blanked in s itself, because draw_part draws from s. The copy puts it back
      // before the next find is tested and still gives the ink colour below.
      json saved = *f.shape;
      (*f.shape)["t"] = "";
      if (f.shape->contains("lines")) (*f.shape)["lines"] = json::array();
      Painter back(box.w, box.h, kComparePx * 2);
      // Puts the action into the chip the text belongs to, so that the background is the one seen
      // together with it. For room props the id is -1 and no swap is passed.
      stage::ChipOverride swap{pl.action ? pl.action->id : -1, pl.chip, true};
      draw_part(back, s, pl.room, box, pl.action ? &swap : nullptr);
      *f.shape = saved;
      double r = 0, g = 0, b = 0;
      int n = back.pixel_width() * back.pixel_height();
      for (int y = 0; y < back.pixel_height(); ++y)
        for (int x = 0; x < back.pixel_width(); ++x) {
          std::uint32_t p = back.pixel_at(x, y);  // opaque here: the room fills every pixel
          r += ((p >> 16) & 0xff) / 255.0;
          g += ((p >> 8) & 0xff) / 255.0;
          b += (p & 0xff) / 255.0;
        }
      // A text without a colour counts as mid grey, which reaches only about 3.5:1 on pure white
      // and so would be refused there.
      paint::Color ink = shapes::color(saved, "c", "#888888");
      double ratio = contrast(luminance(r / n, g / n, b / n), luminance(ink.r, ink.g, ink.b));
      if (ratio + 1e-9 < kMinContrast) {
        char buf[120];
        std::snprintf(buf, sizeof buf, " has a contrast of %.1f:1 to what lies behind it, under 4.5:1", ratio);
        fault(where + buf);
      }
    }
  if (!faults.empty()) throw std::runtime_error(faults);
}

}  // namespace content::checks

namespace content::checks {

namespace {

// The shapes that carry an opening cue, with the box they cover; groups are followed.
void find_cues(const json& list, double ox, double oy, double k, std::vector<std::pair<std::string, Rect>>& out) {
  if (!list.is_array()) return;
  for (auto& sh : list) {
    std::string kind = sh.value("s", "");
    if (kind == "group") {
      double x = sh.contains("at") ? sh["at"][0].get<double>() : 0,
             y = sh.contains("at") ? sh["at"][1].get<double>() : 0;
      // The list is const, so value() is used, which hands back a copy of the items. The cues hold
      // their kind and box by value and outlive that copy.
      find_cues(sh.value("items", json::array()), ox + x * k, oy + y * k, k * sh.value("scale", 1.0), out);
      continue;
    }
    // Missing fields count towards opening: a door has its handle and a cabinet two doors unless
    // told otherwise. A cabinet with doors and drawers both 0 is plain furniture.
    bool cue = (kind == "door" && sh.value("handle", true)) ||
               (kind == "cabinet" && (sh.value("doors", 2) > 0 || sh.value("drawers", 0) > 0)) || kind == "cage";
    if (kind == "padlock") {
      double size = sh.value("size", 60.0);
      out.push_back({kind,
                     {ox + (sh["at"][0].get<double>() - size / 2) * k, oy + (sh["at"][1].get<double>() - size / 2) * k,
                      size * k, size * k}});
    } else if (cue) {
      auto& r = sh["r"];
      out.push_back(
          {kind,
           {ox + r[0].get<double>() * k, oy + r[1].get<double>() * k, r[2].get<double>() * k, r[3].get<double>() * k}});
    }
  }
}

}  // namespace

// Room props may be answered by a click area of any action in the room, in any chip. What an
// action draws must be answered by that same action in the same chip.
void openable_cues(const stage::Stage& s, const std::string& path) {
  std::string faults;
  auto answers = [&](int room, const Rect& box, const stage::Action* only, int chip) {
    // Only the middle of the box is tested: a door at (100, 200) of 200 x 600 needs a click area
    // over (200, 500). Touching the area's edge is enough.
    double cx = box.x + box.w / 2, cy = box.y + box.h / 2;
    for (auto& a : s.actions) {
      if (a.room != room || (only && &a != only)) continue;
      for (auto& c : a.clicks) {
        if (only && c.chip != chip) continue;
        double x = a.r.x + c.r.x, y = a.r.y + c.r.y;
        if (cx >= x && cx <= x + c.r.w && cy >= y && cy <= y + c.r.h) return true;
      }
    }
    return false;
  };
  auto report = [&](const std::string& kind, int room, const std::string& in) {
    faults += (faults.empty() ? "" : "\n") + path + ": a " + kind + " in room " + std::to_string(room) + in +
              " looks as if it opens, but no click area takes a tap on it";
  };
  for (int r = 0; r < s.rooms; ++r) {
    std::vector<std::pair<std::string, Rect>> cues;
    find_cues(s.room_looks[r].value("props", json::array()), 0, 0, 1, cues);
    for (auto& [kind, box] : cues)
      if (!answers(r, box, nullptr, 0)) report(kind, r, "");
  }
  for (auto& a : s.actions)
    for (int c = 0; c < static_cast<int>(a.chips.size()); ++c) {
      std::vector<std::pair<std::string, Rect>> cues;
      // Lays the chip's keys over a copy of the look. A chip with its own shapes replaces the
      // look's list and does not add to it, so only what that chip shows is searched.
      json m = a.look.is_object() ? a.look : json::object();
      if (a.chips[c].is_object())
        for (auto& [key, v] : a.chips[c].items()) m[key] = v;
      for (const char* key : {"shapes", "contents"}) find_cues(m.value(key, json::array()), a.r.x, a.r.y, 1, cues);
      for (auto& [kind, box] : cues)
        if (!answers(a.room, box, &a, c))
          report(kind, a.room, " (action " + std::to_string(a.id) + ", chip " + std::to_string(c) + ")");
    }
  if (!faults.empty()) throw std::runtime_error(faults);
}

}  // namespace content::checks
