// The stage solver: a shortest-path search over the player's moves in one stage, driving the real
// game in this process. The README's solver section gives the argument for each way the search
// keeps itself small; in short:
//
// - A node is a state at rest: no panel, close-up or message open, nothing selected, the screen
//   still. Every state the player can be in lies a few taps from one of these and back, without a
//   lasting change, so the rest state stands for them.
// - A move is one tap with what it takes to come back to rest: selecting the item the tap wants
//   and taking the selection off again, looking at a close-up and leaving it, the code panel that
//   a tap opens (entered with its answer, or closed: nothing else a panel does lasts), the item
//   view that a taken item opens (closed), the message a full inventory shows (closed). Taps in
//   the item view are moves of their own: select the item, the magnifier, the tap, close.
// - A node is told apart by the escape state (slot order left out: slots are alike), the room,
//   the chips shown, and whatever objects the moves have changed, except those nothing reads
//   while at rest: the contents of closed panels, which every opening draws afresh, the slot bar,
//   drawn from the slots, and the blinking eyes, which keep time and nothing else.
// - Each move costs its taps, and the search takes the cheapest way to every node first.
// - Where the rule tables show a lasting step to commute with every other (a code that can always
//   be entered; an eager step, game/rules/eager_steps.hpp), it is the only lasting step followed
//   from there, and each run checks on its graph what that takes for granted.
#include "app/solver.hpp"

#include "app/hint_check.hpp"
#include "app/replay.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/anim/glide.hpp"
#include "engine/anim/shake.hpp"
#include "engine/core/world.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/input.hpp"
#include "game/core/com_obj.hpp"
#include "game/rules/eager_steps.hpp"
#include "game/rules/rule_table.hpp"
#include "game/rules/stages.hpp"
#include "game/stage/game_mgr.hpp"
#include "game/stage/hint_steps.hpp"
#include "game/stage/step_hints.hpp"

namespace app {
namespace {

using engine::Object;
using engine::World;

constexpr float kFrame = 1.0f / 60.0f;
// A release picture stands 1.6 s; nothing else the game shows takes longer to come to rest.
constexpr int kSettleLimit = 600;

// What a tap target is.
enum class Kind { kClick, kZoom, kArrow, kSlot, kItemView, kCodeButton, kCodeOk, kClose, kMagnifier };

struct Target {
  Object* object = nullptr;
  Kind kind = Kind::kClose;
  std::string path;  // as the replay's tap finds it
  int input = -1;    // code buttons: the input and the button number
  int button = -1;
  int act = -1, click = -1;  // click areas: the action and click numbers
  bool tappable_seen = false;
  bool effect_seen = false;   // some move with this as its main tap changed the state
  int zoom = -1;              // zoom spots: the close-up they open
  Object* handler = nullptr;  // what the tap reaches, and where, in the state last looked at
  engine::Vec2 point;
};

struct ObjectState {
  bool active = true;
  engine::Vec3 position, scale;
  engine::Vec2 size;
  float alpha = 1;
  bool operator==(const ObjectState& o) const {
    auto same3 = [](engine::Vec3 a, engine::Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    return active == o.active && same3(position, o.position) && same3(scale, o.scale) && size.x == o.size.x &&
           size.y == o.size.y && alpha == o.alpha;
  }
};

// An object's state as bits, to be compared at a glance with its state at the start: equal bits
// are an equal state; bits that differ are compared as numbers (0 and -0 are the same place).
struct ObjectBits {
  std::array<std::uint32_t, 9> w{};
  bool active = true;
  bool operator==(const ObjectBits& o) const { return w == o.w && active == o.active; }
};

ObjectBits bits_of(const Object& o) {
  ObjectBits b;
  const float f[9] = {o.local_position.x, o.local_position.y, o.local_position.z, o.local_scale.x, o.local_scale.y,
                      o.local_scale.z,    o.size.x,           o.size.y,           o.group_alpha};
  std::memcpy(b.w.data(), f, sizeof f);
  b.active = o.active_self();
  return b;
}

// The part of the escape state that play changes: the current stage's actions, items and inputs,
// the inventory and the selections (geometry and tables stay as measured at the start).
struct ActionPlay {
  std::int8_t sts, sub_sts, sts_tmp, sub_sts_tmp;
  std::int32_t click_bit_sts;
};
struct Play {
  std::int8_t room = 0;
  std::array<ActionPlay, 50> acts{};
  std::array<game::itemsVars, 20> items{};
  std::array<std::pair<std::int8_t, std::int8_t>, 20> inputs{};
  std::array<std::int8_t, 7> slots{};
  std::array<std::int8_t, 10> faces{};
  std::int8_t item = -1, view_item = -1, input = -1, zoom = -1, last_act = -1, last_click = -1;
};

Play take_play(const game::ComObj& c) {
  Play p;
  const game::pu_EscVars& st = c.pu_escvs.at(static_cast<std::size_t>(c.pu_comvs.actv_gameNo));
  p.room = st.act_roomNo;
  for (std::size_t i = 0; i < 50; ++i) {
    const game::actsVars& a = st.actsvs[i];
    p.acts[i] = {a.sts, a.sub_sts, a.sts_tmp, a.sub_sts_tmp, a.click_bit_sts};
  }
  p.items = st.itemsvs;
  for (std::size_t i = 0; i < 20; ++i) p.inputs[i] = {st.inputsvs[i].sts, st.inputsvs[i].sub_sts};
  for (std::size_t i = 0; i < 7; ++i) p.slots[i] = c.pu_itemtblvs[i].sts;
  const game::pu_commonVars& cv = c.pu_comvs;
  p.faces = cv.inputButton;
  p.item = cv.actv_itemNo;
  p.view_item = cv.actv_zoom_itemNo;
  p.input = cv.actv_inputNo;
  p.zoom = cv.actv_zoomNo;
  p.last_act = cv.last_click_actNo;
  p.last_click = cv.last_click_clickNo;
  return p;
}

void put_play(game::ComObj& c, const Play& p) {
  game::pu_EscVars& st = c.pu_escvs.at(static_cast<std::size_t>(c.pu_comvs.actv_gameNo));
  st.act_roomNo = p.room;
  for (std::size_t i = 0; i < 50; ++i) {
    game::actsVars& a = st.actsvs[i];
    a.sts = p.acts[i].sts;
    a.sub_sts = p.acts[i].sub_sts;
    a.sts_tmp = p.acts[i].sts_tmp;
    a.sub_sts_tmp = p.acts[i].sub_sts_tmp;
    a.click_bit_sts = p.acts[i].click_bit_sts;
  }
  st.itemsvs = p.items;
  for (std::size_t i = 0; i < 20; ++i) {
    st.inputsvs[i].sts = p.inputs[i].first;
    st.inputsvs[i].sub_sts = p.inputs[i].second;
  }
  for (std::size_t i = 0; i < 7; ++i) c.pu_itemtblvs[i].sts = p.slots[i];
  game::pu_commonVars& cv = c.pu_comvs;
  cv.inputButton = p.faces;
  cv.actv_itemNo = p.item;
  cv.actv_zoom_itemNo = p.view_item;
  cv.actv_inputNo = p.input;
  cv.actv_zoomNo = p.zoom;
  cv.last_click_actNo = p.last_act;
  cv.last_click_clickNo = p.last_click;
}

struct Snapshot {
  Play esc;
  float time_scale = 1;
  float before_msg = 1;
  game::PausingPanel pausing;  // which panel holds the time stopped
  std::string msg_text;
  std::vector<std::pair<std::uint16_t, ObjectState>> changed;  // objects that differ from the start
  // Every animator's parameters in its own order, then its motions (progress, settled), one
  // animator after another: two arrays, not two for each animator.
  std::vector<char> params;
  std::vector<std::pair<float, bool>> motions;
};

constexpr int kAsIs = -2;

// One move from a rest state: a tap, with the item held selected for it and, for a tap in the item
// view, the item whose view is opened first. Whatever the tap opens is then dealt with (see finish).
struct Move {
  int target = -1;
  int with_item = kAsIs;  // the item held selected for the tap (-1 none), or kAsIs
  int view_item = -1;     // the item view is opened on this item first
  bool answer = false;    // a code panel that the tap opens gets its answer; else it is closed
  // A tap that only changes what its action shows is made together with a tap on the same
  // action after it (see run): that tap, and the item held selected for it.
  int then_target = -1;
  int then_with = kAsIs;
  // Filled in when carried out:
  std::vector<std::pair<int, int>> taps;  // (target, frames of rest after it)
  int opened_input = -1;                  // the code panel the tap opened
};

struct Edge {
  int to;
  int cost;            // taps
  int step;            // the lasting step it makes (an index into the step names), or -1
  bool eager = false;  // it makes the eager step of the state it leaves
};

struct Node {
  int parent = -1;
  Move via;
  long dist = 0;  // taps from the stage start
  std::vector<Edge> edges;
  std::unique_ptr<Snapshot> snap;  // until expanded
  bool goal = false;
  bool expanded = false;
  std::uint64_t progress = 0;  // the Hints panel's key of the lasting state
  std::int8_t room = 0;
  std::int16_t eager = -1;  // the eager step followed alone from here, or -1
};

std::string object_path(const Object& o) {
  std::string p = o.name();
  for (const Object* q = o.parent(); q; q = q->parent()) p = q->name() + "/" + p;
  return p;
}

bool is_under(const Object* o, const Object* root) {
  for (; o && root; o = o->parent())
    if (o == root) return true;
  return false;
}

class Solver {
 public:
  explicit Solver(const SolveOptions& o) : opt_(o) {}
  int run();

 private:
  void collect_objects();
  void collect_targets();
  std::string short_path(Object& o, const std::map<std::string, int>& name_count) const;

