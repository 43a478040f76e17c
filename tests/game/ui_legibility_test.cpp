// Every text of the built title and stage scenes can be read at 1280 x 720: at least 16 px high
// and at least 4.5:1 in contrast (WCAG relative luminance) against what is drawn behind it. Each
// screen the player can bring up is drawn as the game draws it: the scene itself, each panel
// alone, the code panel on each input, the drop-down lists. Texts are found in the scene, not
// listed here, so a new text is measured as soon as it is built.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/backend/draw/painter.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/input.hpp"
#include "game/core/com_obj.hpp"
#include "game/stage/game_mgr.hpp"
#include "support/harness.hpp"

namespace {

using engine::Object;
using engine::World;
using testing_support::Harness;

// The harness screen and the drawn surface share this size, so a world rectangle can be used
// directly as a range of pixels.
constexpr int kWidth = 1280, kHeight = 720;
constexpr float kMinPixels = 16;
constexpr double kMinContrast = 4.5;
constexpr int kPanelFrames = 20;
// What an empty text (a message, a status line) is measured with.
const char* kProbe = "Sample text 0123";

// Turns one sRGB channel in 0..1 into linear light, since luminance may only be summed over linear
// values: 0.5 becomes about 0.214.
double channel(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double luminance(double r, double g, double b) {
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}
// The order of the arguments does not matter. The result runs from 1 for equal luminances to 21
// for white on black, (1 + 0.05) / (0 + 0.05).
double contrast(double l1, double l2) { return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05); }

// The world drawn by the game's own painter into memory.
class Screen {
 public:
  // Each step needs the one before it. Any failure leaves painter_ null, which ok() reports;
  // draw() must not be called then.
  Screen() {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    if (renderer_) painter_ = std::make_unique<engine::draw::Painter>(renderer_);
  }
  // The painter holds the renderer and the renderer draws into the surface, so they go in reverse
  // order. Without the explicit reset the painter would outlive both, as members are destroyed
  // after this body.
  ~Screen() {
    painter_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }
  bool ok() const { return painter_ != nullptr; }
  // Pixels in rows from the top, 0xAARRGGBB.
  std::vector<std::uint32_t> draw() {
    painter_->draw(World::get(), kWidth, kHeight);
    std::vector<std::uint32_t> px(static_cast<std::size_t>(kWidth * kHeight));
    // Copied row by row because the surface's pitch may be larger than width * 4 bytes.
    for (int y = 0; y < kHeight; ++y)
      std::memcpy(&px[static_cast<std::size_t>(y * kWidth)],
                  static_cast<const char*>(surface_->pixels) + y * surface_->pitch, kWidth * 4);
    return px;
  }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<engine::draw::Painter> painter_;
};

double red(std::uint32_t p) { return ((p >> 16) & 0xff) / 255.0; }
double green(std::uint32_t p) { return ((p >> 8) & 0xff) / 255.0; }
double blue(std::uint32_t p) { return (p & 0xff) / 255.0; }

std::string path_of(const Object& o) {
  std::string p = o.name();
  for (const Object* q = o.parent(); q; q = q->parent()) p = q->name() + "/" + p;
  return p;
}

// An inactive object cuts off its whole subtree. The parents of the starting object are not looked
// at.
void collect_texts(Object& o, std::vector<engine::Text*>& out) {
  if (!o.active_self()) return;
  if (auto* t = o.get<engine::Text>()) out.push_back(t);
  for (auto& c : o.children()) collect_texts(*c, out);
}

// An object counts as under a panel when it is that panel itself.
bool under(const Object& o, const std::set<const Object*>& panels) {
  for (const Object* q = &o; q; q = q->parent())
    if (panels.count(q)) return true;
  return false;
}

// Gathers faults over all views of one scene, so a single failure does not hide the others. Check
// screen_ok() before the first measure(), which draws without testing it.
class Legibility {
 public:
  explicit Legibility(const std::string& scene) : scene_(scene) {}

