// Stage descriptions: reading, checking, pictures and the stage scene; see stage.hpp.
#include "content/builder/stage.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <map>
#include <set>
#include <stdexcept>

#include "content/builder/hints.hpp"
#include "content/builder/looks.hpp"
#include "content/builder/paint.hpp"
#include "content/builder/scene.hpp"
#include "content/builder/shapes.hpp"
#include "content/builder/ui.hpp"
#include "game/core/stage_tables.hpp"

namespace content::stage {

namespace {

using paint::hex;
using paint::Painter;
using ojson = nlohmann::ordered_json;

// Room coordinates have their origin at the top left with y down; the rects of actions, zoom views
// and zoom spots are in these units.
constexpr double kRoomW = 2560, kRoomH = 1440;
constexpr double kRoomPx = 0.5;  // room and action pictures: pixels per unit
// A view is 2560 / scale units wide, so times 0.4 * scale pixels each close-up comes out 1024 by
// 576 pixels at whatever scale.
constexpr double kZoomPx = 0.4;  // zoom close-ups: times the zoom scale
constexpr double kSlot = 140;    // inventory slot window
constexpr double kView = 600;    // item view window
constexpr double kViewPx = 0.5;
constexpr double kInputW = 1000, kInputH = 680;  // input chip: the panel, and its help line below
// The panel takes the top 600 of the chip's 680 units; the help line is centred in the 80 left
// below, 40 above the chip's lower edge.
constexpr double kInputPanelH = 600;
constexpr double kBlinkSide = 0.2;  // the closed eye's picture, as a part of the bird's size

// Marked noreturn so that a function such as face_kind can end in it without returning a value.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw std::runtime_error(where + ": " + what);
}

// `where` only feeds the message. An entry that is not a number throws from the JSON library
// instead, without that prefix.
Rect rect_of(const json& j, const std::string& where) {
  if (!j.is_array() || j.size() != 4) fail(where, "a rect is [x, y, w, h]");
  return {j[0].get<double>(), j[1].get<double>(), j[2].get<double>(), j[3].get<double>()};
}

// Pads with zeros, so 7 gives "007". Picture files and the scene's references to them both build
// their names with this, so the two must keep the same width.
std::string num3(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%03d", n);
  return b;
}
std::string num2(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

// Strict comparisons: rects that merely touch do not overlap. One ending at x = 100 and another
// starting at 100 pass.
bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
// The small tolerance absorbs rounding, since zoom views come out of divisions and may miss a
// room's edge by a hair.
bool inside(const Rect& in, const Rect& out) {
  return in.x >= out.x - 1e-6 && in.y >= out.y - 1e-6 && in.x + in.w <= out.x + out.w + 1e-6 &&
         in.y + in.h <= out.y + out.h + 1e-6;
}

// Chip grid of a sheet: at most four columns, so sheets stay near square.
int grid_cols(int n) { return n <= 4 ? n : 4; }
// Rounds up: 5 chips give 4 columns and (5 + 3) / 4 = 2 rows. n must not be 0, which would divide
// by zero; load refuses an action without chips.
int grid_rows(int n) { return (n + grid_cols(n) - 1) / grid_cols(n); }

// Face grid: the columns must divide the count exactly, since the game cycles through every chip.
int face_cols(int n) {
  // Takes the largest divisor up to 6: 10 faces give 5 columns and 2 rows, 12 give 6 and 2. A
  // single column is accepted just for a single face.
  for (int c = std::min(n, 6); c >= 1; --c)
    if (n % c == 0 && (c > 1 || n == 1)) return c;
  // Reached by counts such as 7, which have no divisor from 2 to 6: they go in one row.
  return n;
}

int face_count(const json& faces) { return faces.value("count", 10); }

// How a panel is worked, by the kind of its faces; an input's "help" says it otherwise.
std::string default_help(FaceKind kind) {
  // Digits leave the switch and share the return below it, which also serves any value without a
  // case.
  switch (kind) {
    case FaceKind::kSwitch: return "Tap a switch to flip it, then OK";
    case FaceKind::kDice: return "Tap a die to turn it, then OK";
    case FaceKind::kClock: return "Tap a clock to set it, then OK";
    case FaceKind::kDigits: break;
  }
  return "Tap a wheel to turn it, then OK";
}

// The first line of the file at `path` that holds every one of `texts`, for messages about a value
// whose place the parsed description no longer knows; 0 when no line does.
int line_of(const std::string& path, std::initializer_list<std::string> texts) {
  // A file that cannot be opened yields no lines, so the result is 0 and the caller leaves the
  // line number out of its message.
  std::ifstream in(path);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    bool all = true;
    for (const std::string& t : texts) all = all && line.find(t) != std::string::npos;
    if (all) return n;
  }
  return 0;
}

// The kind of an input's faces; one the builder cannot draw is refused where the file names it.
FaceKind face_kind(const json& faces, const std::string& path, int input) {
  static const std::pair<const char*, FaceKind> kKinds[] = {{"digits", FaceKind::kDigits},
                                                            {"dice", FaceKind::kDice},
                                                            {"clock", FaceKind::kClock},
                                                            {"switch", FaceKind::kSwitch}};
  // Fetched as JSON rather than as a string, so a number or null here reaches the message below
  // instead of a type error from the library.
  const json kind = faces.value("kind", json("digits"));
  if (kind.is_string())
    for (const auto& [name, k] : kKinds)
      if (kind.get<std::string>() == name) return k;
  // dump() keeps the quotes, so the search is for the value as the file spells it. If key and
  // value stand on different lines, no line matches and the number is dropped.
  const int line = line_of(path, {"\"kind\"", kind.dump()});
  fail(path + (line > 0 ? ":" + std::to_string(line) : "") + ": input " + std::to_string(input),
       "unknown face kind " + kind.dump() + " (digits, dice, clock or switch)");
}

// Sheet-local position (centre origin, y up) of a point of room r.
double sheet_x(double px) { return px - kRoomW / 2; }
// Rooms are stacked downwards from room 0. With 3 rooms, the middle of room 1 (py = 720) gives
// 2160 - 1440 - 720 = 0, the centre of the sheet.
double sheet_y(const Stage& s, int room, double py) { return s.rooms * kRoomH / 2 - kRoomH * room - py; }

// The pointer leads into the stage's own vector, so it is good only until that vector changes;
// null means no input has the number.
const Input* find_input(const Stage& s, int id) {
  for (auto& i : s.inputs)
    if (i.id == id) return &i;
  return nullptr;
}
const Item* find_item(const Stage& s, int id) {
  for (auto& i : s.items)
    if (i.id == id) return &i;
  return nullptr;
}

// The order matches the index into a room's `arrow` table and the argument of arrow_rect. d must
// be 0 to 3.
const char* arrow_name(int d) {
  static const char* names[4] = {"up", "down", "left", "right"};
  return names[d];
}

// The description against the game's own tables: the zoom views its close-ups are drawn for, the
// answers its faces are checked against, and the arrows, which take every tap in their square, so
// no click area or zoom spot may lie under one that its room shows.
void check_against_game(const Stage& s, const std::string& path) {
  // A stage has to be in the game's tables before its description can load; without them there is
  // nothing to compare with.
  const game::StageTables* known = game::tables_of_stage(s.number);
  if (!known) fail(path, "stage " + std::to_string(s.number) + " is not in the game's stage tables");
  game::pu_EscVars t{};
  game::write_stage_tables(*known, t);
  for (auto& z : s.zooms) {
    std::string where = path + ": zoom " + std::to_string(z.id);
    // The range is tested before the number is used as an index, because operator[] below does not
    // check it.
    if (z.id < 0 || z.id >= static_cast<int>(t.zoom_scale.size())) fail(where, "no such zoom number");
    auto k = static_cast<std::size_t>(z.id);
    // The game holds floats, so equality is approximate: within 0.001 for values up to 1, and
    // within a thousandth of the value above that, such as 1.5 for 1500.
    auto same = [](double a, float b) { return std::fabs(a - b) <= 1e-3 * std::max(1.0, std::fabs(a)); };
    // Written as !(scale > 0) so that a table entry with a zero, negative or NaN scale is refused
    // too.
    if (!(t.zoom_scale[k] > 0) || !same(z.x, t.zoom_x[k]) || !same(z.y, t.zoom_y[k]) || !same(z.scale, t.zoom_scale[k]))
      fail(where, "view differs from the game's zoom table");
  }
  // The answers are compared as whole strings, so the digits of unused buttons count as well.
  for (auto& in : s.inputs)
    if (in.answer != t.inputsvs.at(static_cast<std::size_t>(in.id)).ans)
      fail(path + ": input " + std::to_string(in.id), "answer differs from the game's table");
  // Must come before the loop below, which indexes the room table without a check of its own.
  if (s.rooms > static_cast<int>(t.roomsvs.size())) fail(path, "more rooms than the game has");
  for (int room = 0; room < s.rooms; ++room)
    for (int d = 0; d < 4; ++d) {
      // A negative entry means the room does not show this arrow, so the square is free for clicks
      // and spots.
      if (t.roomsvs[static_cast<std::size_t>(room)].arrow[static_cast<std::size_t>(d)] < 0) continue;
      Rect ar = arrow_rect(d);
      std::string under = " lies under the " + std::string(arrow_name(d)) + " arrow of room " + std::to_string(room);
      for (auto& a : s.actions) {
        if (a.room != room) continue;
        // Click rects are relative to the action's window, so the window's corner is added to get
        // room coordinates. A click counts whichever chip it lies on.
        for (auto& c : a.clicks)
          if (overlaps({a.r.x + c.r.x, a.r.y + c.r.y, c.r.w, c.r.h}, ar))
            fail(path + ": action " + std::to_string(a.id), "click " + std::to_string(c.n) + under);
      }
      // Spots are already in room coordinates and need no shift.
      for (auto& z : s.zooms)
        if (z.room == room && overlaps(z.spot, ar)) fail(path + ": zoom " + std::to_string(z.id), "spot" + under);
    }
}

}  // namespace