  Snapshot capture() const;
  // The same into `s`, whose buffers are used again: most moves lead to a state already known.
  void capture(Snapshot& s) const;
  void restore(const Snapshot& s);
  // The state's key; with `shown_by` an action, what that action shows until the next room
  // change (its chip and the objects on its sheet) is left out.
  std::string encode(const Snapshot& s, int shown_by = -1) const;
  bool stands_alone(int act) const;
  std::set<std::pair<int, int>> clicks_in_joined_rooms();
  game::rules::SceneClicks scene_clicks();
  int step_of(const game::pu_EscVars& before, const Move& m, int room_after) const;
  bool check_eager(const std::vector<Node>& nodes, std::size_t left) const;
  // The Hints panel at every state looked at (app/hint_check.hpp); false where it names a step
  // that cannot be made next.
  bool check_hints(const std::vector<Node>& nodes, const std::vector<long>& to_clear);
  // Makes restore put back every object the snapshot shows changed.
  void note_dirty(const Snapshot& s) {
    for (auto& [i, o] : s.changed)
      if (!is_dirty_[i]) {
        is_dirty_[i] = true;
        dirty_.push_back(i);
      }
  }
  bool at_rest() const;

  void frames(int n) {
    for (int i = 0; i < n; ++i) World::get().frame(kFrame);
  }
  void tap(const Target& t);
  int settle();
  bool still() const;
  std::vector<Move> moves();
  bool perform(Move& m);
  bool perform_one(Move& m);
  void finish(Move& m);
  bool enter_answer(int input, Move& m);
  std::vector<int> held() const;
  std::vector<int> selections(const Target& t);
  bool reach(Target& t);
  bool reach_control(int target);
  struct ControlCover {
    int target;
    const Object* pausing;
    bool msg, zoomed;
    int room;
    bool active;
    int shown;
    bool operator<(const ControlCover& o) const {
      return std::tie(target, pausing, msg, zoomed, room, active, shown) <
             std::tie(o.target, o.pausing, o.msg, o.zoomed, o.room, o.active, o.shown);
    }
  };
  struct ControlReach {
    bool reached;
    Object* handler;
    engine::Vec2 point;
  };
  std::map<ControlCover, ControlReach> control_reach_;
  std::map<std::pair<int, int>, std::vector<std::size_t>> rows_of_tap_;  // (act, click) -> its rows, in order
  bool tap_now(int target, Move& m, bool checked);
  bool select(int item, Move& m);
  bool panel_open(const Object* panel) const;

  bool cleared() const;
  std::string move_label(const Move& m) const;
  void write_replay(const std::vector<Node>& nodes, const std::vector<int>& way, const std::string& path);
  void check_hint_steps(const std::vector<Node>& nodes, const std::vector<int>& way);
  int step_id(const std::string& name);

  const SolveOptions& opt_;
  Snapshot start_snapshot_;
  bool hints_missing_ = false;
  std::unique_ptr<HintCheck> hint_check_;  // where the stage lists step hints
  std::vector<Object*> objects_;
  std::vector<ObjectState> start_;
  std::vector<ObjectBits> start_bits_;
  std::vector<engine::Animator*> animators_;
  std::vector<engine::Shake*> shakes_;  // a wrong code shakes the panel for a moment
  std::vector<Target> targets_;
  std::map<int, int> slot_targets_;                  // inventory slot -> its target
  std::map<std::pair<int, int>, int> view_areas_;    // (item, picture state) -> its item-view area
  std::map<std::pair<int, int>, int> code_buttons_;  // (input, button) -> target
  std::map<int, int> code_ok_;                       // input -> its OK
  int magnifier_ = -1, close_item_ = -1, close_input_ = -1, close_msg_ = -1;
  std::set<int> zooms_seen_;
  std::vector<std::size_t> dirty_;  // objects that some state has changed
  std::vector<bool> is_dirty_;
  // Objects left out of a node's encoding: always (decorations, the slot bar, the face sheets),
  // or while the panel they sit on is closed.
  std::vector<bool> never_key_;
  std::vector<const Object*> key_unless_closed_;
  std::vector<bool> position_unread_;
  std::map<int, const Object*> windows_;  // action -> the window its sheet is clipped to
  std::vector<int> window_of_;            // object -> the action whose window holds it, or -1
  game::ComObj* com_ = nullptr;
  game::GameMgr* mgr_ = nullptr;
  int stage_ = 0;
  bool real_time_ = false;    // panels move at their own pace and taps take frames, as in a replay
  bool listed_here_ = false;  // the move's first tap was found reachable when the moves were listed
  std::vector<float> durations_;
  mutable std::uint64_t counted_version_ = ~0ull;
  mutable std::size_t counted_ = 0;
  std::vector<std::string> step_names_;
  std::map<std::string, int> step_ids_;
  // The codes entered before any other lasting step (see codes_entered_first), and the rooms
  // that the arrows join both ways to the room the stage starts in.
  std::vector<bool> code_first_;
  std::set<int> joined_rooms_;
  std::set<int> code_rooms_;  // rooms of the states expanded while a code waited to be entered
  // The steps made before any other where the tables show them eager (see eager_steps.hpp), and
  // the chips on which each click area lies, checked at every tap the search finds.
  std::unique_ptr<game::rules::EagerSteps> eager_;
  std::map<std::pair<int, int>, std::vector<int>> chips_;
  bool chips_wrong_ = false;
  Play start_play_;  // the record at the stage start, against which keys are written
  mutable std::vector<char> key_buf_;
};

// Writes a key into a buffer long enough for it.
class KeyWriter {
 public:
  explicit KeyWriter(char* out) : start_(out), at_(out) {}
  void put(char c) { *at_++ = c; }
  void append(const void* p, std::size_t n) {
    std::memcpy(at_, p, n);
    at_ += n;
  }
  std::size_t length() const { return static_cast<std::size_t>(at_ - start_); }