  // Measures the texts of `roots` (their subtrees) as the screen shows them now.
  void measure(const std::string& view, const std::vector<Object*>& roots, const std::set<const Object*>& skip) {
    std::vector<engine::Text*> texts;
    for (Object* r : roots) collect_texts(*r, texts);
    const engine::WorldRect whole{0, 0, float(kWidth), float(kHeight)};
    std::vector<engine::Text*> shown;
    for (engine::Text* t : texts)
      if (!under(t->object(), skip) && !engine::ui::visible_rect(t->object()).intersect(whole).empty())
        shown.push_back(t);
    // A view without visible texts adds neither a fault nor to the measured count.
    if (shown.empty()) return;

    struct Saved {
      engine::Color color;
      std::string text;
    };
    std::vector<Saved> saved;
    for (engine::Text* t : shown) {
      // Texts and colours are overwritten in the live scene, so both are kept here. The colours
      // return right after the drawing because the contrast step reads them; the probe text stays
      // until the end so that the fault lines can quote it.
      saved.push_back({t->color, t->text});
      if (t->text.empty()) t->text = kProbe;
    }
    // Where each text's glyphs lie: drawn black, then white; the background: drawn without them.
    auto paint_all = [&](engine::Color c) {
      for (engine::Text* t : shown) t->color = c;
      return screen_.draw();
    };
    // No frame runs between the three drawings, so they differ only in the text colour. Where a
    // glyph covers a pixel fully, white minus black is 1; where there is none, the background
    // cancels out to 0.
    const auto black = paint_all({0, 0, 0, 1});
    const auto white = paint_all({1, 1, 1, 1});
    const auto behind = paint_all({0, 0, 0, 0});
    for (std::size_t i = 0; i < shown.size(); ++i) shown[i]->color = saved[i].color;

    for (std::size_t i = 0; i < shown.size(); ++i) {
      engine::Text& t = *shown[i];
      const Object& o = t.object();
      const std::string where = scene_ + ", " + view + ": " + path_of(o) + " \"" + t.text + "\"";
      ++measured_;
      const float px = t.font_size * std::fabs(o.world_scale().y);
      // The 0.01 absorbs float rounding: a font size of 32 at scale 0.5 passes as 16. A text that
      // is too small still has its contrast measured.
      if (px + 0.01f < kMinPixels) faults_.push_back(where + " is " + std::to_string(px) + " px high");

      float alpha = t.color.a;
      // Group alphas multiply up the tree: a text of alpha 0.8 in a group of 0.5 is drawn at 0.4.
      for (const Object* q = &o; q; q = q->parent()) alpha *= q->group_alpha;
      const engine::WorldRect r = engine::ui::visible_rect(o).intersect(whole);
      // Starts above any possible ratio, so the first glyph pixel replaces it.
      double worst = 1e9;
      int glyph_pixels = 0;
      // Rounded outwards so that pixels only partly inside the rectangle are examined too.
      for (int y = int(r.min_y); y < int(std::ceil(r.max_y)); ++y)
        for (int x = int(r.min_x); x < int(std::ceil(r.max_x)); ++x) {
          if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
          // World y grows upwards while pixel rows count from the top: y = 0 is row 719.
          const std::size_t k = static_cast<std::size_t>((kHeight - 1 - y) * kWidth + x);
          // Pixels the glyphs cover at least half of.
          const double cover =
              (red(white[k]) - red(black[k]) + green(white[k]) - green(black[k]) + blue(white[k]) - blue(black[k])) / 3;
          if (cover < 0.5) continue;
          ++glyph_pixels;
          const double br = red(behind[k]), bg = green(behind[k]), bb = blue(behind[k]);
          // The text colour is blended over the background by calculation, not read from a
          // drawing, so smoothed glyph edges do not count as faint text. White at alpha 0.5 on
          // black gives 0.5 per channel and a ratio of about 5.28, which passes.
          const double tr = alpha * t.color.r + (1 - alpha) * br, tg = alpha * t.color.g + (1 - alpha) * bg,
                       tb = alpha * t.color.b + (1 - alpha) * bb;
          // The worst pixel decides, so a text crossing a light and a dark area must stand out on
          // both.
          worst = std::min(worst, contrast(luminance(tr, tg, tb), luminance(br, bg, bb)));
        }
      // Needs its own branch: with no glyph pixel, worst is still 1e9 and would pass as perfect
      // contrast.
      if (glyph_pixels == 0) {
        faults_.push_back(where + " shows no glyph");
      } else if (worst < kMinContrast) {
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%.2f", worst);
        faults_.push_back(where + " has a contrast of " + ratio + ":1");
      }
    }
    for (std::size_t i = 0; i < shown.size(); ++i) shown[i]->text = saved[i].text;
  }

  bool screen_ok() const { return screen_.ok(); }
  const std::vector<std::string>& faults() const { return faults_; }
  int measured() const { return measured_; }