// Turns the sheet's offset and scale into the part of the room then visible. With 3 rooms, room 0,
// scale 2, x = 0 and y = -2880, the sheet point in the middle is (0, 1440), which is the centre of
// room 0, and the result is {640, 360, 1280, 720}.
Rect zoom_view(const Zoom& z, int rows) {
  // The offset moves the sheet after scaling, so dividing by the scale and negating gives the
  // sheet point at the window's centre.
  double sx = -z.x / z.scale, sy = -z.y / z.scale;
  // The centre of the zoom's own room on the sheet, y up; `rows` is the number of rooms in the
  // sheet, not of the zoom.
  double room_cy = rows * kRoomH / 2 - kRoomH / 2 - kRoomH * z.room;
  double cx = sx + kRoomW / 2, cy = kRoomH / 2 - (sy - room_cy);
  double w = kRoomW / z.scale, h = kRoomH / z.scale;
  return {cx - w / 2, cy - h / 2, w, h};
}

// Undoes the room window's position and scale, then flips y, to give the arrow's square in room
// units where clicks and spots can be compared with it.
Rect arrow_rect(int d) {
  ui::Point c = ui::arrow_centre(d);
  double side = ui::kArrowSize / ui::kRoomScale;
  double cx = kRoomW / 2 + (c.x - ui::kRoomX) / ui::kRoomScale, cy = kRoomH / 2 - (c.y - ui::kRoomY) / ui::kRoomScale;
  return {cx - side / 2, cy - side / 2, side, side};
}