 private:
  char* start_;
  char* at_;
};

// Whether two records of a stage agree on what lasts: the actions' states and used-up clicks,
// the items' pictures (negative while not held) and the solved codes.
bool same_lasting(const game::pu_EscVars& a, const game::pu_EscVars& b) {
  for (std::size_t i = 0; i < a.actsvs.size(); ++i)
    if (a.actsvs[i].sts != b.actsvs[i].sts || a.actsvs[i].click_bit_sts != b.actsvs[i].click_bit_sts) return false;
  for (std::size_t i = 0; i < a.itemsvs.size(); ++i)
    if (a.itemsvs[i].sts != b.itemsvs[i].sts) return false;
  for (std::size_t i = 0; i < a.inputsvs.size(); ++i)
    if ((a.inputsvs[i].sts < 0) != (b.inputsvs[i].sts < 0)) return false;
  return true;
}

ObjectState state_of(const Object& o) {
  return {o.active_self(), o.local_position, o.local_scale, o.size, o.group_alpha};
}

void Solver::collect_objects() {
  World::get().visit([&](Object& o) {
    objects_.push_back(&o);
    start_.push_back(state_of(o));
    start_bits_.push_back(bits_of(o));
    if (auto* a = o.get<engine::Animator>()) animators_.push_back(a);
    if (auto* sh = o.get<engine::Shake>()) shakes_.push_back(sh);
    return true;
  });
  is_dirty_.assign(objects_.size(), false);
}

std::string Solver::short_path(Object& o, const std::map<std::string, int>& name_count) const {
  // The shortest tail of the object's path that starts at a name found once in the scene.
  std::string rest;
  for (Object* a = &o; a; a = a->parent()) {
    rest = rest.empty() ? a->name() : a->name() + "/" + rest;
    auto it = name_count.find(a->name());
    if (it != name_count.end() && it->second == 1) return rest;
  }
  return object_path(o);
}

void Solver::collect_targets() {
  std::map<std::string, int> name_count;
  for (Object* o : objects_) ++name_count[o->name()];
  auto number = [](const std::string& s, std::size_t at, std::size_t n) {
    if (s.size() < at + n) return -1;
    try {
      std::size_t used = 0;
      int v = std::stoi(s.substr(at, n), &used);
      return used == n ? v : -1;
    } catch (...) {
      return -1;
    }
  };
  for (Object* o : objects_) {
    Target t;
    t.object = o;
    bool take = false;
    const Object* window = o->parent() ? o->parent()->parent() : nullptr;
    const std::string wname = window ? window->name() : "";
    for (auto& c : o->components()) {
      const std::string& type = c->type_name();
      if (type == "Esc_ActClickBaseListener") {
        t.kind = Kind::kClick;
        take = true;
        t.act = number(wname, 3, 3);
        t.click = number(o->name(), 5, 2);
      } else if (type == "Esc_ZoomClickBaseListener") {
        t.kind = Kind::kZoom, take = true;
        t.zoom = number(o->name(), 10, 2);  // Zoom_Spot_zz
      } else if (type == "Esc_ItemTblClickBaseListener") {
        t.kind = Kind::kSlot, take = true;
      } else if (type == "Esc_ItemClickBaseListener") {
        // The window two levels up is named Item_Click_ii_ss: item ii in picture state ss.
        t.kind = Kind::kItemView, take = true;
        const int item = number(wname, 11, 2), state = number(wname, 14, 2);
        if (item >= 0 && state >= 0) view_areas_[{item, state}] = static_cast<int>(targets_.size());
      } else if (type == "Esc_InputBtnClickBaseListener") {
        // The window two levels up is named Input_Btn_ii_bb_Mask or Input_Btn_ii_OK_Mask.
        t.input = number(wname, 10, 2);
        if (t.input < 0 || wname.size() < 15) continue;
        take = true;
        if (wname.substr(13, 2) == "OK") {
          t.kind = Kind::kCodeOk;
          code_ok_[t.input] = static_cast<int>(targets_.size());
        } else {
          t.kind = Kind::kCodeButton;
          t.button = number(wname, 13, 2);
          if (t.button >= 0) code_buttons_[{t.input, t.button}] = static_cast<int>(targets_.size());
        }
      }
    }
    if (auto* b = o->get<engine::Button>())
      for (auto& call : b->on_click) {
        int* slot = call.method == "Button_AboutItem"   ? &magnifier_
                    : call.method == "Button_ItemExit"  ? &close_item_
                    : call.method == "Button_InputExit" ? &close_input_
                    : call.method == "Button_MsgExit"   ? &close_msg_
                                                        : nullptr;
        if (call.method == "pu_Esc_ArrowCtrl") {
          t.kind = Kind::kArrow, take = true;
        } else if (slot) {
          t.kind = slot == &magnifier_ ? Kind::kMagnifier : Kind::kClose;
          take = true;
          *slot = static_cast<int>(targets_.size());
        }
      }
    if (!take) continue;
    t.path = short_path(*o, name_count);
    if (t.kind == Kind::kSlot) {
      const int slot = number(wname, 7, 2);
      if (slot >= 0) slot_targets_[slot] = static_cast<int>(targets_.size());
    }
    targets_.push_back(std::move(t));
  }

  for (const Target& t : targets_)
    if (t.kind == Kind::kClick && t.act >= 0 && t.object->parent() && t.object->parent()->parent())
      windows_[t.act] = t.object->parent()->parent();
  window_of_.assign(objects_.size(), -1);
  for (std::size_t i = 0; i < objects_.size(); ++i)
    for (auto& [act, w] : windows_)
      if (is_under(objects_[i], w)) window_of_[i] = act;

  never_key_.assign(objects_.size(), false);
  key_unless_closed_.assign(objects_.size(), nullptr);
  const Object* bar = mgr_->pu_ItemTbl_Select_trns ? mgr_->pu_ItemTbl_Select_trns->parent() : nullptr;
  const Object* panels[] = {mgr_->pu_ItemPanel, mgr_->pu_InputPanel, mgr_->pu_MsgPanel};
  std::vector<const Object*> books;
  for (Object* o : objects_)
    if (o->get<engine::Flipbook>()) books.push_back(o);
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    const Object* o = objects_[i];
    // The slots are drawn from the inventory and the item states, which the encoding has.
    if (is_under(o, bar)) never_key_[i] = true;
    // A flipbook turns its pages by the clock and nothing reads them.
    for (const Object* b : books)
      if (is_under(o, b)) never_key_[i] = true;
    for (const Object* p : panels)
      if (p && is_under(o, p)) key_unless_closed_[i] = p;
  }
  // An action's sheet shows a picture; where it stands matters to a tap only through the click
  // areas on it. A sheet without any (a counter drawn in the room) may show a chip drawn before
  // its last change: that is for the eye only. Whether it is switched on stays in.
  position_unread_.assign(objects_.size(), false);
  for (Object* sheet : mgr_->pu_My_ActAreaObject_trns) {
    if (!sheet) continue;
    bool clicks = false;
    for (const Target& t : targets_)
      if (t.kind == Kind::kClick && is_under(t.object, sheet)) clicks = true;
    if (clicks) continue;
    for (std::size_t i = 0; i < objects_.size(); ++i)
      if (is_under(objects_[i], sheet)) position_unread_[i] = true;
  }
  // The code faces are in the escape state; their sheets follow them.
  for (std::size_t i = 0; i < objects_.size(); ++i)
    for (Object* sheet : mgr_->pu_Input_BtnAreaObject_trns)
      if (sheet && objects_[i] == sheet) never_key_[i] = true;
}

Snapshot Solver::capture() const {
  Snapshot s;
  capture(s);
  return s;
}

void Solver::capture(Snapshot& s) const {
  s.esc = take_play(*com_);
  s.time_scale = engine::time::scale();
  s.before_msg = mgr_->pu_timeScale_beforeMsg;
  s.pausing = mgr_->lo_pausing;
  s.msg_text.clear();
  if (mgr_->pu_Msg_Text) s.msg_text = mgr_->pu_Msg_Text->text;
  s.changed.clear();
  s.params.clear();
  s.motions.clear();
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    if (bits_of(*objects_[i]) == start_bits_[i]) continue;
    ObjectState now = state_of(*objects_[i]);
    if (!(now == start_[i])) s.changed.emplace_back(static_cast<std::uint16_t>(i), now);
  }
  for (auto* a : animators_) {
    for (auto& [name, v] : a->parameters()) s.params.push_back(v ? 1 : 0);
    for (auto& m : a->motions) s.motions.emplace_back(m.progress, m.settled);
  }
}

void Solver::restore(const Snapshot& s) {
  put_play(*com_, s.esc);
  engine::time::set_scale(s.time_scale);
  mgr_->pu_timeScale_beforeMsg = s.before_msg;
  mgr_->lo_pausing = s.pausing;
  if (mgr_->pu_Msg_Text) mgr_->pu_Msg_Text->text = s.msg_text;
  std::vector<const ObjectState*> want(objects_.size(), nullptr);
  for (auto& [i, st] : s.changed) want[i] = &st;
  auto put = [&](std::size_t i, const ObjectState& st) {
    Object& o = *objects_[i];
    o.local_position = st.position;
    o.local_scale = st.scale;
    o.size = st.size;
    o.group_alpha = st.alpha;
    if (o.active_self() != st.active) o.set_active(st.active);
  };
  for (std::size_t i : dirty_) put(i, want[i] ? *want[i] : start_[i]);
  std::size_t k = 0, n = 0;
  for (auto* a : animators_) {
    for (auto& [name, v] : a->parameters()) {
      const bool want_on = s.params[k++] != 0;
      if (v != want_on) a->set_bool(name, want_on);
    }
    for (auto& m : a->motions) {
      m.progress = s.motions[n].first;
      m.settled = s.motions[n++].second;
    }
  }
}

bool Solver::panel_open(const Object* panel) const {
  const auto* a = panel ? panel->get<engine::Animator>() : nullptr;
  return a && a->get_bool("isShow");
}

bool Solver::at_rest() const {
  const game::pu_commonVars& cv = com_->pu_comvs;
  return !mgr_->lo_pausing.current() && !panel_open(mgr_->pu_MsgPanel) && cv.actv_itemNo < 0 && cv.actv_zoomNo < 0 &&
         cv.actv_inputNo < 0 && cv.actv_zoom_itemNo < 0;
}

std::string Solver::encode(const Snapshot& s, int shown_by) const {
  // Most actions and items stay as they start: the record is written as the entries that differ
  // from the start, each with its number, which tells as much at a fraction of the length.
  const std::size_t longest =
      1024 + s.params.size() + s.msg_text.size() + s.changed.size() * (sizeof(std::uint16_t) + 1 + sizeof(ObjectState));
  if (key_buf_.size() < longest) key_buf_.resize(longest);
  KeyWriter k(key_buf_.data());
  auto put = [&](std::int8_t v) { k.put(static_cast<char>(v)); };
  const Play& st = s.esc;
  const Play& base = start_play_;
  put(st.room);
  for (std::size_t i = 0; i < st.acts.size(); ++i) {
    const ActionPlay& a = st.acts[i];
    const ActionPlay& b = base.acts[i];
    const std::int8_t tmp = static_cast<int>(i) == shown_by ? 0 : a.sts_tmp;
    if (a.sts == b.sts && tmp == b.sts_tmp && a.sub_sts == b.sub_sts && a.click_bit_sts == b.click_bit_sts) continue;
    put(static_cast<std::int8_t>(i));
    put(a.sts);
    put(tmp);
    put(a.sub_sts);
    k.append(&a.click_bit_sts, sizeof a.click_bit_sts);
  }
  put(-1);
  // Which slot holds which item is left out: the slots are alike (all in sight, each selects
  // its own item, a new item takes the lowest free one), so two states that differ only in the
  // order of the slots behave alike, slot for slot. The set of items in the slots stays in.
  for (std::size_t i = 0; i < st.items.size(); ++i) {
    const game::itemsVars& it = st.items[i];
    const game::itemsVars& b = base.items[i];
    if (it.sts == b.sts && it.sub_sts == b.sub_sts && (it.itemtbl_no >= 0) == (b.itemtbl_no >= 0)) continue;
    put(static_cast<std::int8_t>(i));
    put(it.sts);
    put(it.sub_sts);
    put(it.itemtbl_no >= 0 ? 1 : 0);
  }
  put(-1);
  std::array<std::int8_t, 7> slots = st.slots;
  std::sort(slots.begin(), slots.end());
  for (std::int8_t v : slots) put(v);
  for (std::size_t i = 0; i < st.inputs.size(); ++i) {
    if (st.inputs[i] == base.inputs[i]) continue;
    put(static_cast<std::int8_t>(i));
    put(st.inputs[i].first);
    put(st.inputs[i].second);
  }
  put(-1);
  put(st.item);
  put(st.view_item);
  put(st.input);
  put(st.zoom);
  if (st.input >= 0) {
    // Only an open panel's OK reads the faces and the tap that opened it.
    for (std::int8_t f : st.faces) put(f);
    put(st.last_act);
    put(st.last_click);
  }
  k.put(s.time_scale == 0 ? 0 : 1);
  k.put(s.before_msg == 0 ? 0 : 1);
  const Object* open = s.pausing.current();
  k.append(&open, sizeof open);
  k.append(s.params.data(), s.params.size());
  auto is_closed = [&](const Object* panel) {
    std::size_t n = 0;
    for (auto* a : animators_)
      for (auto& [name, v] : a->parameters()) {
        if (&a->object() == panel && name == "isShow") return s.params[n] == 0;
        ++n;
      }
    return false;
  };
  const bool msg_closed = is_closed(mgr_->pu_MsgPanel);
  if (!msg_closed) {
    const std::size_t length = s.msg_text.size();
    k.append(&length, sizeof length);
    k.append(s.msg_text.data(), length);
  }
  // The panels asked about, and whether each is closed (three panels hold such objects).
  std::array<std::pair<const Object*, bool>, 4> closed_panels{};
  std::size_t panels_known = 0;
  // Which objects are switched on, and where the ones that move stand.
  for (auto& [i, o] : s.changed) {
    if (never_key_[i]) continue;
    if (shown_by >= 0 && window_of_[i] == shown_by) continue;
    if (const Object* p = key_unless_closed_[i]) {
      std::size_t n = 0;
      while (n < panels_known && closed_panels[n].first != p) ++n;
      const bool closed = n < panels_known ? closed_panels[n].second : is_closed(p);
      if (n == panels_known && n < closed_panels.size()) closed_panels[panels_known++] = {p, closed};
      if (closed) continue;
    }
    k.append(&i, sizeof i);
    k.put(o.active ? 1 : 0);
    if (position_unread_[i]) continue;
    k.append(&o.position, sizeof o.position);
    k.append(&o.scale, sizeof o.scale);
    k.append(&o.size, sizeof o.size);
    k.append(&o.alpha, sizeof o.alpha);
  }
  return std::string(key_buf_.data(), k.length());
}

void Solver::tap(const Target& t) {
  if (real_time_) {
    engine::Vec2 p = t.point;
    // As the replay runner taps: a frame after the finger goes down and one after it lifts.
    World::get().queue_pointer({engine::PointerEvent::Kind::kDown, p, 0});
    frames(1);
    World::get().queue_pointer({engine::PointerEvent::Kind::kUp, p, 0});
    frames(1);
    return;
  }
  // While searching, the tap goes straight to what the hit test found it reaches: the same
  // handlers a finger would run, without the two frames.
  Object* h = t.handler;
  if (!h) return;
  engine::PointerEvent e{engine::PointerEvent::Kind::kDown, t.point, 0};
  if (auto* b = h->get<engine::Button>()) {
    b->click();
    return;
  }
  for (auto* s : h->get_all<engine::Selectable>()) s->pointer_down(e);
  for (auto* trig : h->get_all<engine::EventTrigger>()) trig->pointer_down(e);
}

bool Solver::still() const {
  for (auto* sh : shakes_)
    if (sh->playing()) return false;
  for (auto* a : animators_)
    for (auto& m : a->motions)
      if (!m.settled) return false;
  // A release picture is an object of its own until it has gone.
  World& w = World::get();
  if (w.tree_version() != counted_version_) {
    counted_ = 0;
    w.visit([&](Object&) {
      ++counted_;
      return true;
    });
    counted_version_ = w.tree_version();
  }
  return counted_ == objects_.size();
}

int Solver::settle() {
  int k = 0;
  if (real_time_) {
    while (k < kSettleLimit && !still()) {
      frames(1);
      ++k;
    }
    return k;
  }
  // While searching, panels move at once; a release picture is waited out in quarter seconds.
  if (still()) return 0;
  engine::advance_animators();
  while (k < 40 && !still()) {
    World::get().frame(0.25f);
    ++k;
  }
  return k;
}

std::vector<int> Solver::held() const {
  std::vector<int> out;
  for (auto& [slot, target] : slot_targets_) {
    const int item = com_->pu_itemtblvs.at(static_cast<std::size_t>(slot)).sts;
    if (item >= 0) out.push_back(item);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<Move> Solver::moves() {
  std::vector<Move> out;
  // A target can be tapped when a tap at the centre of its visible part reaches it.
  std::vector<std::size_t> near;
  std::vector<engine::Vec2> points;
  const engine::Vec2 screen = World::get().screen_size();
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    const Object& o = *targets_[i].object;
    if (!engine::ui::hittable(o)) continue;
    engine::WorldRect r = engine::ui::visible_rect(o).intersect({0, 0, screen.x, screen.y});
    if (r.empty()) continue;
    near.push_back(i);
    points.push_back(r.center());
  }
  const bool rest = at_rest();
  bool magnifier_seen = false;
  std::vector<engine::Graphic*> hits = engine::ui::hit_test_all(points);
  for (std::size_t n = 0; n < near.size(); ++n) {
    const std::size_t i = near[n];
    Target& t = targets_[i];
    bool inside = false;
    for (const Object* q = hits[n] ? &hits[n]->object() : nullptr; q && !inside; q = q->parent())
      inside = q == t.object;
    if (!inside) continue;
    t.tappable_seen = true;
    if (eager_ && t.kind == Kind::kClick) {
      const int chip = com_->current_stage().actsvs.at(static_cast<std::size_t>(t.act)).sts_tmp;
      auto c = chips_.find({t.act, t.click});
      if (c == chips_.end() || std::find(c->second.begin(), c->second.end(), chip) == c->second.end()) {
        if (!chips_wrong_)
          std::printf("click area %s shows on chip %d, not as measured: no eager steps can be trusted\n",
                      t.path.c_str(), chip);
        chips_wrong_ = true;
      }
    }
    t.handler = engine::ui::pointer_handler(&hits[n]->object());
    t.point = points[n];
    Move m;
    m.target = static_cast<int>(i);
    switch (t.kind) {
      case Kind::kClick:
      case Kind::kItemView:
        for (int with : selections(t)) {
          m.with_item = with;
          out.push_back(m);
        }
        break;
      case Kind::kZoom:
        // A close-up changes nothing (see perform): once it has been shown, its spot is not
        // tried again (a spot may open its close-up only in some states).
        if (!zooms_seen_.count(t.zoom)) out.push_back(m);
        break;
      case Kind::kArrow: out.push_back(m); break;
      case Kind::kClose:
        if (!rest) out.push_back(m);
        break;
      case Kind::kMagnifier: magnifier_seen = true; break;
      default:  // slots, code buttons: part of the moves that use them
        break;
    }
  }
  // The item view's taps, from rest: the view opened on each held item in turn.
  if (rest && magnifier_seen) {
    const std::vector<int> items = held();
    for (int v : items) {
      auto area = view_areas_.find({v, com_->current_stage().itemsvs.at(static_cast<std::size_t>(v)).sts});
      if (area == view_areas_.end()) continue;
      Move m;
      m.target = area->second;
      m.view_item = v;
      m.with_item = -1;
      out.push_back(m);
      for (int with : items) {
        m.with_item = with;
        out.push_back(m);
      }
    }
  }
  return out;
}

// The selections worth trying for a tap on a target. For a click area, the stage's rule table
// tells: an item held selected matters only where it makes another row of that click the first
// whose condition holds than with nothing selected. In the item view every held item is tried.
std::vector<int> Solver::selections(const Target& t) {
  std::vector<int> items = held();
  if (t.kind == Kind::kItemView) {
    items.insert(items.begin(), -1);
    return items;
  }
  std::vector<int> out{-1};
  const game::rules::Rules* rules = game::rules::rules_of_stage(static_cast<std::int8_t>(stage_));
  if (!rules || items.empty() || t.act < 0) return out;
  game::pu_EscVars& st = com_->current_stage();
  game::rules::Tap tap{*com_, *mgr_, st, static_cast<std::int8_t>(t.act), static_cast<std::int8_t>(t.click)};
  const std::int8_t was = com_->pu_comvs.actv_itemNo;
  if (rows_of_tap_.empty())
    for (std::size_t r = 0; r < rules->size(); ++r) rows_of_tap_[{(*rules)[r].act, (*rules)[r].click}].push_back(r);
  auto rows = rows_of_tap_.find({tap.act, tap.click});
  if (rows == rows_of_tap_.end()) return out;
  auto first_row = [&](int with) {
    com_->pu_comvs.actv_itemNo = static_cast<std::int8_t>(with);
    for (std::size_t r : rows->second)
      if ((*rules)[r].when(tap)) return static_cast<int>(r);
    return -1;
  };
  const int plain = first_row(-1);
  for (int item : items)
    if (first_row(item) != plain) out.push_back(item);
  com_->pu_comvs.actv_itemNo = was;
  return out;
}

// Whether a tap on the target reaches it now; if so, where it lands and what takes it.
bool Solver::reach(Target& t) {
  const Object& o = *t.object;
  if (!engine::ui::hittable(o)) return false;
  const engine::Vec2 screen = World::get().screen_size();
  engine::WorldRect r = engine::ui::visible_rect(o).intersect({0, 0, screen.x, screen.y});
  if (r.empty()) return false;
  engine::Graphic* hit = engine::ui::hit_test(r.center());
  bool inside = false;
  for (const Object* q = hit ? &hit->object() : nullptr; q && !inside; q = q->parent()) inside = q == &o;
  if (!inside) return false;
  t.handler = engine::ui::pointer_handler(&hit->object());
  t.point = r.center();
  return true;
}

// The controls around the room (slots, arrows, the magnifier, close buttons) and on the panels
// (code buttons, the item view's areas) stand where they stand; what can cover them is a panel or
// a close-up, and a panel's controls show with the input or item it shows. So where a tap on one
// lands is looked up once for each such cover and kept.
bool Solver::reach_control(int target) {
  Target& t = targets_[static_cast<std::size_t>(target)];
  const game::pu_commonVars& cv = com_->pu_comvs;
  // In a panel, what shows there: the code panel's input, the item view's item and picture.
  int shown = cv.actv_inputNo;
  if (cv.actv_zoom_itemNo >= 0)
    shown = 100 + cv.actv_zoom_itemNo * 100 +
            com_->current_stage().itemsvs.at(static_cast<std::size_t>(cv.actv_zoom_itemNo)).sts;
  ControlCover cover{target,
                     mgr_->lo_pausing.current(),
                     panel_open(mgr_->pu_MsgPanel),
                     cv.actv_zoomNo >= 0,
                     com_->current_stage().act_roomNo,
                     t.object->active_in_hierarchy(),
                     shown};
  auto it = control_reach_.find(cover);
  if (it == control_reach_.end()) {
    const bool ok = reach(t);
    it = control_reach_.emplace(cover, ControlReach{ok, t.handler, t.point}).first;
  }
  t.handler = it->second.handler;
  t.point = it->second.point;
  return it->second.reached;
}

bool Solver::tap_now(int target, Move& m, bool checked) {
  if (target < 0) return false;
  Target& t = targets_[static_cast<std::size_t>(target)];
  const bool control = t.kind != Kind::kClick && t.kind != Kind::kZoom;
  if (!checked && !(control && !real_time_ ? reach_control(target) : reach(t))) return false;
  tap(t);
  m.taps.emplace_back(target, settle());
  return true;
}

// Selects an item (or, with -1, takes the selection off) by tapping its slot; false when the
// selection is not as asked for afterwards.
bool Solver::select(int item, Move& m) {
  const int now = com_->pu_comvs.actv_itemNo;
  if (item == now) return true;
  // A slot tap selects its item, or takes the selection off the item already selected.
  const int holder = item >= 0 ? item : now;
  const int slot = com_->current_stage().itemsvs.at(static_cast<std::size_t>(holder)).itemtbl_no;
  auto it = slot_targets_.find(slot);
  if (it != slot_targets_.end()) tap_now(it->second, m, false);
  return com_->pu_comvs.actv_itemNo == item;
}

// Sets the answer of the open code panel on its buttons and presses OK; false when the answer
// cannot be set (a face that no reachable button shows).
bool Solver::enter_answer(int input, Move& m) {
  const game::inputsVars& in = com_->current_stage().inputsvs.at(static_cast<std::size_t>(input));
  const int faces = in.button_max > 0 ? in.button_max : 1;
  if (in.ans.size() != 20) return false;
  auto ok = code_ok_.find(input);
  if (ok == code_ok_.end()) return false;
  for (int b = 0; b < 10; ++b) {
    const int face = std::stoi(in.ans.substr(static_cast<std::size_t>(2 * b), 2));
    const int now = com_->pu_comvs.inputButton.at(static_cast<std::size_t>(b));
    if (face == now) continue;
    auto button = code_buttons_.find({input, b});
    if (button == code_buttons_.end() || face >= faces) return false;
    const int presses = ((face - now) % faces + faces) % faces;
    for (int p = 0; p < presses; ++p)
      if (!tap_now(button->second, m, false)) return false;
    if (com_->pu_comvs.inputButton.at(static_cast<std::size_t>(b)) != face) return false;
  }
  return tap_now(ok->second, m, false) && in.sts < 0;
}

// Brings the screen back to rest after a move's tap: the message closed, a code panel entered or
// closed, the item view closed, the selection taken off.
void Solver::finish(Move& m) {
  for (int guard = 0; guard < 8; ++guard) {
    const game::pu_commonVars& cv = com_->pu_comvs;
    if (panel_open(mgr_->pu_MsgPanel)) {
      if (!tap_now(close_msg_, m, false)) return;
    } else if (cv.actv_inputNo >= 0 && mgr_->lo_pausing.current() == mgr_->pu_InputPanel) {
      m.opened_input = cv.actv_inputNo;
      if (!(m.answer && enter_answer(cv.actv_inputNo, m)) && !tap_now(close_input_, m, false)) return;
    } else if (cv.actv_zoom_itemNo >= 0 && mgr_->lo_pausing.current() == mgr_->pu_ItemPanel) {
      if (!tap_now(close_item_, m, false)) return;
    } else if (cv.actv_itemNo >= 0) {
      if (!select(-1, m)) return;
    } else {
      return;
    }
  }
}

// Carries out a move from the current state, noting every tap it takes; false when the move
// cannot be made here (a tap it needs cannot be reached, an answer cannot be set).
bool Solver::perform(Move& m) {
  if (!perform_one(m)) return false;
  if (m.then_target < 0) return true;
  Move then;
  then.target = m.then_target;
  then.with_item = m.then_with;
  const bool listed = listed_here_;
  listed_here_ = false;
  const bool made = perform_one(then);
  listed_here_ = listed;
  m.taps.insert(m.taps.end(), then.taps.begin(), then.taps.end());
  return made;
}

bool Solver::perform_one(Move& m) {
  m.taps.clear();
  m.opened_input = -1;
  const Target& t = targets_[static_cast<std::size_t>(m.target)];
  if (m.view_item >= 0) {
    if (!select(m.view_item, m) || !tap_now(magnifier_, m, false)) return false;
    if (com_->pu_comvs.actv_zoom_itemNo != m.view_item) return false;
  }
  if (m.with_item != kAsIs && !select(m.with_item, m)) return false;
  // The move's tap was found reachable when the moves were listed; a slot tap before it changes
  // only the selection frame in the bar.
  bool checked = listed_here_;
  for (auto& [target, rest] : m.taps)
    checked = checked && targets_[static_cast<std::size_t>(target)].kind == Kind::kSlot;
  if (!tap_now(m.target, m, checked)) return false;
  if (t.kind == Kind::kZoom && com_->pu_comvs.actv_zoomNo >= 0) {
    // A close-up is looked at and left: it changes nothing, and what can be done in it (the
    // inventory and the item view) can be done as well from the room it belongs to.
    zooms_seen_.insert(com_->pu_comvs.actv_zoomNo);
    for (std::size_t a = 0; a < targets_.size(); ++a)
      if (targets_[a].kind == Kind::kArrow && tap_now(static_cast<int>(a), m, false)) break;
  }
  const bool answering = m.answer;
  finish(m);
  // An answer asked for but not given makes this the same move as the one without it.
  if (answering && m.opened_input >= 0 &&
      com_->current_stage().inputsvs.at(static_cast<std::size_t>(m.opened_input)).sts >= 0)
    return false;
  return !answering || m.opened_input >= 0;
}

// Whether nothing a player can tap lies on the action's window, so that what the action shows
// can change no other tap: no other action's window, zoom spot, arrow or slot in sight overlaps it.
bool Solver::stands_alone(int act) const {
  auto w = windows_.find(act);
  if (w == windows_.end()) return false;
  const engine::WorldRect mine = w->second->world_rect();
  auto overlaps = [&](const Object& o) { return o.active_in_hierarchy() && !mine.intersect(o.world_rect()).empty(); };
  for (auto& [other, window] : windows_)
    if (other != act && overlaps(*window)) return false;
  for (const Target& t : targets_)
    if ((t.kind == Kind::kZoom || t.kind == Kind::kArrow || t.kind == Kind::kSlot || t.kind == Kind::kMagnifier) &&
        overlaps(*t.object))
      return false;
  return true;
}

// The click areas (action, click) that can be tapped at the stage start in the rooms that the
// arrows join both ways to the room the stage starts in; the rooms joined are kept for the check
// at the end.
std::set<std::pair<int, int>> Solver::clicks_in_joined_rooms() {
  const game::pu_EscVars& st = com_->current_stage();
  const int rooms = static_cast<int>(st.roomsvs.size());
  auto reach = [&](int from) {
    std::set<int> seen{from};
    std::vector<int> todo{from};
    while (!todo.empty()) {
      const int r = todo.back();
      todo.pop_back();
      for (std::int8_t to : st.roomsvs.at(static_cast<std::size_t>(r)).arrow)
        if (to >= 0 && to < rooms && seen.insert(to).second) todo.push_back(to);
    }
    return seen;
  };
  const int start = st.act_roomNo;
  const Snapshot at_start = capture();
  std::set<std::pair<int, int>> out;
  for (int r : reach(start)) {
    if (!reach(r).count(start)) continue;
    joined_rooms_.insert(r);
    mgr_->pu_Esc_RoomMove(static_cast<std::int8_t>(r));
    settle();
    for (const Move& m : moves()) {
      const Target& t = targets_[static_cast<std::size_t>(m.target)];
      if (t.kind == Kind::kClick) out.insert({t.act, t.click});
    }
    note_dirty(capture());
    restore(at_start);
  }
  return out;
}

// On which chips of its action each click area lies: the sheet placed on each chip in turn, the
// area counts where it meets the action's window.
game::rules::SceneClicks Solver::scene_clicks() {
  game::rules::SceneClicks out;
  out.slots = static_cast<int>(com_->pu_itemtblvs.size());
  for (std::size_t k = 0; k < com_->current_stage().inputsvs.size(); ++k)
    if (!com_->current_stage().inputsvs[k].ans.empty()) out.answered.insert(static_cast<int>(k));
  const Snapshot at_start = capture();
  game::pu_EscVars& st = com_->current_stage();
  for (auto& [act, window] : windows_) {
    game::actsVars& a = st.actsvs.at(static_cast<std::size_t>(act));
    if (a.sts < 0) continue;  // gone from the start: its rows never run
    const int chips = std::max(1, a.chip_Col_Width * std::max<int>(1, a.chip_Col_Height));
    for (int chip = 0; chip < chips; ++chip) {
      a.sts_tmp = static_cast<std::int8_t>(chip);
      mgr_->pu_Esc_ActionReView(static_cast<std::int8_t>(act), 0);
      const engine::WorldRect win = window->world_rect();
      for (const Target& t : targets_)
        if (t.kind == Kind::kClick && t.act == act && !win.intersect(t.object->world_rect()).empty())
          out.chips[{act, t.click}].push_back(chip);
    }
  }
  // The room of each action: the one in which its window is in sight.
  const engine::Vec2 screen = World::get().screen_size();
  for (std::size_t r = 0; r < st.roomsvs.size(); ++r) {
    mgr_->pu_Esc_RoomMove(static_cast<std::int8_t>(r));
    for (auto& [act, window] : windows_)
      if (!out.room_of_act.count(act) &&
          !engine::ui::visible_rect(*window).intersect({0, 0, screen.x, screen.y}).empty())
        out.room_of_act[act] = static_cast<int>(r);
  }
  out.joined_rooms = joined_rooms_;
  note_dirty(capture());
  restore(at_start);
  chips_ = out.chips;
  return out;
}

// The eager-step unit that a move makes from a record at rest (see game/rules/eager_steps.hpp).
int Solver::step_of(const game::pu_EscVars& before, const Move& m, int room_after) const {
  if (m.view_item >= 0) return eager_->step_of_view(before, m.view_item, m.with_item);
  const Target& t = targets_[static_cast<std::size_t>(m.target)];
  if (t.kind == Kind::kClick) {
    if (m.then_target >= 0) {
      const Target& then = targets_[static_cast<std::size_t>(m.then_target)];
      return eager_->step_of_tap(before, then.act, then.click, m.then_with == kAsIs ? -1 : m.then_with, false);
    }
    const int step = eager_->step_of_tap(before, t.act, t.click, m.with_item == kAsIs ? -1 : m.with_item,
                                         m.answer && m.opened_input >= 0);
    if (step >= 0 || room_after == before.act_roomNo) return step;
  }
  return eager_->step_of_entering(before, room_after);
}

// What following an eager step alone takes for granted, checked on the graph the search made:
// from every state where it was followed the player can walk (by moves that change nothing
// lasting) to a state where it was made, and eager steps never lead back to a lasting state they
// left, so none waits forever. False, with a line saying so, when either fails.
bool Solver::check_eager(const std::vector<Node>& nodes, std::size_t left) const {
  std::size_t states = 0;
  std::set<std::uint64_t> lasting;
  std::vector<std::vector<int>> walked_from(nodes.size());
  std::vector<int> todo;
  std::vector<bool> gets_there(nodes.size(), false);
  std::map<std::uint64_t, std::set<std::uint64_t>> leads_to;
  std::map<std::uint64_t, int> eager_of;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Node& n = nodes[i];
    if (n.eager < 0) continue;
    ++states;
    lasting.insert(n.progress);
    for (const Edge& e : n.edges) {
      const Node& to = nodes[static_cast<std::size_t>(e.to)];
      if (e.eager) {
        if (!gets_there[i]) todo.push_back(static_cast<int>(i));
        gets_there[i] = true;
        if (!to.goal) {
          leads_to[n.progress].insert(to.progress);
          eager_of[n.progress] = n.eager;
        }
      } else if (to.progress == n.progress && to.eager == n.eager) {
        walked_from[static_cast<std::size_t>(e.to)].push_back(static_cast<int>(i));
      }
    }
  }
  while (!todo.empty()) {
    const int s = todo.back();
    todo.pop_back();
    for (int p : walked_from[static_cast<std::size_t>(s)])
      if (!gets_there[static_cast<std::size_t>(p)]) {
        gets_there[static_cast<std::size_t>(p)] = true;
        todo.push_back(p);
      }
  }
  bool sound = !chips_wrong_;
  std::size_t stranded = 0;
  std::map<std::string, int> out_of_reach;
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].eager >= 0 && nodes[i].expanded && !nodes[i].goal && !gets_there[i]) {
      ++stranded;
      ++out_of_reach[eager_->name(nodes[i].eager)];
    }
  std::printf("eager steps followed alone: %zu states (%zu lasting), %zu other lasting steps left\n", states,
              lasting.size(), left);
  if (stranded > 0) {
    std::printf("eager step out of reach from %zu states: the eager steps may miss a way\n", stranded);
    for (auto& [step, states] : out_of_reach) std::printf("  %s: %d states\n", step.c_str(), states);
    sound = false;
  }
  // A cycle among the lasting states that eager steps join (colours: 0 new, 1 on the path, 2 done).
  std::map<std::uint64_t, int> colour;
  for (auto& [start, next] : leads_to) {
    if (colour[start] != 0) continue;
    std::vector<std::pair<std::uint64_t, std::set<std::uint64_t>::const_iterator>> path{{start, next.begin()}};
    colour[start] = 1;
    while (!path.empty()) {
      auto& [key, it] = path.back();
      auto out = leads_to.find(key);
      if (out == leads_to.end() || it == out->second.end()) {
        colour[key] = 2;
        path.pop_back();
        continue;
      }
      const std::uint64_t to = *it++;
      if (colour[to] == 1) {
        std::string steps;
        bool on = false;
        for (auto& [k, i] : path) {
          on = on || k == to;
          if (on) steps += (steps.empty() ? "" : ", ") + eager_->name(eager_of[k]);
        }
        std::printf("eager steps lead round in a circle (%s): the eager steps may miss a way\n", steps.c_str());
        return false;
      }
      if (colour[to] == 0) {
        colour[to] = 1;
        auto o = leads_to.find(to);
        path.emplace_back(to, o == leads_to.end() ? std::set<std::uint64_t>::const_iterator{} : o->second.begin());
      }
    }
  }
  return sound;
}

