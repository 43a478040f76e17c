// Breadth-first search over the player's moves in one stage, driving the real game in this
// process. A state is the escape state plus what the scene keeps (objects switched on or off,
// their places, panel animators, the time scale, the message panel's saved scale); it is taken
// as a snapshot and put back before each move is tried.
//
// Moves are the taps a player has: every click area, zoom spot, arrow, inventory slot, item-view
// area, magnifier and close button that a tap at the centre of its visible part reaches in that
// state. An open code panel offers one move per code instead of its button presses: the answer,
// and one wrong code. That is exact, not a sample: OK compares the ten faces with the answer
// and does nothing but click for any other code, and the faces are read by nothing else (they
// are set to 0 when a panel opens, and a code move sets every face it needs), so all wrong codes
// lead to the same state. Faces are therefore left out of the state's encoding, and so is the
// last tapped action except while a panel is open (only OK reads it). Every move ends when the
// screen is still again: panel motions done, release pictures gone.
#include "app/solver.hpp"

#include "app/replay.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/anim/shake.hpp"
#include "engine/core/world.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/input.hpp"
#include "game/core/com_obj.hpp"
#include "game/rules/rule_table.hpp"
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

// What a tap target is, for the report.
enum class Kind { kClick, kZoom, kArrow, kSlot, kItemView, kCodeButton, kCodeOk, kButton };

struct Target {
  Object* object = nullptr;
  Kind kind = Kind::kButton;
  std::string path;  // as the replay's tap finds it
  int input = -1;    // code buttons: the input and the button number
  int button = -1;
  int act = -1, click = -1;  // click areas: the action and click numbers
  bool magnifier = false;
  bool tappable_seen = false;
  Object* handler = nullptr;  // what the tap reaches, and where, in the state last looked at
  engine::Vec2 point;
  bool effect_seen = false;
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

struct AnimatorState {
  std::map<std::string, bool> params;
  std::vector<std::pair<float, bool>> motions;  // progress, settled
};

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
  std::vector<AnimatorState> animators;
};

constexpr int kAsIs = -2;

// One move: a tap on a target, or a code entered on the open panel (faces per button).
struct Move {
  int target = -1;
  int with_item = kAsIs;  // the item held selected for the tap (-1 none), or kAsIs
  std::vector<std::pair<int, int>> code;  // (target of a value button, face)
  int ok = -1;                            // target of OK for a code move
  int input = -1;
  bool right = false;
  std::vector<int> presses;  // filled in when carried out: taps per value button
  std::vector<std::pair<int, int>> taps;  // filled in when carried out: (target, frames of rest after it)
};

struct Node {
  int parent = -1;
  Move via;
  int depth = 0;
  std::vector<int> edges;
  std::unique_ptr<Snapshot> snap;           // until expanded
  bool goal = false;
};

std::string object_path(const Object& o) {
  std::string p = o.name();
  for (const Object* q = o.parent(); q; q = q->parent()) p = q->name() + "/" + p;
  return p;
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
  void restore(const Snapshot& s);
  std::string encode(const Snapshot& s) const;

  void frames(int n) {
    for (int i = 0; i < n; ++i) World::get().frame(kFrame);
  }
  void tap(const Target& t);
  int settle();
  bool still() const;
  std::vector<Move> moves();
  void perform(Move& m);
  std::vector<int> selections(const Target& t);
  bool reach(Target& t);
  bool tap_now(int target, Move& m, bool checked);
  void select(int item, Move& m);

  bool cleared() const;
  std::string move_label(const Move& m) const;
  void write_replay(const std::vector<Node>& nodes, const std::vector<int>& way, const std::string& path);
  Snapshot start_snapshot_;
  void check_hint_steps(const std::vector<Node>& nodes, const std::vector<int>& way);
  bool hints_missing_ = false;

  const SolveOptions& opt_;
  std::vector<Object*> objects_;
  std::vector<ObjectState> start_;
  std::vector<engine::Animator*> animators_;
  std::vector<engine::Shake*> shakes_;  // a wrong code shakes the panel for a moment
  std::vector<Target> targets_;
  std::map<int, int> slot_targets_;  // inventory slot -> its target
  std::set<int> zooms_seen_;
  std::vector<std::size_t> dirty_;  // objects that some state has changed
  std::vector<bool> is_dirty_;
  std::vector<bool> in_key_position_;  // position is part of the encoding
  std::vector<bool> under_actions_;    // inside the action layer
  std::vector<bool> in_slot_bar_;      // the slots and their highlight frame
  game::ComObj* com_ = nullptr;
  game::GameMgr* mgr_ = nullptr;
  int stage_ = 0;
  bool real_time_ = false;    // panels move at their own pace and taps take frames, as in a replay
  bool listed_here_ = false;  // the moves being carried out were listed in the current state
  std::vector<float> durations_;
};

