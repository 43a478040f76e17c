/*
 * Drives the loaded scene with random input drawn from one seeded generator and stops at the first
 * action that leaves the game's state inconsistent. Each round of run_monkey() notes the frame
 * count and scene name, queues the input and runs frames, appends the action to a replay script,
 * and passes the two notes to broken_invariant(). That function only reads the common object, the
 * managers and the clock, and its text becomes the failure message. Every kind of action must run
 * at least one frame, or the first check fails.
 */
#include "app/monkey.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/controls.hpp"
#include "game/core/com_obj.hpp"
#include "game/stage/game_mgr.hpp"
#include "game/title/title_mgr.hpp"

namespace app {
namespace {
using engine::Vec2;
using engine::World;

// A fixed step, not measured time, so the same seed gives the same game time however fast the
// machine runs.
constexpr float kFrame = 1.0f / 60.0f;
// Memory may grow this much over the run (decoded pictures of every room are kept).
constexpr long kMaxGrowthKiB = 512 * 1024;

long rss_kib() {
  std::ifstream in("/proc/self/statm");
  // The second number of statm is the resident size in pages. If the file cannot be read both stay
  // 0, so the growth comes out as 0 and the memory limit is not reached.
  long pages = 0, resident = 0;
  in >> pages >> resident;
  // Pages to KiB: with 4096-byte pages the factor is 4, so 1000 pages give 4000 KiB.
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// A null panel, or one without an animator, counts as closed, so callers can pass a manager's
// panel unchecked.
bool shown(const engine::Object* panel) {
  if (!panel) return false;
  const auto* a = panel->get<engine::Animator>();
  return a && a->get_bool("isShow");
}

// Builds the path from the object up to its root by putting each parent's name in front, such as
// "Root/Panel/Field".
std::string path_of(const engine::Object& o) {
  std::string p = o.name();
  for (const engine::Object* q = o.parent(); q; q = q->parent()) p = q->name() + "/" + p;
  return p;
}

// What must hold after every action; "" when it does.
// just_loaded: the scene changed during the action, so its manager has not started (and reset the
// stage's state) yet.
std::string broken_invariant(long frames_before, bool just_loaded) {
  if (engine::time::frame_count() <= frames_before) return "the frame loop did not advance";
  const game::ComObj* com = game::ComObj::singleton;
  if (!com) return "no common object";
  const auto& cv = com->pu_comvs;
  // The negative case is tested before the cast, which would turn it into a huge number. Passing
  // this check is what makes the index into pu_escvs below valid.
  if (cv.actv_gameNo < 0 || static_cast<std::size_t>(cv.actv_gameNo) >= com->pu_escvs.size())
    return "actv_gameNo " + std::to_string(cv.actv_gameNo);
  const auto& stage = com->pu_escvs[static_cast<std::size_t>(cv.actv_gameNo)];
  // The inventory and the item records agree both ways (in a stage; the title has no inventory).
  if (game::GameMgr::singleton && !just_loaded) {
    // From slot to item: a negative sts is an empty slot, and any other must be a valid item
    // number before it is used as an index.
    for (std::size_t k = 0; k < com->pu_itemtblvs.size(); ++k) {
      const int n = com->pu_itemtblvs[k].sts;
      if (n < 0) continue;
      if (n >= static_cast<int>(stage.itemsvs.size()))
        return "slot " + std::to_string(k) + " holds item " + std::to_string(n);
      if (stage.itemsvs[static_cast<std::size_t>(n)].itemtbl_no != static_cast<int>(k))
        return "slot " + std::to_string(k) + " holds item " + std::to_string(n) + ", which names slot " +
               std::to_string(stage.itemsvs[static_cast<std::size_t>(n)].itemtbl_no);
      // Only later slots need comparing, as earlier pairs are done. If slots 1 and 4 both hold
      // item 9 and the item names slot 1, slot 1 passes the test above and this loop finds slot 4.
      for (std::size_t j = k + 1; j < com->pu_itemtblvs.size(); ++j)
        if (com->pu_itemtblvs[j].sts == n) return "item " + std::to_string(n) + " stands in two slots";
    }
    // From item to slot, which catches an item that names a slot now empty or holding another. A
    // slot number above 6 is reported before it can serve as an index.
    for (std::size_t n = 0; n < stage.itemsvs.size(); ++n) {
      const auto& it = stage.itemsvs[n];
      if (it.sts >= 0 && it.itemtbl_no >= 0 &&
          (it.itemtbl_no > 6 || com->pu_itemtblvs[static_cast<std::size_t>(it.itemtbl_no)].sts != static_cast<int>(n)))
        return "item " + std::to_string(n) + " names slot " + std::to_string(it.itemtbl_no) +
               ", which does not hold it";
    }
  }
  // Only the upper bound is tested here and for the two numbers below; negative values pass.
  if (cv.actv_itemNo >= static_cast<int>(stage.itemsvs.size())) return "actv_itemNo " + std::to_string(cv.actv_itemNo);
  if (cv.actv_inputNo >= static_cast<int>(stage.inputsvs.size()))
    return "actv_inputNo " + std::to_string(cv.actv_inputNo);
  if (cv.actv_zoomNo > 24) return "actv_zoomNo " + std::to_string(cv.actv_zoomNo);
  // Game time stands still only while a pausing panel (or the message panel over one) is open.
  const float scale = engine::time::scale();
  // Exact comparison is intended: the scale must be one of these two values, so a value in between
  // is reported.
  if (scale != 0.0f && scale != 1.0f) return "time scale " + std::to_string(scale);
  if (scale == 0.0f) {
    bool open = false;
    if (const auto* m = game::GameMgr::singleton)
      open = m->lo_pausing.current() || shown(m->pu_MsgPanel) || shown(m->pu_GameoverPanel);
    if (const auto* t = game::TitleMgr::singleton) open = open || t->lo_pausing.current() || shown(t->pu_MsgPanel);
    if (!open) return "time scale 0 with no pausing panel open in " + World::get().scene_name();
  }
  return "";
}

}  // namespace

int run_monkey(engine::backend::Backend& backend, long taps, unsigned long seed, const std::string& scene,
               const std::string& replay_path) {
  World& world = World::get();
  // Every random choice comes from this one generator, so adding, removing or reordering a draw
  // changes what each seed does.
  std::mt19937_64 rng(seed);
  std::vector<std::string> replay;
  Vec2 screen = world.screen_size();
  // The script opens with the scene and the screen size at the start, before any resize changes
  // it.
  replay.push_back("#! --scene " + scene + " --size " + std::to_string(int(screen.x)) + "x" +
                   std::to_string(int(screen.y)));
  replay.push_back("# monkey --seed " + std::to_string(seed));
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      backend.poll_events();
      world.frame(kFrame);
    }
  };
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  // Gives 0 to n - 1, so n must be at least 1.
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