bool Solver::cleared() const { return panel_open(mgr_->pu_GameoverPanel); }

std::string Solver::move_label(const Move& m) const {
  std::string s;
  if (m.view_item >= 0) s = "view of item " + std::to_string(m.view_item) + ": ";
  s += targets_[static_cast<std::size_t>(m.target)].path;
  if (m.with_item >= 0) s += " holding item " + std::to_string(m.with_item);
  if (m.answer && m.opened_input >= 0) s += ", code " + std::to_string(m.opened_input);
  if (m.then_target >= 0) {
    s += " then " + targets_[static_cast<std::size_t>(m.then_target)].path;
    if (m.then_with >= 0) s += " holding item " + std::to_string(m.then_with);
  }
  return s;
}

int Solver::step_id(const std::string& name) {
  if (name.empty()) return -1;
  auto it = step_ids_.find(name);
  if (it != step_ids_.end()) return it->second;
  step_names_.push_back(name);
  return step_ids_[name] = static_cast<int>(step_names_.size() - 1);
}

void Solver::write_replay(const std::vector<Node>& nodes, const std::vector<int>& way, const std::string& path) {
  // Carried out again from the start at the pace of a replay, to learn the frames each move
  // needs before the screen is still.
  std::size_t d = 0;
  for (auto* a : animators_)
    for (auto& m : a->motions) m.duration = durations_[d++];
  real_time_ = true;
  restore(start_snapshot_);
  std::ofstream f(path);
  char num[8];
  std::snprintf(num, sizeof num, "%02d", stage_);
  engine::Vec2 screen = World::get().screen_size();
  std::size_t taps = 0;
  std::vector<Move> done;
  for (std::size_t i = 1; i < way.size(); ++i) {
    Move m = nodes[static_cast<std::size_t>(way[i])].via;
    perform(m);
    taps += m.taps.size();
    done.push_back(std::move(m));
  }
  f << "#! --size " << static_cast<int>(screen.x) << "x" << static_cast<int>(screen.y) << "\n";
  const bool codes_first = std::find(code_first_.begin(), code_first_.end(), true) != code_first_.end();
  const char* kind = eager_        ? "cheapest way with the codes and the eager steps first"
                     : codes_first ? "cheapest way with the codes entered first"
                                   : "shortest way";
  f << "# The " << kind << " through " << opt_.scene << ", found by escape --solve: " << done.size() << " moves, "
    << taps << " taps from the stage start.\n";
  f << "frames 2\ntap StartButton" << num << "\nseconds 0.5\nexpect /scene \"" << opt_.scene << "\"\n";
  for (std::size_t i = 0; i < done.size(); ++i) {
    f << "# " << i + 1 << ". " << move_label(done[i]) << "\n";
    for (auto& [target, rest] : done[i].taps) {
      f << "tap " << targets_[static_cast<std::size_t>(target)].path << "\n";
      if (rest > 0) f << "frames " << rest << "\n";
    }
  }
  f << "expect-object GameoverPanel /animator/isShow true\n";
  real_time_ = false;
}