// A room number outside the table gives false; d is not checked and must be 0 to 3.
bool room_shows_arrow(const Stage& s, int room, int d) {
  game::pu_EscVars t{};
  if (const game::StageTables* known = game::tables_of_stage(s.number)) game::write_stage_tables(*known, t);
  const auto& rooms = t.roomsvs;
  return room >= 0 && room < static_cast<int>(rooms.size()) &&
         rooms[static_cast<std::size_t>(room)].arrow[static_cast<std::size_t>(d)] >= 0;
}

// Fills the whole Stage first and checks afterwards, because the checks look across lists, such as
// a click naming an item. The first failure throws, so a caller never gets a half-checked stage. A
// missing required key throws from the JSON library.
Stage load(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail(path, "cannot open");
  // The last two arguments make a syntax error throw and let the description contain comments.
  json j = json::parse(in, nullptr, true, true);
  Stage s;
  s.number = j.at("stage").get<int>();
  s.scene = j.at("scene").get<std::string>();
  s.folder = j.at("folder").get<std::string>();
  s.title = j.value("title", s.scene);
  s.subtitle = j.value("subtitle", "");
  // Passing the member itself as the fallback keeps the default the struct came with.
  s.bgm = j.value("bgm", s.bgm);
  s.hints = j.value("hints", json::array());
  s.step_hints = hints::load(j, path);
  for (auto& r : j.at("rooms")) s.room_looks.push_back(r);
  // A room's number is its place in the list. This count has to be known before the zooms are
  // read, as zoom_view needs it.
  s.rooms = static_cast<int>(s.room_looks.size());

  for (auto& ij : j.at("items")) {
    Item it;
    it.id = ij.at("id").get<int>();
    it.name = ij.value("name", "");
    for (auto& st : ij.at("states")) it.states.push_back(st);
    it.taps = ij.value("taps", std::vector<int>{});
    s.items.push_back(it);
  }
  for (auto& ij : j.at("inputs")) {
    Input in;
    in.id = ij.at("id").get<int>();
    in.buttons = ij.at("buttons").get<int>();
    // The same defaults as in face_kind and face_count: an input that names no faces gets the ten
    // digits.
    in.faces = ij.value("faces", json{{"kind", "digits"}, {"count", 10}});
    // Has to follow the faces and precede the help text, whose default depends on the kind.
    in.kind = face_kind(in.faces, path, in.id);
    in.title = ij.value("title", "");
    in.color = ij.value("color", in.color);
    in.art = ij.value("art", json::array());
    in.tints = ij.value("tints", std::vector<std::string>{});
    in.icons = ij.value("icons", json::array());
    in.lock = ij.value("lock", json::array());
    in.answer = ij.at("answer").get<std::string>();
    in.help = ij.value("help", default_help(in.kind));
    s.inputs.push_back(in);
  }
  for (auto& aj : j.at("actions")) {
    Action a;
    a.id = aj.at("id").get<int>();
    std::string where = path + ": action " + std::to_string(a.id);
    a.room = aj.at("room").get<int>();
    a.r = rect_of(aj.at("rect"), where);
    a.kind = aj.at("kind").get<std::string>();
    a.look = aj.value("look", json::object());
    for (auto& c : aj.at("chips")) a.chips.push_back(c);
    // A negative value is allowed and keeps the action out of the room and zoom pictures.
    a.sheet_chip = aj.value("sheet_chip", 0);
    for (auto& cj : aj.value("clicks", json::array())) {
      Click c;
      c.n = cj.at("n").get<int>();
      c.chip = cj.value("chip", 0);
      // Without a rect the click covers the whole window, in window coordinates, hence the corner
      // at 0, 0.
      c.r = cj.contains("rect") ? rect_of(cj["rect"], where) : Rect{0, 0, a.r.w, a.r.h};
      // -1 stands for no item, and likewise for no lock; a null overlay means none. A click with
      // none of the three gets no picture.
      c.item = cj.value("item", -1);
      c.lock = cj.value("lock", -1);
      c.overlay = cj.value("overlay", json());
      a.clicks.push_back(c);
    }
    s.actions.push_back(a);
  }
  for (auto& zj : j.at("zooms")) {
    Zoom z;
    z.id = zj.at("id").get<int>();
    z.room = zj.at("room").get<int>();
    auto v = zj.at("view");
    z.x = v[0].get<double>();
    z.y = v[1].get<double>();
    z.scale = v[2].get<double>();
    // Without a spot of its own, the zoom is tapped on exactly the area it enlarges. Room, offset
    // and scale must be set by now.
    z.spot = zj.contains("spot") ? rect_of(zj["spot"], path) : zoom_view(z, s.rooms);
    if (zj.contains("when")) {
      z.when_action = zj["when"].at("action").get<int>();
      z.when_chips = zj["when"].at("chips").get<std::vector<int>>();
    }
    s.zooms.push_back(z);
  }
  for (auto& rj : j.at("releases"))
    s.releases.push_back({rj.at("path").get<std::string>(), rj.value("art", json::array())});

  // ---- checks: what the game's measuring and rules rely on
  std::set<int> ids;
  for (auto& a : s.actions) {
    std::string where = path + ": action " + std::to_string(a.id);
    if (a.id < 0 || a.id > 49) fail(where, "action numbers are 0 to 49");
    // insert reports false for a number already seen; the clicks below use the same test within
    // each action.
    if (!ids.insert(a.id).second) fail(where, "defined twice");
    if (a.room < 0 || a.room >= s.rooms) fail(where, "no such room");
    if (a.chips.empty()) fail(where, "needs at least one chip");
    if (!inside(a.r, {0, 0, kRoomW, kRoomH})) fail(where, "window leaves its room");
    if (a.sheet_chip >= static_cast<int>(a.chips.size())) fail(where, "sheet_chip has no chip");
    std::set<int> clicks;
    for (auto& c : a.clicks) {
      // One digit only, because the scene names the click areas "Click0" followed by the number.
      if (c.n < 0 || c.n > 9) fail(where, "click numbers are 0 to 9");
      if (!clicks.insert(c.n).second) fail(where, "click " + std::to_string(c.n) + " twice");
      if (c.chip < 0 || c.chip >= static_cast<int>(a.chips.size()))
        fail(where, "click " + std::to_string(c.n) + " lies on a chip that does not exist");
      if (!inside(c.r, {0, 0, a.r.w, a.r.h})) fail(where, "click " + std::to_string(c.n) + " leaves the window");
      if (c.item >= 0 && !find_item(s, c.item)) fail(where, "click shows unknown item");
      if (c.lock >= 0 && !find_input(s, c.lock)) fail(where, "click shows unknown input");
    }
  }
  // Numbers are known to be unique here, so a.id < b.id visits each pair once and skips an action
  // against itself.
  for (auto& a : s.actions)
    for (auto& b : s.actions)
      if (a.id < b.id && a.room == b.room && overlaps(a.r, b.r))
        fail(path, "actions " + std::to_string(a.id) + " and " + std::to_string(b.id) + " overlap");
  for (auto& z : s.zooms) {
    std::string where = path + ": zoom " + std::to_string(z.id);
    Rect v = zoom_view(z, s.rooms);
    // With a scale below 1 the view would be larger than the room, so this refuses it too.
    if (!inside(v, {0, 0, kRoomW, kRoomH})) fail(where, "its view leaves room " + std::to_string(z.room));
    if (!inside(z.spot, {0, 0, kRoomW, kRoomH})) fail(where, "spot leaves the room");
  }
  for (auto& in : s.inputs) {
    std::string where = path + ": input " + std::to_string(in.id);
    if (in.id < 0 || in.id > 9) fail(where, "input numbers are 0 to 9");
    if (in.answer.size() != 20) fail(where, "answer must have 20 digits");
    // Up to five buttons are allowed, and up to ten for input 3.
    if (in.buttons < 1 || in.buttons > 10 || (in.buttons > 5 && in.id != 3))
      fail(where, "only input 3 may have more than five buttons");
    int faces = face_count(in.faces);
    for (int b = 0; b < 10; ++b) {
      // Two digits per button: an answer starting "0307" wants face 3 on button 0 and face 7 on
      // button 1. Buttons the input does not have must read 00.
      int v = std::stoi(in.answer.substr(b * 2, 2));
      if (b >= in.buttons && v != 0) fail(where, "the answer needs button " + std::to_string(b));
      // Faces count from 0, so ten faces reach 09 at most.
      if (v >= faces) fail(where, "button " + std::to_string(b) + " needs face " + std::to_string(v));
    }
    // Either no tints, and the buttons share one face picture, or one for each button, which then
    // gets its own.
    if (!in.tints.empty() && static_cast<int>(in.tints.size()) != in.buttons) fail(where, "one tint per button");
  }
  for (auto& it : s.items) {
    if (it.id < 0 || it.id > 19) fail(path, "item numbers are 0 to 19");
    if (it.states.empty()) fail(path, "item " + std::to_string(it.id) + " has no picture");
    for (size_t st = 0; st < it.states.size(); ++st)
      if (!looks::item_inside_frame(it.states[st]))
        fail(path, "item " + std::to_string(it.id) + " state " + std::to_string(st) +
                       " draws outside the round frame of the item view");
    // A tap names the state it works on, and the scene lays a click area over that state's cell,
    // so the state must have a picture.
    for (int t : it.taps)
      if (t < 0 || t >= static_cast<int>(it.states.size())) fail(path, "item tap on a missing state");
  }
  // Kept last: it looks inputs up by number in the game's tables and relies on the ranges checked
  // above.
  check_against_game(s, path);
  return s;
}

