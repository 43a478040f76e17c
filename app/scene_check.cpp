/*
 * Checks the title scene, the stage scenes and a list of separately loaded resources without
 * playing the game. Each scene is read into object trees owned by its own Checker, which then
 * looks for the objects and components expected by name and tests sheet geometry, code inputs and
 * close-up views against the stage tables. Findings are printed as they turn up and counted, so
 * one run shows many problems at once. The content folder, the type registration and the tables
 * are set up before the first scene is read, and the total count decides the exit status.
 */
#include "app/scene_check.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/backend/draw/picture_pixels.hpp"
#include "engine/res/media_check.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/scene_reader.hpp"
#include "engine/ui/graphic.hpp"
#include "game/core/esc_state.hpp"
#include "game/core/stage_tables.hpp"
#include "game/items/esc_zoom_click.hpp"
#include "game/rules/stages.hpp"
#include "game/register.hpp"

namespace app {
namespace {
using engine::Object;

// State for checking one scene. The roots own the object trees, so the plain pointers handed out
// by the lookups are good only as long as the Checker lives and its roots are unchanged.
struct Checker {
  std::string scene;
  int problems = 0;
  std::vector<std::unique_ptr<Object>> roots;

  void fail(const std::string& what) {
    ++problems;
    std::printf("%s: %s\n", scene.c_str(), what.c_str());
  }

  // Visits a parent before its children, in file order, whether or not an object is active. The
  // walk cannot be cut short, so callers that want one match keep a flag of their own.
  void each(const std::function<void(Object&)>& f) {
    std::function<void(Object&)> walk = [&](Object& o) {
      f(o);
      for (auto& c : o.children()) walk(*c);
    };
    for (auto& r : roots) walk(*r);
  }
  // With duplicate names the first one in walking order is returned, and no problem is recorded
  // for the others.
  Object* named(const std::string& name) {
    Object* hit = nullptr;
    each([&](Object& o) {
      if (!hit && o.name() == name) hit = &o;
    });
    return hit;
  }
  // Records a missing object but still returns null, so a caller that goes on to use the result
  // has to test it.
  Object* require(const std::string& name) {
    Object* o = named(name);
    if (!o) fail("missing object \"" + name + "\"");
    return o;
  }
  bool has_component(const std::string& type) {
    bool found = false;
    each([&](Object& o) { found = found || o.find_component(type); });
    return found;
  }
  void require_component(const std::string& type) {
    if (!has_component(type)) fail("no object carries " + type);
  }

  // A sheet must be a whole number of chips of its window.
  int whole(float sheet, float window, const std::string& what) {
    if (window <= 0) {
      fail(what + ": window size is " + std::to_string(window));
      return 0;
    }
    // A sheet of 960 over a window of 320 gives 3 chips. A sheet of 900 gives 2.8125, which is
    // reported, yet the rounded 3 is still returned so that later checks can go on. A sheet under
    // half a window rounds to 0 and is reported as well.
    double n = sheet / window;
    if (std::fabs(n - std::round(n)) > 1e-3 || std::round(n) < 1)
      fail(what + ": sheet " + std::to_string(sheet) + " is not a whole multiple of its window " +
           std::to_string(window));
    return static_cast<int>(std::lround(n));
  }
  void sheet_fits(Object* window, Object* sheet, const std::string& what) {
    // Null is passed over quietly, so callers can hand in the result of a failed lookup.
    if (!window || !sheet) return;
    whole(sheet->size.x, window->size.x, what + " width");
    whole(sheet->size.y, window->size.y, what + " height");
  }