// The lasting steps of the way out, as the Hints panel names them; each must be one of the stage's
// step hints (a stage without any is not checked).
void Solver::check_hint_steps(const std::vector<Node>& nodes, const std::vector<int>& way) {
  std::vector<std::string> names;
  for (std::size_t i = 1; i < way.size(); ++i) {
    const Node& from = nodes[static_cast<std::size_t>(way[i - 1])];
    for (const Edge& e : from.edges)
      if (e.to == way[i] && e.step >= 0) {
        names.push_back(step_names_[static_cast<std::size_t>(e.step)]);
        break;
      }
  }
  std::string line;
  for (auto& n : names) line += (line.empty() ? "" : ", ") + n;
  std::printf("hint steps of the way out: %s\n", line.c_str());
  game::StepHints* hints = nullptr;
  for (Object* o : objects_)
    if (auto* h = o->get<game::StepHints>()) hints = h;
  if (!hints || hints->steps.empty()) return;
  std::set<std::string> listed;
  for (auto& s : hints->steps) listed.insert(s.step);
  for (auto& n : names)
    if (!listed.count(n)) {
      std::printf("step without hint texts: %s\n", n.c_str());
      hints_missing_ = true;
    }
}

bool Solver::check_hints(const std::vector<Node>& nodes, const std::vector<long>& to_clear) {
  if (!hint_check_) return true;
  // The first lasting steps of the cheapest ways from each state: along the edges that keep to a
  // cheapest way, through the moves that change nothing lasting.
  std::vector<int> stamp(nodes.size(), -1);
  for (std::size_t u = 0; u < nodes.size(); ++u) {
    if (to_clear[u] <= 0) continue;
    std::vector<int> todo{static_cast<int>(u)};
    stamp[u] = static_cast<int>(u);
    while (!todo.empty()) {
      const std::size_t v = static_cast<std::size_t>(todo.back());
      todo.pop_back();
      for (const Edge& e : nodes[v].edges) {
        const std::size_t to = static_cast<std::size_t>(e.to);
        if (to_clear[to] < 0 || to_clear[v] != e.cost + to_clear[to]) continue;
        if (e.step >= 0) {
          hint_check_->first_on_cheapest(static_cast<int>(u), step_names_[static_cast<std::size_t>(e.step)]);
        } else if (stamp[to] != static_cast<int>(u)) {
          stamp[to] = static_cast<int>(u);
          todo.push_back(e.to);
        }
      }
    }
  }
  const std::vector<int> bad = hint_check_->report();
  for (std::size_t b = 0; b < bad.size() && b < 10; ++b) {
    std::vector<int> in;
    for (int s = bad[b]; s > 0; s = nodes[static_cast<std::size_t>(s)].parent) in.push_back(s);
    std::reverse(in.begin(), in.end());
    std::printf("  %s; reached by (%zu moves):", hint_check_->why(bad[b]).c_str(), in.size());
    for (int s : in) std::printf(" %s;", move_label(nodes[static_cast<std::size_t>(s)].via).c_str());
    std::printf("\n");
  }
  return bad.empty();
}