// ---------------------------------------------------------------- pictures

namespace {

// Goes by the highest number, not the count, since the number is the column: items 0, 2 and 5 give
// six columns, some empty. Starting from 1 keeps the sheet from having no width when there are no
// items.
int item_columns(const Stage& s) {
  int c = 1;
  for (auto& it : s.items) c = std::max(c, it.id + 1);
  return c;
}
int item_rows(const Stage& s) {
  int r = 1;
  for (auto& it : s.items) r = std::max(r, static_cast<int>(it.states.size()));
  return r;
}
// Five to a row by number: with 6 as the highest, there are 5 columns and (7 + 4) / 5 = 2 rows,
// and input 6 sits in column 1 of row 1.
int input_columns(const Stage& s) {
  int n = 0;
  for (auto& i : s.inputs) n = std::max(n, i.id + 1);
  return std::min(n, 5);
}
int input_rows(const Stage& s) {
  int n = 0;
  for (auto& i : s.inputs) n = std::max(n, i.id + 1);
  return (n + 4) / 5;
}

}  // namespace

// Draws in room coordinates into the painter's current transform, so the room sheet and the
// close-ups share it and show the same chips. `swap` may be null; otherwise it replaces the chip
// of one action.
void draw_room_full(Painter& p, const Stage& s, int room, const ChipOverride* swap) {
  looks::draw_room_static(p, s.room_looks[room]);
  for (auto& a : s.actions) {
    bool swapped = swap && swap->action == a.id;
    int chip = swapped ? swap->chip : a.sheet_chip;
    // Tested after the swap, so an action normally left out by a negative sheet_chip can still be
    // shown through it.
    if (a.room != room || chip < 0) continue;
    p.save_state();
    p.translate(a.r.x, a.r.y);
    looks::draw_action(p, a, chip);
    // An overlay belongs to the chip its click lies on, so it is drawn only while that chip shows.
    // A swap can ask for the bare chip.
    for (auto& c : a.clicks)
      if (c.chip == chip && !(swapped && !swap->overlays)) {
        p.save_state();
        p.translate(c.r.x, c.r.y);
        looks::draw_click_overlay(p, s, c);
        p.restore_state();
      }
    p.restore_state();
  }
}