  void resources() {
    each([&](Object& o) {
      if (auto* img = o.get<engine::Image>()) {
        // An image without a picture is allowed. One that names a picture but has no file behind
        // it is a problem, and a file that exists must also be acceptable to the loader.
        if (!img->picture) return;
        if (img->picture->file.empty()) {
          fail("picture \"" + img->picture->path + "\" of " + o.name() + " is missing");
        } else if (std::string why = engine::res::picture_file_refusal(img->picture->file); !why.empty()) {
          fail(o.name() + ": " + why);
        }
      }
    });
  }
};

int digits(const std::string& s, std::size_t pos, std::size_t len) {
  // Returns -1 when the text is too short or holds something other than a digit, so callers need
  // no length test of their own. digits("Act012_Mask", 3, 3) is 12.
  if (s.size() < pos + len) return -1;
  int v = 0;
  for (std::size_t i = pos; i < pos + len; ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

// Mean colour (alpha-weighted, 0..1) of a block of a picture given in pixels from the top left.
struct Mean {
  // The colours are already multiplied by alpha, so a transparent area compares as zero whatever
  // colour is stored under it.
  double a = 0, r = 0, g = 0, b = 0;
};
Mean block_mean(const engine::draw::Pixels& p, double x0, double y0, double x1, double y1) {
  // The block is widened to whole pixels and clipped to the picture: 3.2 to 5.1 covers pixels 3, 4
  // and 5. A block wholly outside has no pixels and gives all zeros.
  int ix0 = std::max(0, static_cast<int>(std::floor(x0))), iy0 = std::max(0, static_cast<int>(std::floor(y0)));
  int ix1 = std::min(p.width, static_cast<int>(std::ceil(x1))),
      iy1 = std::min(p.height, static_cast<int>(std::ceil(y1)));
  Mean m;
  int n = 0;
  for (int y = iy0; y < iy1; ++y)
    for (int x = ix0; x < ix1; ++x, ++n) {
      // Pixels are packed with alpha in the top byte, then red, green and blue.
      std::uint32_t v = p.at(x, y);
      double a = (v >> 24) / 255.0;
      m.a += a;
      m.r += a * ((v >> 16) & 0xff) / 255.0;
      m.g += a * ((v >> 8) & 0xff) / 255.0;
      m.b += a * (v & 0xff) / 255.0;
    }
  // Colours are divided by the number of pixels, not by the summed alpha, so half-transparent
  // white comes out as about 0.5 in all four values.
  if (n > 0) m = {m.a / n, m.r / n, m.g / n, m.b / n};
  return m;
}
bool differ(const Mean& x, const Mean& y) {
  // The largest difference in one channel decides. 0.12 is about 31 steps of 255, so slight
  // shading or scaling noise does not count as a change.
  return std::max({std::fabs(x.a - y.a), std::fabs(x.r - y.r), std::fabs(x.g - y.g), std::fabs(x.b - y.b)}) > 0.12;
}

// The chips in which action a can be seen from close-up z: every chip, unless the close-up opens only
// while that action is in certain states (close-up 20), whose chips are then the only ones.
std::vector<int> chips_seen(int stage, int z, int action, int chips) {
  std::vector<int> all;
  for (int c = 0; c < chips; ++c) all.push_back(c);
  if (z != 20) return all;
  game::pu_EscVars probe;
  // If the close-up opens with the default state, its opening does not wait for this action, and
  // no chip can be ruled out.
  if (game::zoom_20_reachable(static_cast<std::int8_t>(stage), probe)) return all;
  std::vector<int> seen;
  // Puts the action alone into each state in turn and keeps the states in which the close-up
  // opens.
  for (int c = 0; c < chips; ++c) {
    probe.actsvs.at(static_cast<std::size_t>(action)).sts = static_cast<std::int8_t>(c);
    if (game::zoom_20_reachable(static_cast<std::int8_t>(stage), probe)) seen.push_back(c);
  }
  probe.actsvs.at(static_cast<std::size_t>(action)).sts = 0;
  // When no state of this action opens the close-up, the condition lies elsewhere, so all chips
  // are compared.
  return seen.empty() ? all : seen;
}

// Looks for presence only; where the objects sit in the tree does not matter. Each missing name is
// a problem of its own.
void check_title(Checker& c) {
  for (const char* n : {"MainCanvas", "MyPanel", "SettingPanel", "ManualPanel", "RankingPanel", "AboutUsPanel",
                        "WaitingPanel", "MsgPanel", "Set_Text_Version", "Abo_InputField_ContactMail",
                        "Abo_InputField_ContactMsg", "Abo_Text_Contact", "Abo_Text_Version", "Msg_Text",
                        "Set_Dropdown_Level", "Set_Slider_SoundBgm", "Set_Slider_SoundSE", "Set_Toggle_GamePad"})
    c.require(n);
  // A start button for each stage the game has.
  for (std::size_t n = 0; n < game::stages().size(); ++n) c.require("StartButton" + game::stage_digits(n));
  for (const char* t :
       {"ComObj", "TitleMgr", "TitleSetting_DropDown_Level", "TitleSetting_Slider_SoundBgm",
        "TitleSetting_Slider_SoundSE", "TitleSetting_ToggleGroup_BackImage", "TitleSetting_Toggle_GamePad"})
    c.require_component(t);
}

// stage counts from 0, and tables must be the entry for that same stage. A missing object does not
// end the check: the parts that depend on it are skipped and the rest still run.
void check_stage(Checker& c, int stage, const game::pu_EscVars& tables) {
  for (const char* n : {"MainCanvas",
                        "MyPanel",
                        "SettingPanel",
                        "PausePanel",
                        "ItemsPanel",
                        "GameoverPanel",
                        "ReviewPanel",
                        "ExplainPanel",
                        "InputPanel",
                        "ItemPanel",
                        "WaitingPanel",
                        "MsgPanel",
                        "My_GameWindowPanel",
                        "My_GWP_roomObject00",
                        "My_GWP_actObject0",
                        "Input_AreaObject",
                        "Item_AreaObject",
                        "ItemTbl_Select_Image",
                        "My_GWP_Arrow0_Image",
                        "My_GWP_Arrow1_Image",
                        "My_GWP_Arrow2_Image",
                        "My_GWP_Arrow3_Image",
                        "Msg_Text",
                        "Set_Text_Version"})
    c.require(n);
  for (const char* t : {"ComObj", "GameMgr"}) c.require_component(t);

  // Rooms: one column of room chips in a window two levels up.
  Object* room = c.named("My_GWP_roomObject00");
  // The grandparent is the window that clips the sheet, and its size is the size of one room. The
  // zoom check further down depends on it too.
  Object* room_window = room && room->parent() ? room->parent()->parent() : nullptr;
  if (room && !room_window) c.fail("the room sheet has no window two levels up");
  c.sheet_fits(room_window, room, "room sheet");

  // Inventory slots, item view and code-input panel.
  for (int k = 0; k < 7; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "ItemTbl%02d_Mask", k);
    Object* slot = c.require(name);
    Object* sheet = slot ? slot->find_child("ItemTbl_AreaObject") : nullptr;
    // Reported only when the slot itself exists, so a missing slot is not counted twice.
    if (slot && !sheet) c.fail(std::string(name) + " has no ItemTbl_AreaObject");
    c.sheet_fits(slot, sheet, name);
  }
  if (Object* item = c.named("Item_AreaObject")) c.sheet_fits(item->parent(), item, "item view sheet");
  Object* input = c.named("Input_AreaObject");
  if (input) c.sheet_fits(input->parent(), input, "code-input sheet");

  // Actions: windows under a child of the room sheet; click areas on chips of their sheet.
  if (room)
    for (auto& layer : room->children())
      for (auto& g : layer->children()) {
        const std::string& n = g->name();
        // Takes names such as "Act012_Mask": three digits from character 3 and the rest from
        // character 6. The length test keeps substr from throwing on short names. Names of another
        // shape are ignored as unrelated objects.
        if (n.rfind("Act", 0) != 0 || n.size() < 6 || n.substr(6) != "_Mask") continue;
        int a = digits(n, 3, 3);
        if (a < 0 || a > 49) {
          c.fail(n + ": not an action number 0 to 49");
          continue;
        }
        Object* sheet = g->find_child("ActAreaObject");
        Object* pic = g->find_child("ActAreaObject/Acts_Image");
        if (!sheet || !pic) {
          c.fail(n + " lacks ActAreaObject/Acts_Image");
          continue;
        }
        c.sheet_fits(g.get(), pic, n);
        for (auto& area : sheet->children()) {
          const std::string& an = area->name();
          if (an.rfind("Click0", 0) != 0) continue;
          // "Click03_RI" has 10 characters, with the digit at 6 and "_RI" from 7 on. Unlike other
          // children, one that starts with Click0 but breaks this form is reported.
          if (an.size() != 10 || digits(an, 6, 1) < 0 || an.substr(7) != "_RI") {
            c.fail(n + "/" + an + ": click areas are named Click0<digit>_RI");
            continue;
          }
          // The area must lie on one chip of the sheet (sheet-local, centre origin).
          float w = g->size.x, h = g->size.y;
          // Moves from a centre origin with y up to a top left origin with y down. On a sheet 960
          // wide, an area 40 wide at x = -440 starts at -440 - 20 + 480 = 20.
          float left = area->local_position.x - area->size.x / 2 + pic->size.x / 2;
          float top = pic->size.y / 2 - (area->local_position.y + area->size.y / 2);
          float right = left + area->size.x, bottom = top + area->size.y;
          // The top left corner picks the chip, and the far edges must stay within that same chip,
          // with half a unit to spare. With chips 320 wide, an area from 290 to 330 picks column 0
          // and fails, as 330 is beyond 320.5.
          int col = static_cast<int>(std::floor(left / w)), row = static_cast<int>(std::floor(top / h));
          if (left < -0.5f || top < -0.5f || right > pic->size.x + 0.5f || bottom > pic->size.y + 0.5f ||
              right > (col + 1) * w + 0.5f || bottom > (row + 1) * h + 0.5f)
            c.fail(n + "/" + an + " does not lie on one chip of its sheet");
        }
      }

  // Code inputs: enough faces and buttons for every answer.
  std::map<int, std::set<int>> buttons;
  std::map<int, int> faces;
  if (input)
    for (auto& b : input->children()) {
      const std::string& n = b->name();
      if (n.rfind("Input_Btn_", 0) != 0) continue;
      int in = digits(n, 10, 2);
      // In "Input_Btn_05_OK" the input number is at characters 10 and 11 and the suffix starts at
      // 13. This test comes before the name check, so an OK button passes without a sheet.
      if (n.size() >= 15 && n.compare(13, 2, "OK") == 0) continue;  // the OK press needs no faces
      if (in < 0 || in > 19 || n.size() < 15 || n[12] != '_') {
        c.fail(n + ": not a code-input button name");
        continue;
      }
      Object* sheet = b->find_child("Input_BtnAreaObject");
      if (!sheet) {
        c.fail(n + " lacks Input_BtnAreaObject");
        continue;
      }
      int cols = c.whole(sheet->size.x, b->size.x, n + " width");
      int rows = c.whole(sheet->size.y, b->size.y, n + " height");
      faces[in] = cols * rows;
      int btn = digits(n, 13, 2);
      // A suffix that is not two digits gives -1; such a button has its sheet checked but is not
      // counted as one that can enter a digit.
      if (btn >= 0) buttons[in].insert(btn);
    }
  for (auto& [in, set] : buttons) {
    const std::string& ans = tables.inputsvs.at(static_cast<std::size_t>(in)).ans;
    if (ans.size() != 20) continue;  // a lock that never opens (a decoy) needs no faces
    for (int k = 0; k < 10; ++k) {
      // The answer is ten pairs of digits, and pair k is the face button k must show. An answer
      // starting with "03" needs button 0 to reach face 3. Face 0 asks for no button, so unused
      // places can stay 00.
      int face = digits(ans, static_cast<std::size_t>(k) * 2, 2);
      if (face > 0 && !set.count(k))
        c.fail("code input " + std::to_string(in) + " needs button " + std::to_string(k) + " (face " +
               std::to_string(face) + ")");
      // Faces count from 0, so face 3 needs a sheet of at least four.
      if (face >= faces[in])
        c.fail("code input " + std::to_string(in) + " has " + std::to_string(faces[in]) + " faces, its answer needs " +
               std::to_string(face + 1));
    }
  }

  // Zoom spots: every view lies wholly inside one room chip.
  struct View {
    int zoom;
    float l, r, b, t;  // sheet-local, centre origin, y up
  };
  std::vector<View> views;
  if (room && room_window)
    c.each([&](Object& o) {
      if (!o.find_component("Esc_ZoomClickBaseListener")) return;
      // Spots are found by their component, not by name, so one with a badly formed name is
      // reported here and not overlooked.
      int z = digits(o.name(), 10, 2);
      if (z < 0 || z > 24) {
        c.fail(o.name() + ": zoom spots carry a two-digit zoom number at characters 10 and 11");
        return;
      }
      float x = tables.zoom_x.at(static_cast<std::size_t>(z)), y = tables.zoom_y.at(static_cast<std::size_t>(z));
      float s = tables.zoom_scale.at(static_cast<std::size_t>(z));
      // A scale of zero or less would make the divisions below meaningless, so it is treated as a
      // zoom without a view.
      if (s <= 0) {
        c.fail("zoom " + std::to_string(z) + " has no view in this stage");
        return;
      }
      // A sheet point q appears in the window at x + s * q, so the window's edges are turned back
      // with (edge - x) / s. With w = 640, x = -200 and s = 2, the view runs from -60 to 260,
      // which is 320 units or half the window.
      float w = room_window->size.x, h = room_window->size.y, H = room->size.y, W = room->size.x;
      // The window shows sheet-local points ((-w/2 - x)/s .. (w/2 - x)/s); rows count from the top.
      float l = (-w / 2 - x) / s, r = (w / 2 - x) / s, b = (-h / 2 - y) / s, t = (h / 2 - y) / s;
      float top_from_top = H / 2 - t, bottom_from_top = H / 2 - b;
      // The view's top edge picks the room, and its bottom must lie in the same one. Across, only
      // the first column is allowed, since the rooms are stacked in one column.
      int row = static_cast<int>(std::floor(top_from_top / h));
      bool inside = l >= -W / 2 - 0.5f && r <= -W / 2 + w + 0.5f && top_from_top >= -0.5f &&
                    bottom_from_top <= (row + 1) * h + 0.5f && bottom_from_top <= H + 0.5f;
      if (!inside) c.fail("zoom " + std::to_string(z) + " (" + o.name() + ") is not wholly inside one room");
      // Kept even when it was just reported, so the comparison of the actions below still covers
      // this view.
      views.push_back({z, l, r, b, t});
    });

  // A close-up shows the room sheet with the actions moved away: the part of an action's window in
  // its view must look the same in every chip it can be seen in, and carry no click picture (those
  // vanish once used). Compared by blocks of 8 units, so pictures of any resolution compare.
  Object* layer = room ? room->find_child("My_GWP_actObject0") : nullptr;
  if (layer)
    for (auto& g : layer->children()) {
      const std::string& n = g->name();
      Object* pic = g->find_child("ActAreaObject/Acts_Image");
      Object* sheet = g->find_child("ActAreaObject");
      auto* img = pic ? pic->get<engine::Image>() : nullptr;
      int a = digits(n, 3, 3);
      // Actions without a usable picture or size are left out, because there is nothing to
      // compare.
      if (a < 0 || !img || !img->picture || img->picture->file.empty() || g->size.x <= 0 || g->size.y <= 0) continue;
      float w = g->size.x, h = g->size.y, gx = g->local_position.x, gy = g->local_position.y;
      std::optional<engine::draw::Pixels> px;
      for (auto& v : views) {
        // The overlap of view and action window, measured from the window's top left with v
        // downwards. A window from 0 to 100 and a view from 60 to 260 give u0 = 60 and u1 = 100.
        float u0 = std::max(v.l, gx - w / 2) - (gx - w / 2), u1 = std::min(v.r, gx + w / 2) - (gx - w / 2);
        float v0 = (gy + h / 2) - std::min(v.t, gy + h / 2), v1 = (gy + h / 2) - std::max(v.b, gy - h / 2);
        // Less than one unit in either direction counts as no overlap, which also covers views
        // that miss the window entirely.
        if (u1 - u0 < 1 || v1 - v0 < 1) continue;
        // The picture is decoded only once a view really overlaps, and then reused for the
        // action's other views.
        if (!px) px = engine::draw::read_pixels(img->picture->file);
        if (!px) break;
        int cols = static_cast<int>(std::lround(pic->size.x / w)),
            rows = static_cast<int>(std::lround(pic->size.y / h));
        // Pixels per scene unit: a picture 1920 pixels wide on a sheet of 960 units gives 2.
        // Everything else here is in units and scaled when pixels are read.
        double sx = px->width / pic->size.x, sy = px->height / pic->size.y;
        std::vector<int> chips;
        for (int chip : chips_seen(stage, v.zoom, a, cols * rows)) {
          // Chips are numbered row by row from the top left: with three columns, chip 5 is column
          // 2 of row 1.
          double cx = (chip % cols) * w * sx, cy = (chip / cols) * h * sy;
          if (block_mean(*px, cx, cy, cx + w * sx, cy + h * sy).a > 0.5)
            chips.push_back(chip);  // grid cells left empty are no chips
        }
        std::string zoom = "zoom " + std::to_string(v.zoom);
        bool changes = false;
        // Each chip is compared with the first one only, and the search stops at the first
        // difference, so an action gives at most one such message per view.
        for (std::size_t k = 1; k < chips.size() && !changes; ++k)
          for (float y = v0; y < v1 && !changes; y += 8)
            for (float x = u0; x < u1 && !changes; x += 8) {
              auto mean = [&](int chip) {
                // x and y are relative to the action's window, so adding the chip's origin reads
                // the same spot in each chip. The block is cut at the edge of the overlap, which
                // keeps parts outside the view from counting.
                double ox = (chip % cols) * w, oy = (chip / cols) * h;
                return block_mean(*px, (ox + x) * sx, (oy + y) * sy, (ox + std::min(x + 8, u1)) * sx,
                                  (oy + std::min(y + 8, v1)) * sy);
              };
              if (differ(mean(chips[0]), mean(chips[k]))) {
                changes = true;
                c.fail(zoom + " shows " + n + ", which looks different in chip " + std::to_string(chips[k]));
              }
            }
        for (auto& area : sheet->children()) {
          // Only a click area with a Pic child draws something that could vanish; the others are
          // invisible and may lie in a view.
          if (!area->find_child("Pic")) continue;
          float left = area->local_position.x - area->size.x / 2 + pic->size.x / 2;
          float top = pic->size.y / 2 - (area->local_position.y + area->size.y / 2);
          int col = static_cast<int>(std::floor(left / w)), row = static_cast<int>(std::floor(top / h));
          int chip = row * cols + col;
          // A picture on a chip that cannot be seen in this close-up does no harm.
          if (std::find(chips.begin(), chips.end(), chip) == chips.end()) continue;
          // Taken relative to its own chip, the area can be tested against the same overlap
          // rectangle as above. Merely touching edges do not count as overlapping.
          float al = left - col * w, at = top - row * h;
          if (al < u1 && u0 < al + area->size.x && at < v1 && v0 < at + area->size.y)
            c.fail(zoom + " shows the picture on " + n + "/" + area->name() + ", which vanishes once it is used");
        }
      }
    }
}

}  // namespace

int check_scenes(const std::string& content_dir) {
  // Has to come before anything is loaded, because the scenes and resources below are looked up by
  // relative names.
  engine::res::set_content_dir(content_dir);
  game::register_all();
  game::EscapeState tables;
  game::write_stage_tables(tables.pu_escvs);
  int problems = 0;
  // The title stays at index 0 and the stages follow in table order, so the scene at index i
  // belongs to stage i - 1. The choice of check and of tables below relies on this.
  std::vector<std::string> scenes = {"Title"};
  for (const game::StageDef& stage : game::stages()) scenes.emplace_back(stage.scene);
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    Checker c;
    c.scene = scenes[i];
    auto json = engine::res::load_json("Scenes/" + scenes[i]);
    if (!json || !json->contains("objects")) {
      c.fail("scene file missing or not valid");
      problems += c.problems;
      continue;
    }
    const auto& objects = (*json)["objects"];
    bool read = objects.is_array();
    for (std::size_t k = 0; read && k < objects.size(); ++k) {
      std::string error;
      c.roots.push_back(engine::read_object(objects[k], &error, "/objects/" + std::to_string(k)));
      if (!c.roots.back()) {
        // One refused object ends the check of this scene. With part of the tree gone, the other
        // checks would report missing objects that are only a result of this one. The null entry
        // is removed because each() follows every root.
        c.fail("refused: " + error);
        c.roots.pop_back();
        read = false;
      }
    }
    if (!read) {
      problems += c.problems;
      continue;
    }
    c.resources();
    if (i == 0)
      check_title(c);
    else
      check_stage(c, static_cast<int>(i) - 1, tables.pu_escvs[i - 1]);
    problems += c.problems;
  }
  // Resources the code loads by path: each must be there and must load, not merely exist.
  auto need = [&](const std::string& path, std::initializer_list<const char*> ext,
                  const std::function<std::string(const std::string&)>& load) {
    // load returns an empty text when the file is good and otherwise the end of a sentence that
    // starts with the resource's path.
    auto file = engine::res::resolve(path, ext);
    std::string why = file ? load(*file) : "is missing";
    if (!why.empty()) {
      ++problems;
      std::printf("resources: \"%s\" %s\n", path.c_str(), why.c_str());
    }
  };
  for (const char* p : {"Prefabs/Esc_MovieT1", "Prefabs/ZoomMsgText1"})
    need(p, {".json"}, [p](const std::string&) -> std::string {
      auto json = engine::res::load_json(p);
      if (!json) return "is not valid JSON";
      std::string error;
      auto copy = engine::read_object(*json, &error);
      if (!copy) return "is refused: " + error;
      // Cuts off "Prefabs/", which is 8 characters, so "Prefabs/Esc_MovieT1" must carry a
      // component named "Esc_MovieT1".
      const std::string behaviour = std::string(p).substr(8);  // the template's own behaviour
      if (!copy->find_component(behaviour)) return "carries no " + behaviour;
      return "";
    });
  for (const char* p : {"Sprites/esc/movie/freethebird", "Sprites/esc/stage01/movie/free",
                        "Sprites/esc/stage02/movie/free1", "Sprites/esc/stage02/movie/free2"})
    need(p, {".png", ".jpg"}, engine::res::picture_file_refusal);
  for (const char* s : {"se_OpenWood", "se_DoorNotOpen", "se_ItemGet", "se_Ending", "se_OpenMetal", "se_Move", "se_Cut",
                        "se_Jya", "se_Paper", "se_Cloth", "se_Screw", "se_Water", "se_KeyOpen", "se_NumberSet"})
    need(std::string("Audio/") + s, {".wav", ".ogg"}, engine::res::sound_file_refusal);
  std::printf("scene check: %d problem(s) in %s\n", problems, content_dir.c_str());
  // The number of problems is only printed. The status stays 0 or 1, because a large count would
  // not fit into an exit status.
  return problems == 0 ? 0 : 1;
}

}  // namespace app