int Solver::run() {
  using clock = std::chrono::steady_clock;
  const auto t0 = clock::now();
  com_ = game::ComObj::singleton;
  mgr_ = game::GameMgr::singleton;
  if (!com_ || !mgr_) {
    std::fprintf(stderr, "solve: %s has no stage manager\n", opt_.scene.c_str());
    return 2;
  }
  stage_ = com_->pu_comvs.actv_gameNo;
  com_->se_muted = true;
  frames(2);
  collect_objects();
  real_time_ = true;
  settle();
  real_time_ = false;
  for (auto* a : animators_)
    for (auto& m : a->motions) {
      durations_.push_back(m.duration);
      m.duration = 0;
    }
  collect_targets();
  for (Object* o : objects_)
    if (auto* h = o->get<game::StepHints>(); h && !h->steps.empty()) {
      h->model_stage(*com_);
      hint_check_ = std::make_unique<HintCheck>(*h);
    }
  const game::StageDef* def = game::stage_def(static_cast<std::int8_t>(stage_));
  code_first_.assign(20, false);
  if (def && !opt_.every_order) {
    // A code counts only where one of its openers can be tapped in a room that the arrows join
    // both ways to the room the stage starts in, so that it can be reached from wherever the
    // player walks meanwhile.
    const std::set<std::pair<int, int>> near = clicks_in_joined_rooms();
    for (auto& [k, openers] : game::rules::codes_entered_first(def->rules(), def->item_view_rules()))
      for (const game::rules::Opener& o : openers)
        if (near.count({o.act, o.click})) code_first_.at(static_cast<std::size_t>(k)) = true;
  }
  if (def && !opt_.every_order) {
    eager_ = std::make_unique<game::rules::EagerSteps>(def->rules(), def->item_view_rules(), scene_clicks());
    if (!eager_->usable()) eager_.reset();
  }
  {
    std::string codes;
    for (std::size_t k = 0; k < code_first_.size(); ++k)
      if (code_first_[k]) codes += (codes.empty() ? "" : " ") + std::to_string(k);
    if (!codes.empty()) std::printf("codes entered before any other lasting step: %s\n", codes.c_str());
  }

  std::vector<Node> nodes;
  std::unordered_map<std::string, int> seen;
  std::vector<bool> ever_held(20, false);
  using Entry = std::pair<long, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;

  // Adds the state now in the scene as a node reached from `parent` by `via`, or finds it.
  // `key` is the state's encoding.
  // `s` is taken only for a new state.
  auto reach_state = [&](int parent, const Move& via, long dist, Snapshot& s, std::string key) -> int {
    auto it = seen.find(key);
    if (it != seen.end()) {
      Node& n = nodes[static_cast<std::size_t>(it->second)];
      if (!n.expanded && dist < n.dist) {
        n.dist = dist;
        n.parent = parent;
        n.via = via;
        n.via.taps = {};
        open.emplace(dist, it->second);
      }
      return it->second;
    }
    const int id = static_cast<int>(nodes.size());
    seen.emplace(std::move(key), id);
    Node n;
    n.parent = parent;
    n.via = via;
    n.via.taps = {};
    n.dist = dist;
    n.goal = cleared();
    n.progress = std::stoull(game::hints::progress_key(com_->current_stage()), nullptr, 16);
    n.room = s.esc.room;
    for (std::size_t i = 0; i < 20; ++i)
      if (s.esc.items[i].sts >= 0) ever_held[i] = true;
    note_dirty(s);
    // Kept until expanded: no room to spare.
    s.changed.shrink_to_fit();
    s.params.shrink_to_fit();
    s.motions.shrink_to_fit();
    n.snap = std::make_unique<Snapshot>(std::move(s));
    nodes.push_back(std::move(n));
    open.emplace(dist, id);
    return id;
  };

  {
    Snapshot at_start = capture();
    start_play_ = at_start.esc;
    std::string key = encode(at_start);
    reach_state(-1, Move{}, 0, at_start, std::move(key));
  }
  start_snapshot_ = *nodes[0].snap;
  std::size_t moves_tried = 0, expanded = 0, not_at_rest = 0, left_for_a_code = 0, left_for_eager = 0;
  while (!open.empty()) {
    // Plain locals, not a structured binding: the lambda below captures `next`, which the web
    // build's compiler does not allow for a binding.
    const long dist = open.top().first;
    const int next = open.top().second;
    open.pop();
    Node& node = nodes[static_cast<std::size_t>(next)];
    if (node.expanded || dist != node.dist) continue;
    node.expanded = true;
    std::unique_ptr<Snapshot> from = std::move(node.snap);
    if (node.goal) continue;
    if (++expanded % 5000 == 0)
      std::fprintf(stderr, "solve: %zu states expanded of %zu found\n", expanded, nodes.size());
    restore(*from);
    if (!at_rest()) ++not_at_rest;
    const game::pu_EscVars before = com_->current_stage();
    const std::uint64_t here = node.progress;
    if (hint_check_) hint_check_->looked_at(next, node.parent, here, before);
    const std::string from_key = encode(*from);
    // The state's key without what an action shows for the moment, for each action asked about.
    std::map<int, std::string> from_key_unshown;
    auto unshown_key = [&](int act) -> const std::string& {
      auto it = from_key_unshown.find(act);
      if (it == from_key_unshown.end()) it = from_key_unshown.emplace(act, encode(*from, act)).first;
      return it->second;
    };
    // While a code that commutes with everything is unsolved, the only lasting step followed is
    // its solving; the others wait until it is solved (the README argues why nothing is lost).
    int code_first = -1;
    for (std::size_t k = 0; k < code_first_.size() && code_first < 0; ++k)
      if (code_first_[k] && before.inputsvs[k].sts >= 0) code_first = static_cast<int>(k);
    if (code_first >= 0) code_rooms_.insert(before.act_roomNo);
    // Once those codes are in, a step that the tables show eager here is the only lasting step
    // followed (see game/rules/eager_steps.hpp).
    const int eager = code_first < 0 && eager_ ? eager_->eager_at(before) : -1;
    node.eager = static_cast<std::int16_t>(eager);
    bool made_eager = false;
    auto followed = [&](const Snapshot& after, const Move& m) {
      const game::pu_EscVars& now = com_->current_stage();
      if (hint_check_ && (cleared() || !same_lasting(before, now)))
        hint_check_->made(
            here, cleared() ? "clear" : game::hints::step_between(before, now, com_->pu_comvs.last_click_actNo));
      // The clear lasts nothing in the stage's record, yet it is a step.
      made_eager = eager >= 0 && step_of(before, m, now.act_roomNo) == eager;
      if (made_eager || same_lasting(before, now)) return true;
      if (code_first >= 0) {
        if (now.inputsvs[static_cast<std::size_t>(code_first)].sts < 0) return true;
        ++left_for_a_code;
      } else if (eager >= 0) {
        ++left_for_eager;
      } else {
        return true;
      }
      // The state is left, but what it changed must still be put back before the next move.
      note_dirty(after);
      return false;
    };
    auto step_to = [&](int to) -> std::string {
      if (to == next) return "";
      return cleared() ? "clear"
                       : game::hints::step_between(before, com_->current_stage(), com_->pu_comvs.last_click_actNo);
    };
    std::vector<Move> ms = moves();
    Snapshot now, after;  // what each move leads to, in buffers used again
    for (std::size_t k = 0; k < ms.size(); ++k) {
      if (k > 0) restore(*from);
      listed_here_ = ms[k].view_item < 0;
      ++moves_tried;
      Move m = ms[k];
      const bool made = perform(m);
      listed_here_ = false;
      // A tap that opened a code panel and closed it again is tried once more with the answer.
      if (made && !m.answer && m.opened_input >= 0) {
        Move with = m;
        with.answer = true;
        with.taps.clear();
        ms.push_back(std::move(with));
      }
      if (!made) continue;
      Target& main = targets_[static_cast<std::size_t>(m.target)];
      capture(now);
      std::string now_key;
      if (main.kind == Kind::kClick) now_key = encode(now);
      if (main.kind == Kind::kClick && now_key != from_key && encode(now, main.act) == unshown_key(main.act) &&
          stands_alone(main.act)) {
        // The tap changed only what its action shows until the next room change (a lid opened,
        // a note turned over). That is kept only together with a tap on the same action right
        // after it: see the README for why no shortest way and no soft-lock is lost.
        main.effect_seen = true;
        const Snapshot& shown = now;
        // Each tap after it starts from it again: what it moved must be put back each time.
        note_dirty(shown);
        const std::string shown_key = std::move(now_key);
        std::vector<Move> follow = moves();
        bool first = true;
        for (const Move& f : follow) {
          const Target& ft = targets_[static_cast<std::size_t>(f.target)];
          if (ft.kind != Kind::kClick || ft.act != main.act) continue;
          if (!first) restore(shown);
          first = false;
          Move then = f;
          listed_here_ = true;
          ++moves_tried;
          const bool then_made = perform_one(then);
          listed_here_ = false;
          if (!then_made) continue;
          Move both = m;
          both.then_target = f.target;
          both.then_with = f.with_item;
          const int cost = static_cast<int>(m.taps.size() + then.taps.size());
          capture(after);
          // The second tap does something when it changes what the first left (a closing tap
          // brings the state back to where the pair started).
          std::string after_key = encode(after);
          if (after_key != shown_key) targets_[static_cast<std::size_t>(f.target)].effect_seen = true;
          if (!followed(after, both)) continue;
          const int to = reach_state(next, both, dist + cost, after, std::move(after_key));
          nodes[static_cast<std::size_t>(next)].edges.push_back({to, cost, step_id(step_to(to)), made_eager});
        }
        continue;
      }
      const int cost = static_cast<int>(m.taps.size());
      if (!followed(now, m)) {
        main.effect_seen = true;
        continue;
      }
      if (main.kind != Kind::kClick) now_key = encode(now);
      const int to = reach_state(next, m, dist + cost, now, std::move(now_key));
      if (to != next) main.effect_seen = true;
      nodes[static_cast<std::size_t>(next)].edges.push_back({to, cost, step_id(step_to(to)), made_eager});
    }
  }
  const double seconds = std::chrono::duration<double>(clock::now() - t0).count();

  // Taps to the clear from every node, backwards over the edges.
  const std::size_t count = nodes.size();
  std::vector<std::vector<std::pair<int, int>>> back(count);
  for (std::size_t i = 0; i < count; ++i)
    for (const Edge& e : nodes[i].edges) back[static_cast<std::size_t>(e.to)].emplace_back(static_cast<int>(i), e.cost);
  std::vector<long> to_clear(count, -1);
  {
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> q;
    for (std::size_t i = 0; i < count; ++i)
      if (nodes[i].goal) {
        to_clear[i] = 0;
        q.emplace(0, static_cast<int>(i));
      }
    while (!q.empty()) {
      const auto [d, s] = q.top();
      q.pop();
      if (d != to_clear[static_cast<std::size_t>(s)]) continue;
      for (auto [p, cost] : back[static_cast<std::size_t>(s)]) {
        long& dp = to_clear[static_cast<std::size_t>(p)];
        if (dp < 0 || d + cost < dp) {
          dp = d + cost;
          q.emplace(dp, p);
        }
      }
    }
  }

  std::set<std::uint64_t> lasting;
  for (auto& n : nodes) lasting.insert(n.progress);
  std::printf("%s: %zu states (%zu lasting), %zu moves tried, %.2f s\n", opt_.scene.c_str(), count, lasting.size(),
              moves_tried, seconds);
  if (left_for_a_code > 0) std::printf("lasting steps left until a code is solved: %zu\n", left_for_a_code);
  // Entering the codes first loses nothing only where the player, while a code waits, stays in
  // the rooms that the arrows join both ways.
  bool rooms_joined = true;
  for (int r : code_rooms_)
    if (!joined_rooms_.count(r)) {
      std::printf("room %d, not joined by arrows, was entered while a code waited: the codes first may miss a way\n",
                  r);
      rooms_joined = false;
    }
  const bool eager_sound = eager_ ? check_eager(nodes, left_for_eager) : true;
  int goal = -1;
  for (std::size_t i = 0; i < count; ++i)
    if (nodes[i].goal && (goal < 0 || nodes[i].dist < nodes[static_cast<std::size_t>(goal)].dist))
      goal = static_cast<int>(i);
  std::vector<int> way;
  if (goal >= 0) {
    for (int s = goal; s >= 0; s = nodes[static_cast<std::size_t>(s)].parent) way.push_back(s);
    std::reverse(way.begin(), way.end());
    std::printf("clear: %zu moves, %ld taps\n", way.size() - 1, nodes[static_cast<std::size_t>(goal)].dist);
    for (std::size_t i = 1; i < way.size(); ++i)
      std::printf("  %zu. %s\n", i, move_label(nodes[static_cast<std::size_t>(way[i])].via).c_str());
  } else {
    std::printf("clear: never\n");
  }

  // Soft-locks: reachable states without a way to the clear; the way into each first one.
  std::size_t locks = 0;
  std::set<std::uint64_t> locked_lasting;
  std::vector<int> entries;
  for (std::size_t i = 0; i < count; ++i) {
    if (to_clear[i] >= 0) continue;
    ++locks;
    locked_lasting.insert(nodes[i].progress);
    int p = nodes[i].parent;
    if (p >= 0 && to_clear[static_cast<std::size_t>(p)] >= 0) entries.push_back(static_cast<int>(i));
  }
  std::sort(entries.begin(), entries.end(), [&](int a, int b) {
    return nodes[static_cast<std::size_t>(a)].dist < nodes[static_cast<std::size_t>(b)].dist;
  });
  if (goal < 0) locks = 0, entries.clear();
  std::printf("soft-locks: %zu states (%zu lasting), %zu ways in\n", locks, goal >= 0 ? locked_lasting.size() : 0,
              entries.size());
  for (std::size_t e = 0; e < entries.size() && e < 10; ++e) {
    std::vector<int> in;
    for (int s = entries[e]; s > 0; s = nodes[static_cast<std::size_t>(s)].parent) in.push_back(s);
    std::reverse(in.begin(), in.end());
    std::printf("  soft-lock %zu (%zu moves):", e + 1, in.size());
    for (int s : in) std::printf(" %s;", move_label(nodes[static_cast<std::size_t>(s)].via).c_str());
    std::printf("\n");
  }

  // Dead content.
  for (auto& t : targets_)
    if (t.kind == Kind::kClick && !t.effect_seen)
      std::printf("dead click area: %s%s\n", t.path.c_str(), t.tappable_seen ? " (tapped, never does anything)" : "");
  for (auto& t : targets_)
    if (t.kind == Kind::kZoom) {
      if (!zooms_seen_.count(t.zoom)) std::printf("zoom view never shown: %s\n", t.path.c_str());
    }
  std::map<int, bool> action_alive;
  for (auto& t : targets_)
    if (t.kind == Kind::kClick && t.act >= 0) action_alive[t.act] = action_alive[t.act] || t.effect_seen;
  for (auto& [a, alive] : action_alive)
    if (!alive) std::printf("action never reached: %d\n", a);
  const int item_columns = com_->pu_comvs.item_chip_Col_Width;
  for (int i = 0; i < item_columns && i < 20; ++i)
    if (!ever_held[static_cast<std::size_t>(i)]) std::printf("item never held: %d\n", i);

  if (goal >= 0) check_hint_steps(nodes, way);
  const bool hints_sound = goal < 0 || check_hints(nodes, to_clear);
  if (opt_.out && goal >= 0) write_replay(nodes, way, *opt_.out);
  return goal >= 0 && locks == 0 && !hints_missing_ && hints_sound && rooms_joined && eager_sound ? 0 : 1;
}

}  // namespace