namespace {

void face_chip(Painter& p, const Input& in, int button, int v, double w, double h) {
  looks::draw_face(p, in, button, v, w, h);
}

}  // namespace

// Serves both the saved picture and the scene's reference to it; the jobs add the output folder
// and ".png" around it.
std::string path_of(const Stage& s, const std::string& name) { return s.folder + "/" + name; }

// The jobs hold pointers to the stage and into its lists, so `s` must stay alive and unchanged
// until they have run. `out` is copied into each.
void add_picture_jobs(const Stage& s, const std::string& out, Jobs& jobs) {
  const Stage* sp = &s;
  // Room sheet: one column, one row per room.
  jobs.add([sp, out] {
    const Stage& s = *sp;
    Painter p(kRoomW, kRoomH * s.rooms, kRoomPx);
    for (int r = 0; r < s.rooms; ++r) {
      p.save_state();
      p.translate(0, kRoomH * r);
      // Keeps a shape that reaches past its room from showing up in the next one on the sheet.
      p.clip_rect(0, 0, kRoomW, kRoomH);
      draw_room_full(p, s, r);
      p.restore_state();
    }
    p.save(out + "/" + path_of(s, "rooms") + ".png");
  });
  // Close-ups, drawn sharper than the room sheet and laid over it.
  for (auto& z : s.zooms) {
    const Zoom* zp = &z;
    jobs.add([sp, zp, out] {
      const Stage& s = *sp;
      Rect v = zoom_view(*zp, s.rooms);
      Painter p(v.w, v.h, kZoomPx * zp->scale);
      // Moves the view's corner to the picture's origin, so the room can be drawn in its usual
      // coordinates.
      p.translate(-v.x, -v.y);
      draw_room_full(p, s, zp->room);
      p.save(out + "/" + path_of(s, "zoom_" + num2(zp->id)) + ".png");
    });
  }
  // Action sheets: every chip shows the room behind the action, so chips are opaque.
  for (auto& a : s.actions) {
    const Action* ap = &a;
    jobs.add([sp, ap, out] {
      const Stage& s = *sp;
      const Action& a = *ap;
      int n = static_cast<int>(a.chips.size()), cols = grid_cols(n), rows = grid_rows(n);
      Painter p(a.r.w * cols, a.r.h * rows, kRoomPx);
      for (int c = 0; c < n; ++c) {
        p.save_state();
        // Chips fill the grid row by row: with 4 columns, chip 4 goes to column 0 of row 1.
        // make_scene places the click areas by the same rule.
        p.translate(a.r.w * (c % cols), a.r.h * (c / cols));
        p.clip_rect(0, 0, a.r.w, a.r.h);
        // The room is drawn shifted so that the part behind the window falls on this chip;
        // restoring puts the origin back at the window's corner for the action itself.
        p.save_state();
        p.translate(-a.r.x, -a.r.y);
        looks::draw_room_static(p, s.room_looks[a.room]);
        p.restore_state();
        looks::draw_action(p, a, c);
        p.restore_state();
      }
      p.save(out + "/" + path_of(s, "act_" + num3(a.id)) + ".png");
      looks::Blink blink;
      // Asks about chip 0, as make_scene does before it refers to this picture.
      if (looks::cage_blink(a, 0, blink)) {
        double side = blink.bird_size * kBlinkSide;
        Painter e(side, side, kRoomPx);
        paint::closed_eye(e, side / 2, side / 2, blink.bird_size, blink.body);
        e.save(out + "/" + path_of(s, "act_" + num3(a.id) + "_blink") + ".png");
      }
      for (auto& c : a.clicks) {
        // The same condition decides in make_scene whether the click gets a "Pic" object, so the
        // two have to change together.
        if (c.item < 0 && c.lock < 0 && c.overlay.is_null()) continue;
        Painter o(c.r.w, c.r.h, kRoomPx);
        looks::draw_click_overlay(o, s, c);
        o.save(out + "/" + path_of(s, "act_" + num3(a.id) + "_c" + std::to_string(c.n)) + ".png");
      }
    });
  }
  // Item sheets: one column per item number, one row per picture state.
  jobs.add([sp, out] {
    const Stage& s = *sp;
    int cols = item_columns(s), rows = item_rows(s);
    Painter slot(kSlot * cols, kSlot * rows, 1.0);
    Painter view(kView * cols, kView * rows, kViewPx);
    for (auto& it : s.items)
      for (size_t st = 0; st < it.states.size(); ++st) {
        // Both sheets have the same layout and differ in cell size; the last argument of draw_item
        // tells it which one is being drawn.
        for (Painter* p : {&slot, &view}) {
          double cw = p == &slot ? kSlot : kView;
          p->save_state();
          p->translate(cw * it.id, cw * st);
          p->clip_rect(0, 0, cw, cw);
          looks::draw_item(*p, it.states[st], cw, p == &view);
          p->restore_state();
        }
      }
    slot.save(out + "/" + path_of(s, "items_slot") + ".png");
    view.save(out + "/" + path_of(s, "items_view") + ".png");
  });
  // Code-input panel sheet and the button faces.
  jobs.add([sp, out] {
    const Stage& s = *sp;
    int cols = input_columns(s), rows = input_rows(s);
    Painter p(kInputW * cols, kInputH * rows, 0.5);
    for (auto& in : s.inputs) {
      p.save_state();
      p.translate(kInputW * (in.id % cols), kInputH * (in.id / cols));
      p.clip_rect(0, 0, kInputW, kInputH);
      // Given the panel's height, not the chip's, so the strip for the help line below stays out
      // of it.
      looks::draw_input_panel(p, in, kInputW, kInputPanelH);
      p.restore_state();
    }
    p.save(out + "/" + path_of(s, "inputs") + ".png");
    for (auto& in : s.inputs) {
      // The division leaves no remainder because face_cols returns a divisor of the count.
      int f = face_count(in.faces), fc = face_cols(f), fr = f / fc;
      auto [bw, bh] = looks::button_size(in);
      // Without tints a single picture, drawn as for button 0, serves all the buttons.
      int pictures = in.tints.empty() ? 1 : in.buttons;
      for (int b = 0; b < pictures; ++b) {
        Painter fp(bw * fc, bh * fr, 1.0);
        for (int v = 0; v < f; ++v) {
          fp.save_state();
          fp.translate(bw * (v % fc), bh * (v / fc));
          fp.clip_rect(0, 0, bw, bh);
          face_chip(fp, in, b, v, bw, bh);
          fp.restore_state();
        }
        // The scene builds the same name, with the button's number added only when there are
        // tints.
        std::string name = "faces_" + num2(in.id) + (in.tints.empty() ? "" : "_" + num2(b));
        fp.save(out + "/" + path_of(s, name) + ".png");
      }
    }
  });
  for (auto& r : s.releases) {
    const Release* rp = &r;
    jobs.add([rp, out] {
      Painter p(1920, 1080, 0.5);
      looks::draw_release(p, rp->art);
      // A release carries its own path, so the stage's folder is not put in front.
      p.save(out + "/" + rp->path + ".png");
    });
  }
}