ObjectState state_of(const Object& o) { return {o.active_self(), o.local_position, o.local_scale, o.size, o.group_alpha}; }

void Solver::collect_objects() {
  World::get().visit([&](Object& o) {
    objects_.push_back(&o);
    start_.push_back(state_of(o));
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
  static const std::set<std::string> kButtons = {"pu_Esc_ArrowCtrl", "Button_AboutItem", "Button_ItemExit",
                                                 "Button_InputExit", "Button_MsgExit"};
  for (Object* o : objects_) {
    Target t;
    t.object = o;
    bool take = false;
    for (auto& c : o->components()) {
      const std::string& type = c->type_name();
      if (type == "Esc_ActClickBaseListener") {
        t.kind = Kind::kClick;
        take = true;
        const Object* w = o->parent() ? o->parent()->parent() : nullptr;
        if (w && w->name().size() >= 6 && o->name().size() >= 7) {
          t.act = std::atoi(w->name().substr(3, 3).c_str());
          t.click = std::atoi(o->name().substr(5, 2).c_str());
        }
      }
      else if (type == "Esc_ZoomClickBaseListener") t.kind = Kind::kZoom, take = true;
      else if (type == "Esc_ItemTblClickBaseListener") t.kind = Kind::kSlot, take = true;
      else if (type == "Esc_ItemClickBaseListener") t.kind = Kind::kItemView, take = true;
      else if (type == "Esc_InputBtnClickBaseListener") {
        // The window two levels up is named Input_Btn_ii_bb_Mask or Input_Btn_ii_OK_Mask.
        const Object* w = o->parent() ? o->parent()->parent() : nullptr;
        if (!w || w->name().size() < 15) continue;
        try {
          t.input = std::stoi(w->name().substr(10, 2));
          if (w->name().substr(13, 2) == "OK") {
            t.kind = Kind::kCodeOk;
          } else {
            t.kind = Kind::kCodeButton;
            t.button = std::stoi(w->name().substr(13, 2));
          }
          take = true;
        } catch (...) {
        }
      }
    }
    if (auto* b = o->get<engine::Button>())
      for (auto& call : b->on_click)
        if (kButtons.count(call.method)) {
          t.kind = call.method == "pu_Esc_ArrowCtrl" ? Kind::kArrow : Kind::kButton;
          t.magnifier = call.method == "Button_AboutItem";
          take = true;
        }
    if (!take) continue;
    t.path = short_path(*o, name_count);
    if (t.kind == Kind::kSlot) {
      const Object* w = o->parent() ? o->parent()->parent() : nullptr;
      if (w && w->name().size() >= 9) slot_targets_[std::atoi(w->name().substr(7, 2).c_str())] = static_cast<int>(targets_.size());
    }
    targets_.push_back(std::move(t));
  }
  under_actions_.assign(objects_.size(), false);
  for (std::size_t i = 0; i < objects_.size(); ++i)
    for (const Object* q = objects_[i]->parent(); q; q = q->parent())
      if (q == mgr_->pu_My_GWP_actObject0_trns) under_actions_[i] = true;
  in_slot_bar_.assign(objects_.size(), false);
  const Object* bar = mgr_->pu_ItemTbl_Select_trns ? mgr_->pu_ItemTbl_Select_trns->parent() : nullptr;
  for (std::size_t i = 0; i < objects_.size(); ++i)
    for (const Object* q = objects_[i]; q && bar; q = q->parent())
      if (q == bar) in_slot_bar_[i] = true;
  // The input button sheets move with the faces, which the encoding leaves out.
  in_key_position_.assign(objects_.size(), true);
  for (std::size_t i = 0; i < objects_.size(); ++i)
    for (Object* sheet : mgr_->pu_Input_BtnAreaObject_trns)
      if (sheet && objects_[i] == sheet) in_key_position_[i] = false;
}

Snapshot Solver::capture() const {
  Snapshot s;
  s.esc = take_play(*com_);
  s.time_scale = engine::time::scale();
  s.before_msg = mgr_->pu_timeScale_beforeMsg;
  s.pausing = mgr_->lo_pausing;
  if (mgr_->pu_Msg_Text) s.msg_text = mgr_->pu_Msg_Text->text;
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    ObjectState now = state_of(*objects_[i]);
    if (!(now == start_[i])) s.changed.emplace_back(static_cast<std::uint16_t>(i), now);
  }
  for (auto* a : animators_) {
    AnimatorState as;
    as.params = a->parameters();
    for (auto& m : a->motions) as.motions.emplace_back(m.progress, m.settled);
    s.animators.push_back(std::move(as));
  }
  return s;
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
    o.set_active(st.active);
  };
  for (std::size_t i : dirty_) put(i, want[i] ? *want[i] : start_[i]);
  for (std::size_t a = 0; a < animators_.size(); ++a) {
    for (auto& [k, v] : s.animators[a].params) animators_[a]->set_bool(k, v);
    for (std::size_t m = 0; m < animators_[a]->motions.size(); ++m) {
      animators_[a]->motions[m].progress = s.animators[a].motions[m].first;
      animators_[a]->motions[m].settled = s.animators[a].motions[m].second;
    }
  }
}