int check_steps_along(ReplayRunner& runner, const std::string& replay) {
  std::ifstream in(replay);
  if (!in) {
    std::fprintf(stderr, "steps: cannot read %s\n", replay.c_str());
    return 2;
  }
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  int missing = 0;
  bool was_cleared = false;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    game::ComObj* com = game::ComObj::singleton;
    const bool in_stage = com && game::GameMgr::singleton;
    game::pu_EscVars before;
    if (in_stage) before = com->current_stage();
    if (int rc = runner.run_lines({lines[n]}, replay + ":" + std::to_string(n + 1)); rc != 0) return rc;
    game::GameMgr* mgr = game::GameMgr::singleton;
    if (!in_stage || !mgr || !game::ComObj::singleton) {
      was_cleared = false;
      continue;
    }
    auto* panel = mgr->pu_GameoverPanel ? mgr->pu_GameoverPanel->get<engine::Animator>() : nullptr;
    const bool cleared = panel && panel->get_bool("isShow");
    std::string step = game::hints::step_between(before, com->current_stage(), com->pu_comvs.last_click_actNo);
    if (cleared && !was_cleared) step = "clear";
    was_cleared = cleared;
    if (step.empty()) continue;
    game::StepHints* hints = nullptr;
    World::get().visit([&](Object& o) {
      if (auto* h = o.get<game::StepHints>()) hints = h;
      return hints == nullptr;
    });
    bool listed = false;
    if (hints)
      for (auto& s : hints->steps) listed = listed || s.step == step;
    std::printf("%s: %s%s\n", World::get().scene_name().c_str(), step.c_str(), listed ? "" : "  (no step hint)");
    if (!listed) ++missing;
  }
  return missing == 0 ? 0 : 1;
}

int solve_stage(const SolveOptions& o) {
  World& world = World::get();
  if (!world.load_scene_now(o.scene)) {
    std::fprintf(stderr, "solve: cannot load the scene %s\n", o.scene.c_str());
    return 2;
  }
  // As the title's stage button does: the stage number goes into the state before the stage
  // manager starts. A stage scene is named by its number ("Game01").
  std::size_t digits = o.scene.find_last_not_of("0123456789") + 1;
  int stage = digits < o.scene.size() ? std::atoi(o.scene.c_str() + digits) : 0;
  if (game::ComObj::singleton) game::ComObj::singleton->pu_comvs.actv_gameNo = game::as_int8(stage);
  world.frame(kFrame);
  Solver s(o);
  return s.run();
}

}  // namespace app