  // One frame runs before memory is first measured, so what that frame allocates does not count as
  // growth.
  frames(1);
  const long rss_start = rss_kib();
  const auto t0 = std::chrono::steady_clock::now();
  for (long step = 1; step <= taps; ++step) {
    const long frames_before = engine::time::frame_count();
    const std::string scene_before = world.scene_name();
    // Read again each round because a resize may have changed it, and taps must fall within the
    // current screen.
    screen = world.screen_size();
    char line[160];
    // Out of 100 draws, on average 82 are taps, 6 drags, 2 resizes, 5 keys and 5 pauses; the
    // limits below are running totals.
    const int what = pick(100);
    if (what < 82) {  // a tap: down, a frame, up, a frame
      // Braces evaluate left to right, so x is drawn before y on every compiler; as function
      // arguments the order would be open.
      const Vec2 p{uniform(0, screen.x), uniform(0, screen.y)};
      std::snprintf(line, sizeof line, "tap %.2f %.2f", p.x, p.y);
      world.queue_pointer({engine::PointerEvent::Kind::kDown, p, 0});
      frames(1);
      world.queue_pointer({engine::PointerEvent::Kind::kUp, p, 0});
      frames(1);
    } else if (what < 88) {  // a drag: down, moves over some frames, up elsewhere
      const Vec2 a{uniform(0, screen.x), uniform(0, screen.y)}, b{uniform(0, screen.x), uniform(0, screen.y)};
      std::snprintf(line, sizeof line, "drag %.2f %.2f %.2f %.2f", a.x, a.y, b.x, b.y);
      world.queue_pointer({engine::PointerEvent::Kind::kDown, a, 0});
      frames(1);
      // Four moves in quarter steps: from x 100 to 300 they are 150, 200, 250 and 300, so the
      // pointer is already at the end point when it is released.
      for (int k = 1; k <= 4; ++k) {
        world.queue_pointer(
            {engine::PointerEvent::Kind::kMove, {a.x + (b.x - a.x) * k / 4, a.y + (b.y - a.y) * k / 4}, 0});
        frames(1);
      }
      world.queue_pointer({engine::PointerEvent::Kind::kUp, b, 0});
      frames(1);
    } else if (what < 90) {  // the window changes shape
      // Widths run from 320 to 2559 and heights from 320 to 1439.
      const int w = 320 + pick(2240), h = 320 + pick(1120);
      std::snprintf(line, sizeof line, "resize %d %d", w, h);
      backend.resize(w, h);
      frames(1);
    } else if (what < 95) {  // keys into the focused field, if any
      engine::InputField* field = engine::focused_input_field();
      static const char* const kTexts[] = {"a", "Z9", " ", ",", "\xE7\xAE\xB1", "\\n", "x@y.z"};
      // The entry of backslash and n is a marker that is typed as a real newline below. The text
      // is drawn even when no field has the focus.
      const std::string text = kTexts[pick(7)];
      if (field) {
        field->type_text(text == "\\n" ? "\n" : text);
        // The replay sets the whole text the field now holds, escaped as `type` reads it.
        std::string typed;
        // A newline becomes backslash and n, and a backslash is doubled, so the two stay distinct
        // on one script line. Other bytes, those of multi-byte characters included, pass
        // unchanged.
        for (char c : field->text())
          typed += c == '\n' ? std::string("\\n") : c == '\\' ? std::string("\\\\") : std::string(1, c);
        replay.push_back("type " + path_of(field->object()) + " " + typed);
      }
      // Typing has already added its own script line; this one accounts for the frame that follows
      // it.
      std::snprintf(line, sizeof line, "frames 1");
      frames(1);
    } else {  // a pause that lets panels slide and effects run out
      const int n = 10 + pick(50);
      std::snprintf(line, sizeof line, "frames %d", n);
      frames(n);
    }
    // Added before the check, so that a failing action is itself in the written replay.
    replay.emplace_back(line);
    std::string broken = broken_invariant(frames_before, world.scene_name() != scene_before);
    // Memory is read every 1000 actions only, so a run shorter than that is not held to the limit.
    if (broken.empty() && step % 1000 == 0 && rss_kib() - rss_start > kMaxGrowthKiB)
      broken = "memory grew by " + std::to_string((rss_kib() - rss_start) / 1024) + " MiB";
    // The printed command uses the failing step as its count, so a failure at step 250 of 10000 is
    // repeated with --monkey 250.
    if (!broken.empty()) {
      std::ofstream out(replay_path);
      for (const auto& l : replay) out << l << "\n";
      std::fprintf(stderr,
                   "monkey: step %ld of seed %lu in %s: %s\n  repeat: escape --headless --monkey "
                   "%ld --seed %lu "
                   "--scene %s\n  replay of the steps: %s\n  last: %s\n",
                   step, seed, scene.c_str(), broken.c_str(), step, seed, scene.c_str(), replay_path.c_str(), line);
      return 1;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf(
      "monkey: %ld actions of seed %lu from %s held every invariant in %.1f s (%.0f actions/s), "
      "memory +%ld MiB\n",
      taps, seed, scene.c_str(), seconds, taps / seconds, (rss_kib() - rss_start) / 1024);
  return 0;
}

}  // namespace app