std::string Solver::encode(const Snapshot& s) const {
  std::string k;
  auto put = [&](std::int8_t v) { k.push_back(static_cast<char>(v)); };
  const Play& st = s.esc;
  put(st.room);
  // In a close-up the actions are out of sight and every way out turns back to the room, which
  // closes the lids: what was open before does not matter there.
  const bool zoomed = st.zoom >= 0;
  for (auto& a : st.acts) {
    put(a.sts);
    put(zoomed ? a.sts : a.sts_tmp);
    k.append(reinterpret_cast<const char*>(&a.click_bit_sts), sizeof a.click_bit_sts);
  }
  // Which slot holds which item is left out: the slots are alike (all in sight, each selects
  // its own item, a new item takes the lowest free one), so two states that differ only in the
  // order of the slots behave alike, slot for slot.
  for (auto& it : st.items) {
    put(it.sts);
    put(it.sub_sts);
  }
  for (auto& in : st.inputs) {
    put(in.first);
    put(in.second);
  }
  put(st.item);
  put(st.view_item);
  put(st.input);
  put(st.zoom);
  if (st.input >= 0) {
    put(st.last_act);
    put(st.last_click);
  }
  k.push_back(s.time_scale == 0 ? 0 : 1);
  k.push_back(s.before_msg == 0 ? 0 : 1);
  const Object* open = s.pausing.current();
  k.append(reinterpret_cast<const char*>(&open), sizeof open);
  for (auto& a : s.animators)
    for (auto& [name, v] : a.params) k.push_back(v ? 1 : 0);
  // Which objects are switched on, and where the ones that move with the state stand.
  for (auto& [i, o] : s.changed) {
    if ((zoomed && under_actions_[i]) || in_slot_bar_[i]) continue;
    k.append(reinterpret_cast<const char*>(&i), sizeof i);
    k.push_back(o.active ? 1 : 0);
    if (in_key_position_[i]) k.append(reinterpret_cast<const char*>(&o.position), sizeof o.position);
    k.append(reinterpret_cast<const char*>(&o.scale), sizeof o.scale);
  }
  k += s.msg_text;
  return k;
}