 private:
  std::string scene_;
  Screen screen_;
  std::vector<std::string> faults_;
  int measured_ = 0;
};

// The panels of the running scene: objects whose animator has "isShow".
std::vector<Object*> panels() {
  std::vector<Object*> out;
  World::get().visit([&](Object& o) {
    if (auto* a = o.get<engine::Animator>(); a && a->parameters().count("isShow")) out.push_back(&o);
    return true;
  });
  return out;
}

// The frames let the motion finish both ways, so an opened panel is measured at rest and a closed
// one is out of the way of the next.
void show(Harness& h, Object& panel, bool on) {
  panel.get<engine::Animator>()->set_bool("isShow", on);
  h.frames(kPanelFrames);
}

// The drop-down lists of a panel, each opened in turn.
void measure_dropdowns(Harness& h, Object& panel, const std::string& view, Legibility& l) {
  std::vector<engine::Dropdown*> dropdowns;
  std::function<void(Object&)> find = [&](Object& o) {
    if (auto* d = o.get<engine::Dropdown>()) dropdowns.push_back(d);
    for (auto& c : o.children()) find(*c);
  };
  // The walk is complete before the first open(), so opening and closing lists cannot disturb it.
  find(panel);
  for (engine::Dropdown* d : dropdowns) {
    d->open();
    h.frames(1);
    std::vector<Object*> lists;
    // The open list is looked up by name in the whole world, not below the panel. Each list is
    // therefore closed, and a frame run, before the next is opened.
    World::get().visit([&](Object& o) {
      if (o.name() == "Dropdown List") lists.push_back(&o);
      return true;
    });
    l.measure(view + ", " + d->object().name() + " open", lists, {});
    d->close();
    h.frames(1);
  }
}

void check_scene(const std::string& scene, int stage) {
  Harness h(testing_support::built_content_dir(), scene, kWidth, kHeight);
  // Set before the first frame runs. The title passes -1 and leaves the number alone.
  if (stage >= 0) game::ComObj::singleton->pu_comvs.actv_gameNo = static_cast<std::int8_t>(stage);
  h.frames(1);
  Legibility l(scene);
  ASSERT_TRUE(l.screen_ok()) << SDL_GetError();

  const std::vector<Object*> all_panels = panels();
  // Panels are left out of the scene view because each is measured alone below.
  const std::set<const Object*> panel_set(all_panels.begin(), all_panels.end());
  std::vector<Object*> roots;
  for (auto& r : World::get().roots()) roots.push_back(r.get());
  l.measure("the scene", roots, panel_set);

  for (Object* p : all_panels) {
    if (p->name() == "InputPanel") {
      // One screen per code input, each with its own help line.
      game::GameMgr& mgr = *game::GameMgr::singleton;
      // The set drops repeated input numbers and the loop skips negative ones: -1, 0, 0, 2 gives
      // screens for 0 and 2.
      std::set<int> inputs(mgr.pu_Input_BtnAreaObject_inputno.begin(), mgr.pu_Input_BtnAreaObject_inputno.end());
      for (int k : inputs) {
        if (k < 0) continue;
        mgr.Button_InputPanelShow(static_cast<std::int8_t>(k));
        h.frames(kPanelFrames);
        l.measure("input " + std::to_string(k), {p}, {});
        mgr.Button_InputExit();
        h.frames(kPanelFrames);
      }
      continue;
    }
    show(h, *p, true);
    l.measure(p->name(), {p}, {});
    measure_dropdowns(h, *p, p->name(), l);
    show(h, *p, false);
  }

  // Guards against a pass that measured next to nothing. A text seen in several views counts once
  // for each.
  EXPECT_GT(l.measured(), 10);
  std::string report;
  for (const std::string& f : l.faults()) report += "\n  " + f;
  EXPECT_TRUE(l.faults().empty()) << l.faults().size() << " texts fall short:" << report;
}

class UiLegibility : public ::testing::TestWithParam<int> {};

TEST_P(UiLegibility, EveryTextIsLargeEnoughAndStandsOutFromItsBackground) {
  const int stage = GetParam();
  // -1 selects the title; 1 gives "Game01" with stage number 1.
  check_scene(stage < 0 ? "Title" : "Game0" + std::to_string(stage), stage);
}

INSTANTIATE_TEST_SUITE_P(Scenes, UiLegibility, ::testing::Values(-1, 0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return i.param < 0 ? std::string("Title") : "Game0" + std::to_string(i.param);
                         });

}  // namespace