// ---------------------------------------------------------------- scene

nlohmann::ordered_json make_scene(const Stage& s) {
  using scene::add;
  using scene::component;
  using scene::object;
  ojson roots = ojson::array();
  roots.push_back(ui::common_object());
  {
    ojson music = object("SceneMusic", 10, 10);
    component(music, {{"type", "SceneMusic"}, {"bgm", s.bgm}});
    roots.push_back(music);
  }
  {
    ojson mgr = object("GameMgr", 10, 10);
    component(mgr, scene::behaviour("GameMgr"));
    roots.push_back(mgr);
  }
  ojson canvas = ui::main_canvas();
  // add returns the stored child, so changes through `panel` and `gw` land in the canvas itself.
  // `gw` is last used before `panel` gets its next child, which could move it in memory.
  ojson& panel = add(canvas, ui::my_panel());
  ojson& gw = add(panel, object("My_GameWindowPanel", ui::kPanelW, ui::kPanelH));

  // Game window: frame, room window (scaled) with room sheet, actions and zoom spots.
  ui::game_window_chrome(gw, s.title);
  ojson win = object("My_GWP_RoomWindow", kRoomW, kRoomH, ui::kRoomX, ui::kRoomY);
  // What lies inside the window stays in room units; this scale alone brings it to its size in the
  // panel.
  win["scale"] = {ui::kRoomScale, ui::kRoomScale, 1};
  component(win, {{"type", "Mask"}});
  component(win, scene::color_image(0.1, 0.1, 0.12, 1));
  ojson holder = object("My_GWP_RoomHolder", kRoomW, kRoomH);
  double sheet_h = kRoomH * s.rooms;
  // Lines up the top of the sheet with the top of the window, so room 0 shows first. With 3 rooms:
  // 720 - 2160 = -1440.
  ojson sheet = object("My_GWP_roomObject00", kRoomW, sheet_h, 0, kRoomH * 0.5 - sheet_h * 0.5);
  component(sheet, scene::image(path_of(s, "rooms")));
  for (auto& z : s.zooms) {
    Rect v = zoom_view(z, s.rooms);
    // Objects are placed by their centres, so half the size is added before converting to sheet
    // coordinates.
    ojson zo = object("ZoomView_" + num2(z.id), v.w, v.h, sheet_x(v.x + v.w / 2), sheet_y(s, z.room, v.y + v.h / 2));
    component(zo, scene::image(path_of(s, "zoom_" + num2(z.id))));
    add(sheet, zo);
  }
  ojson layer = object("My_GWP_actObject0", kRoomW, sheet_h);
  // Zoom spots first: action click areas drawn later lie on top and win a shared tap.
  for (auto& z : s.zooms) {
    ojson zs = object("Zoom_Spot_" + num2(z.id), z.spot.w, z.spot.h, sheet_x(z.spot.x + z.spot.w / 2),
                      sheet_y(s, z.room, z.spot.y + z.spot.h / 2));
    for (auto& c : scene::listener("Esc_ZoomClickBaseListener")) component(zs, c);
    add(layer, zs);
  }
  for (auto& a : s.actions) {
    int n = static_cast<int>(a.chips.size()), cols = grid_cols(n), rows = grid_rows(n);
    double W = a.r.w * cols, H = a.r.h * rows;
    ojson mask = object("Act" + num3(a.id) + "_Mask", a.r.w, a.r.h, sheet_x(a.r.x + a.r.w / 2),
                        sheet_y(s, a.room, a.r.y + a.r.h / 2));
    component(mask, {{"type", "Mask"}});
    // Shifts the chip grid so that chip 0 fills the mask. Five chips of 200 by 100 make a grid of
    // 800 by 200, shifted by 400 - 100 = 300 and 50 - 100 = -50.
    double ix = a.r.w * cols * 0.5 - a.r.w * 0.5, iy = a.r.h * 0.5 - a.r.h * rows * 0.5;
    ojson area = object("ActAreaObject", W, H, ix, iy);
    ojson pic = object("Acts_Image", W, H);
    component(pic, scene::image(path_of(s, "act_" + num3(a.id))));
    add(area, pic);
    bool blinking = false;
    for (auto& c : a.clicks) {
      // The centre of the click's chip within the grid, y up. In that grid chip 4 is at x = -400 +
      // 100 = -300 and, one row down, y = 100 - 50 - 100 = -50.
      double ccx = -W / 2 + a.r.w / 2 + a.r.w * (c.chip % cols);
      double ccy = H / 2 - a.r.h / 2 - a.r.h * (c.chip / cols);
      ojson co = object("Click0" + std::to_string(c.n) + "_RI", c.r.w, c.r.h, ccx + c.r.x + c.r.w / 2 - a.r.w / 2,
                        ccy + a.r.h / 2 - (c.r.y + c.r.h / 2));
      for (auto& comp : scene::listener("Esc_ActClickBaseListener")) component(co, comp);
      // A caged bird blinks now and then: a closed eye over its eye, riding on the click area of the
      // shut cage's chip, so it leaves with that chip. Cages blink out of step with each other.
      looks::Blink blink;
      // The eye must lie within the click's rect; should several clicks on chip 0 cover it, the
      // first one takes the blink and the flag stops the rest.
      if (c.chip == 0 && looks::cage_blink(a, 0, blink) && blink.x >= c.r.x && blink.x <= c.r.x + c.r.w &&
          blink.y >= c.r.y && blink.y <= c.r.y + c.r.h && !blinking) {
        blinking = true;
        double side = blink.bird_size * kBlinkSide;
        // The eye's place is in window coordinates with y down; here it becomes an offset from the
        // click's centre with y up.
        ojson book = object("Blink", side, side, blink.x - (c.r.x + c.r.w / 2), (c.r.y + c.r.h / 2) - blink.y);
        // One duration per page, in the order the pages are added below. Action 7 stays open for
        // 2.6 + 0.45 * 2 = 3.5 and shut for 0.14.
        component(book, {{"type", "Flipbook"}, {"durations", {2.6 + 0.45 * (a.id % 5), 0.14}}});
        // Carries no image, so the eye drawn on the chip itself shows through while this page is
        // up.
        add(book, object("Open", side, side));
        ojson shut = object("Shut", side, side);
        component(shut, scene::image(path_of(s, "act_" + num3(a.id) + "_blink")));
        shut["active"] = false;  // the book opens on its first page
        add(book, shut);
        add(co, book);
      }
      if (c.item >= 0 || c.lock >= 0 || !c.overlay.is_null()) {
        ojson o = object("Pic", c.r.w, c.r.h);
        component(o, scene::image(path_of(s, "act_" + num3(a.id) + "_c" + std::to_string(c.n))));
        add(co, o);
      }
      add(area, co);
    }
    add(mask, area);
    add(layer, mask);
  }
  // Added after the close-ups, so the spots and actions lie over them. Each object is complete
  // before it goes into its parent, as later changes to the local one would not reach the tree.
  add(sheet, layer);
  add(holder, sheet);
  add(win, holder);
  add(gw, win);
  ui::arrows(gw);
  ui::inventory_bar(gw, path_of(s, "items_slot"), kSlot * item_columns(s), kSlot * item_rows(s), kSlot);
  ui::stage_menu(gw, s.number);

  // Item view: areas on the chips of the states that react to a tap.
  {
    int cols = item_columns(s), rows = item_rows(s);
    // The same shift as for the action grids: item 0 in state 0 starts in the window.
    ojson sheet_o = object("Item_AreaObject", kView * cols, kView * rows, kView * cols * 0.5 - kView * 0.5,
                           kView * 0.5 - kView * rows * 0.5);
    component(sheet_o, scene::image(path_of(s, "items_view")));
    for (auto& it : s.items)
      for (int st : it.taps) {
        // Finds the cell by item number and state, just as the items_view sheet was drawn, with y
        // turned upwards.
        ojson area = object("Item_Click_" + num2(it.id) + "_" + num2(st), kView, kView,
                            -kView * cols / 2 + kView / 2 + kView * it.id, kView * rows / 2 - kView / 2 - kView * st);
        ojson mid = object("Item_ClickIn", kView, kView);
        ojson btn = object("Item_ClickBtn", kView, kView);
        for (auto& c : scene::listener("Esc_ItemClickBaseListener")) component(btn, c);
        add(mid, btn);
        add(area, mid);
        add(sheet_o, area);
      }
    add(panel, ui::item_panel(sheet_o, kView, kSlot));
  }
  // Code-input panel: one chip per input, its button windows over it.
  {
    int cols = input_columns(s), rows = input_rows(s);
    double W = kInputW * cols, H = kInputH * rows;
    ojson sheet_o = object("Input_AreaObject", W, H, W * 0.5 - kInputW * 0.5, kInputH * 0.5 - H * 0.5);
    component(sheet_o, scene::image(path_of(s, "inputs")));
    for (auto& in : s.inputs) {
      // For input 6 on a sheet of 5 by 2 chips this gives -2500 + 500 + 1000 = -1000, and the line
      // below 680 - 340 - 680 = -340.
      double chip_cx = -W / 2 + kInputW / 2 + kInputW * (in.id % cols);
      double chip_cy = H / 2 - kInputH / 2 - kInputH * (in.id / cols);
      auto [bw, bh] = looks::button_size(in);
      int f = face_count(in.faces), fc = face_cols(f), fr = f / fc;
      for (int b = 0; b < in.buttons; ++b) {
        auto [bx, by] = looks::button_center(in, b, kInputW, kInputPanelH);
        // button_center counts from the chip's top left with y down. The panel sits at the top of
        // the chip, so y is taken from the full chip height.
        ojson bwin = object("Input_Btn_" + num2(in.id) + "_" + num2(b) + "_Mask", bw, bh, chip_cx + bx - kInputW / 2,
                            chip_cy + kInputH / 2 - by);
        component(bwin, {{"type", "Mask"}});
        // Face 0 starts in the button's window, the rest of the grid being hidden by the mask.
        ojson bs = object("Input_BtnAreaObject", bw * fc, bh * fr, bw * fc * 0.5 - bw * 0.5, bh * 0.5 - bh * fr * 0.5);
        std::string faces = "faces_" + num2(in.id) + (in.tints.empty() ? "" : "_" + num2(b));
        component(bs, scene::image(path_of(s, faces)));
        // Covers the whole grid of faces, so a tap lands on it whichever face is in the window.
        ojson click = object("Input_BtnClick", bw * fc, bh * fr);
        for (auto& c : scene::listener("Esc_InputBtnClickBaseListener")) component(click, c);
        add(bs, click);
        add(bwin, bs);
        add(sheet_o, bwin);
      }
      // Unlike button_center this gives a corner and a size, hence the added halves below.
      auto [ox, oy, ow, oh] = looks::ok_rect(in, kInputW, kInputPanelH);
      ojson okw = object("Input_Btn_" + num2(in.id) + "_OK_Mask", ow, oh, chip_cx + ox + ow / 2 - kInputW / 2,
                         chip_cy + kInputH / 2 - (oy + oh / 2));
      component(okw, {{"type", "Mask"}});
      ojson oks = object("Input_BtnOkObject", ow, oh);
      component(oks, scene::image("Sprites/ui/ok"));
      ojson click = object("Input_BtnClick", ow, oh);
      for (auto& c : scene::listener("Esc_InputBtnClickBaseListener")) component(click, c);
      add(oks, click);
      add(okw, oks);
      add(sheet_o, okw);
      // The help line rides on the chip, so each input shows its own.
      add(sheet_o,
          ui::input_help(in.id, in.help, kInputW - 100, chip_cx, chip_cy - kInputH / 2 + (kInputH - kInputPanelH) / 2));
    }
    add(panel, ui::input_panel(sheet_o, kInputW, kInputH));
  }
  ui::stage_panels(panel, s.hints, s.number);
  std::vector<hints::ActionPlace> places;
  for (const Action& a : s.actions) {
    hints::ActionPlace place{a.id, a.room, {}};
    // The hints need each click's number and the chip it lies on, not how it looks.
    for (const Click& c : a.clicks) place.clicks.emplace_back(c.n, c.chip);
    places.push_back(std::move(place));
  }
  hints::add_to_panel(panel, s.step_hints, places);
  // Pushes a copy, so it has to wait until the panel is filled.
  roots.push_back(canvas);
  return ojson{{"objects", roots}};
}

}  // namespace content::stage