void Solver::tap(const Target& t) {
  if (real_time_) {
    engine::Vec2 screen = World::get().screen_size();
    engine::Vec2 p = engine::ui::visible_rect(*t.object).intersect({0, 0, screen.x, screen.y}).center();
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

std::size_t object_count() {
  std::size_t n = 0;
  World::get().visit([&](Object&) {
    ++n;
    return true;
  });
  return n;
}

bool Solver::still() const {
  for (auto* sh : shakes_)
    if (sh->playing()) return false;
  for (auto* a : animators_)
    for (auto& m : a->motions)
      if (!m.settled) return false;
  return object_count() == objects_.size();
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

std::vector<Move> Solver::moves() {
  std::vector<Move> out;
  const game::pu_commonVars& cv = com_->pu_comvs;
  const int open_input = cv.actv_inputNo;
  std::map<int, int> buttons;  // button number -> target, of the open panel
  int ok = -1;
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
  std::vector<engine::Graphic*> hits = engine::ui::hit_test_all(points);
  for (std::size_t n = 0; n < near.size(); ++n) {
    const std::size_t i = near[n];
    Target& t = targets_[i];
    bool inside = false;
    for (const Object* q = hits[n] ? &hits[n]->object() : nullptr; q && !inside; q = q->parent())
      inside = q == t.object;
    if (!inside) continue;
    t.tappable_seen = true;
    t.handler = engine::ui::pointer_handler(&hits[n]->object());
    t.point = points[n];
    if (t.kind == Kind::kCodeButton || t.kind == Kind::kCodeOk) {
      if (t.input != open_input) continue;
      if (t.kind == Kind::kCodeOk) ok = static_cast<int>(i);
      else buttons[t.button] = static_cast<int>(i);
      continue;
    }
    if (t.kind == Kind::kSlot) continue;  // selecting is part of the moves that use the selection
    Move m;
    m.target = static_cast<int>(i);
    for (int with : selections(t)) {
      m.with_item = with;
      out.push_back(m);
    }
  }
  if (open_input >= 0 && ok >= 0) {
    const game::inputsVars& in = com_->current_stage().inputsvs.at(static_cast<std::size_t>(open_input));
    const int faces = in.button_max > 0 ? in.button_max : 1;
    // The answer, where every face it asks for is on a button the panel shows, and one wrong code.
    Move right, wrong;
    right.ok = wrong.ok = ok;
    right.input = wrong.input = open_input;
    right.right = true;
    bool settable = in.ans.size() == 20;
    for (int b = 0; b < 10 && settable; ++b) {
      int face = std::stoi(in.ans.substr(static_cast<std::size_t>(2 * b), 2));
      auto it = buttons.find(b);
      if (it == buttons.end()) {
        if (face != 0) settable = false;  // a face no button can set
        continue;
      }
      if (face >= faces) settable = false;
      right.code.emplace_back(it->second, face);
    }
    if (settable) out.push_back(right);
    if (!buttons.empty()) {
      wrong.code.emplace_back(buttons.begin()->second, settable && right.code.front().second == 1 ? 2 % faces : 1 % faces);
      for (auto it = std::next(buttons.begin()); it != buttons.end(); ++it) wrong.code.emplace_back(it->second, 0);
      out.push_back(wrong);
    }
  }
  return out;
}

// The selections worth trying for a tap on a target. Taps that never look at the selection (arrows,
// zoom spots, close buttons) take the state as it is. For a click area, the stage's rule table
// tells: an item held selected matters only where it makes another row of that click the first
// whose condition holds than with nothing selected. In the item view and for the magnifier every
// held item is tried.
std::vector<int> Solver::selections(const Target& t) {
  game::pu_EscVars& st = com_->current_stage();
  std::vector<int> held;
  for (auto& [slot, target] : slot_targets_) {
    const int item = com_->pu_itemtblvs.at(static_cast<std::size_t>(slot)).sts;
    if (item >= 0) held.push_back(item);
  }
  if (t.kind == Kind::kItemView) {
    held.insert(held.begin(), -1);
    return held;
  }
  if (t.magnifier) return held;
  if (t.kind != Kind::kClick) return {kAsIs};
  std::vector<int> out{-1};
  const game::rules::Rules* rules = game::rules::rules_of_stage(static_cast<std::int8_t>(stage_));
  if (!rules || held.empty() || t.act < 0) return out;
  game::rules::Tap tap{*com_, *mgr_, st, static_cast<std::int8_t>(t.act), static_cast<std::int8_t>(t.click)};
  const std::int8_t was = com_->pu_comvs.actv_itemNo;
  auto first_row = [&](int with) {
    com_->pu_comvs.actv_itemNo = static_cast<std::int8_t>(with);
    for (std::size_t r = 0; r < rules->size(); ++r) {
      const game::rules::Rule& row = (*rules)[r];
      if (row.act == tap.act && row.click == tap.click && row.when(tap)) return static_cast<int>(r);
    }
    return -1;
  };
  const int plain = first_row(-1);
  for (int item : held)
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

bool Solver::tap_now(int target, Move& m, bool checked) {
  Target& t = targets_[static_cast<std::size_t>(target)];
  if (!checked && !reach(t)) return false;
  tap(t);
  m.taps.emplace_back(target, settle());
  return true;
}

void Solver::select(int item, Move& m) {
  const int now = com_->pu_comvs.actv_itemNo;
  if (item == now) return;
  // A slot tap selects its item, or takes the selection off the item already selected.
  const int holder = item >= 0 ? item : now;
  const int slot = com_->current_stage().itemsvs.at(static_cast<std::size_t>(holder)).itemtbl_no;
  auto it = slot_targets_.find(slot);
  if (it != slot_targets_.end()) tap_now(it->second, m, false);
}

// Carries out a move from the current state, noting every tap it takes.
void Solver::perform(Move& m) {
  m.taps.clear();
  if (m.target >= 0) {
    const Target& t = targets_[static_cast<std::size_t>(m.target)];
    if (m.with_item != kAsIs) select(m.with_item, m);
    // The first tap of a move was found reachable when the moves were listed.
    tap_now(m.target, m, m.taps.empty() && listed_here_);
    if (t.kind == Kind::kZoom && com_->pu_comvs.actv_zoomNo >= 0) {
      // A close-up is looked at and left: it changes nothing, and what can be done in it (the
      // inventory and the item view) can be done as well from the room it belongs to.
      zooms_seen_.insert(com_->pu_comvs.actv_zoomNo);
      for (std::size_t a = 0; a < targets_.size(); ++a)
        if (targets_[a].kind == Kind::kArrow && tap_now(static_cast<int>(a), m, false)) break;
    }
    if (m.with_item != kAsIs && com_->pu_comvs.actv_itemNo >= 0) select(-1, m);
    return;
  }
  m.presses.clear();
  for (auto& [target, face] : m.code) {
    const Target& t = targets_[static_cast<std::size_t>(target)];
    const game::inputsVars& in = com_->current_stage().inputsvs.at(static_cast<std::size_t>(m.input));
    const int faces = in.button_max > 0 ? in.button_max : 1;
    int now = com_->pu_comvs.inputButton.at(static_cast<std::size_t>(t.button));
    const int presses = ((face - now) % faces + faces) % faces;
    m.presses.push_back(presses);
    for (int p = 0; p < presses; ++p) tap_now(target, m, listed_here_);
  }
  tap_now(m.ok, m, listed_here_);
}

bool Solver::cleared() const {
  auto* a = mgr_->pu_GameoverPanel ? mgr_->pu_GameoverPanel->get<engine::Animator>() : nullptr;
  return a && a->get_bool("isShow");
}

std::string Solver::move_label(const Move& m) const {
  if (m.target >= 0) {
    std::string s = targets_[static_cast<std::size_t>(m.target)].path;
    if (m.with_item >= 0) s += " holding item " + std::to_string(m.with_item);
    return s;
  }
  std::string s = "code " + std::to_string(m.input) + ":";
  for (auto& [t, face] : m.code) s += " " + std::to_string(face);
  return s + (m.right ? "" : " (wrong)");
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
  f << "#! --size " << static_cast<int>(screen.x) << "x" << static_cast<int>(screen.y) << "\n";
  f << "# The shortest way through " << opt_.scene << ", found by escape --solve: " << way.size() - 1
    << " moves from the stage start.\n";
  f << "frames 2\ntap StartButton" << num << "\nseconds 0.5\nexpect /scene \"" << opt_.scene << "\"\n";
  for (std::size_t i = 1; i < way.size(); ++i) {
    Move m = nodes[static_cast<std::size_t>(way[i])].via;
    perform(m);
    f << "# " << i << ". " << move_label(m) << "\n";
    for (auto& [target, rest] : m.taps) {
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
  restore(start_snapshot_);
  std::vector<std::string> names;
  for (std::size_t i = 1; i < way.size(); ++i) {
    const game::pu_EscVars before = com_->current_stage();
    Move m = nodes[static_cast<std::size_t>(way[i])].via;
    perform(m);
    std::string step = game::hints::step_between(before, com_->current_stage(), com_->pu_comvs.last_click_actNo);
    if (cleared()) step = "clear";
    if (!step.empty()) names.push_back(step);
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

  std::vector<Node> nodes;
  std::unordered_map<std::string, int> seen;
  std::vector<bool> ever_held(20, false);

  auto add_state = [&](Snapshot&& s, int parent, const Move& via) -> int {
    std::string key = encode(s);
    auto it = seen.find(key);
    if (it != seen.end()) return it->second;
    int id = static_cast<int>(nodes.size());
    seen.emplace(std::move(key), id);
    Node n;
    n.parent = parent;
    n.via = via;
    n.depth = parent < 0 ? 0 : nodes[static_cast<std::size_t>(parent)].depth + 1;
    n.goal = cleared();
    for (std::size_t i = 0; i < 20; ++i)
      if (s.esc.items[i].sts >= 0) ever_held[i] = true;
    if (s.esc.zoom >= 0) zooms_seen_.insert(s.esc.zoom);
    for (auto& [i, o] : s.changed)
      if (!is_dirty_[i]) {
        is_dirty_[i] = true;
        dirty_.push_back(i);
      }
    n.snap = std::make_unique<Snapshot>(std::move(s));
    nodes.push_back(std::move(n));
    return id;
  };

  start_snapshot_ = capture();
  add_state(capture(), -1, Move{});
  std::size_t moves_tried = 0;
  for (std::size_t next = 0; next < nodes.size(); ++next) {
    if (nodes[next].goal) {
      nodes[next].snap.reset();
      continue;
    }
    if (next % 5000 == 0 && next > 0)
      std::fprintf(stderr, "solve: %zu states expanded of %zu found\n", next, nodes.size());
    std::unique_ptr<Snapshot> from = std::move(nodes[next].snap);
    restore(*from);
    std::vector<Move> ms = moves();
    listed_here_ = true;
    for (std::size_t k = 0; k < ms.size(); ++k) {
      if (k > 0) restore(*from);
      ++moves_tried;
      perform(ms[k]);
      Snapshot after = capture();
      int to = add_state(std::move(after), static_cast<int>(next), ms[k]);
      if (to != static_cast<int>(next) && ms[k].target >= 0) targets_[static_cast<std::size_t>(ms[k].target)].effect_seen = true;
      nodes[next].edges.push_back(to);
    }
  }
  listed_here_ = false;
  const double seconds = std::chrono::duration<double>(clock::now() - t0).count();

  // Distance to the clear, backwards over the edges.
  const std::size_t count = nodes.size();
  std::vector<std::vector<int>> back(count);
  for (std::size_t i = 0; i < count; ++i)
    for (int to : nodes[i].edges) back[static_cast<std::size_t>(to)].push_back(static_cast<int>(i));
  std::vector<int> dist(count, -1);
  std::deque<int> q;
  for (std::size_t i = 0; i < count; ++i)
    if (nodes[i].goal) {
      dist[i] = 0;
      q.push_back(static_cast<int>(i));
    }
  while (!q.empty()) {
    int s = q.front();
    q.pop_front();
    for (int p : back[static_cast<std::size_t>(s)])
      if (dist[static_cast<std::size_t>(p)] < 0) {
        dist[static_cast<std::size_t>(p)] = dist[static_cast<std::size_t>(s)] + 1;
        q.push_back(p);
      }
  }

  std::printf("%s: %zu states, %zu moves tried, %.2f s\n", opt_.scene.c_str(), count, moves_tried, seconds);
  int goal = -1;
  for (std::size_t i = 0; i < count; ++i)
    if (nodes[i].goal && (goal < 0 || nodes[i].depth < nodes[static_cast<std::size_t>(goal)].depth)) goal = static_cast<int>(i);
  std::vector<int> way;
  if (goal >= 0) {
    for (int s = goal; s >= 0; s = nodes[static_cast<std::size_t>(s)].parent) way.push_back(s);
    std::reverse(way.begin(), way.end());
    std::printf("clear: %zu moves\n", way.size() - 1);
    for (std::size_t i = 1; i < way.size(); ++i)
      std::printf("  %zu. %s\n", i, move_label(nodes[static_cast<std::size_t>(way[i])].via).c_str());
  } else {
    std::printf("clear: never\n");
  }

  // Soft-locks: reachable states without a way to the clear; the way into each first one.
  std::size_t locks = 0;
  std::vector<int> entries;
  for (std::size_t i = 0; i < count; ++i) {
    if (dist[i] >= 0) continue;
    ++locks;
    int p = nodes[i].parent;
    if (p >= 0 && dist[static_cast<std::size_t>(p)] >= 0) entries.push_back(static_cast<int>(i));
  }
  std::printf("soft-locks: %zu states, %zu ways in\n", goal >= 0 ? locks : 0, goal >= 0 ? entries.size() : 0);
  if (goal >= 0)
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
      int z = -1;
      try {
        z = std::stoi(t.object->name().substr(10, 2));
      } catch (...) {
      }
      if (!zooms_seen_.count(z)) std::printf("zoom view never shown: %s\n", t.path.c_str());
    }
  std::map<int, bool> action_alive;
  for (auto& t : targets_)
    if (t.kind == Kind::kClick) {
      const Object* w = t.object->parent() ? t.object->parent()->parent() : nullptr;
      if (!w || w->name().size() < 6) continue;
      int a = std::atoi(w->name().substr(3, 3).c_str());
      action_alive[a] = action_alive[a] || t.effect_seen;
    }
  for (auto& [a, alive] : action_alive)
    if (!alive) std::printf("action never reached: %d\n", a);
  const int item_columns = com_->pu_comvs.item_chip_Col_Width;
  for (int i = 0; i < item_columns && i < 20; ++i)
    if (!ever_held[static_cast<std::size_t>(i)]) std::printf("item never held: %d\n", i);

  if (goal >= 0) check_hint_steps(nodes, way);
  if (opt_.out && goal >= 0) write_replay(nodes, way, *opt_.out);
  return goal >= 0 && locks == 0 && !hints_missing_ ? 0 : 1;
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
