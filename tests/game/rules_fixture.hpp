// The rule test scene of one stage (tests/fixtures/rules), started as the title starts a stage,
// with short ways to tap a click area as a player would, to set up the inventory and inputs, and
// to read the state of the stage.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"
#include "game/core/com_obj.hpp"
#include "game/core/pref_store.hpp"
#include "game/stage/game_mgr.hpp"
#include "support/harness.hpp"

namespace game::rules_test {

class RuleScene {
 public:
  // The scene of the stage; the stage number is set before the manager's start sequence runs
  // in the first frame, as the title sets it before it loads the scene.
  explicit RuleScene(int stage) : h(testing_support::fixtures_dir() + "/rules", scene_name(stage)) {
    com().pu_comvs.actv_gameNo = static_cast<std::int8_t>(stage);
    h.frames();
    h.sounds();
    h.log_lines();
  }

  static std::string scene_name(int stage) {
    char name[16];
    std::snprintf(name, sizeof name, "Game%02d", stage);
    return name;
  }
  // The fixture puts actions 0-12 in room 0, 13-25 in room 1, 26-38 in room 2, 39-49 in room 3.
  static std::int8_t room_of(int act) { return static_cast<std::int8_t>(act / 13); }
  static std::string click_path(int act, int click) {
    char path[64];
    std::snprintf(path, sizeof path, "Act%03d_Mask/ActAreaObject/Click%02d_RI", act, click);
    return path;
  }

  // A player's tap on click area `click` of action `act`, turning to the action's room first
  // (which closes temporary views, as any room change does). "" when it reached the area.
  std::string tap(int act, int click) {
    if (st().act_roomNo != room_of(act) || cv().actv_zoomNo >= 0) mgr().pu_Esc_RoomMove(room_of(act));
    return h.tap(click_path(act, click));
  }
  // A pointer-down straight to a click area, past the hit test (for areas the scene hides).
  void fire(engine::Object& area) { area.get<engine::EventTrigger>()->pointer_down({}); }
  void fire(int act, int click) { fire(obj(click_path(act, click))); }

  void give(int item) { ASSERT_EQ(com().pu_esc_item_get(static_cast<std::int8_t>(item)), 0) << "item " << item; }
  void select(int item) { mgr().pu_Esc_Itemtbl_Select(it(item).itemtbl_no); }
  void solve(int input) { st().inputsvs.at(static_cast<std::size_t>(input)).sts = -1; }
  // Turns to the action's room and shows chip `chip` of it for the moment, as an earlier tap on
  // it would have.
  void show_chip(int a, int chip) {
    if (st().act_roomNo != room_of(a)) mgr().pu_Esc_RoomMove(room_of(a));
    act(a).sts_tmp = static_cast<std::int8_t>(chip);
    mgr().pu_Esc_ActionReView(static_cast<std::int8_t>(a), 0);
  }
  void close_views() {
    mgr().Button_ItemExit();
    mgr().Button_MsgExit();
    h.frames();
  }

  ComObj& com() { return *ComObj::singleton; }
  GameMgr& mgr() { return *GameMgr::singleton; }
  pu_EscVars& st() { return com().current_stage(); }
  pu_commonVars& cv() { return com().pu_comvs; }
  actsVars& act(int n) { return st().actsvs.at(static_cast<std::size_t>(n)); }
  itemsVars& it(int n) { return st().itemsvs.at(static_cast<std::size_t>(n)); }
  std::vector<std::string> sounds() { return h.sounds(); }
  std::vector<std::string> log() { return h.log_lines(); }

  // Any object of the scene by name, then a child path.
  engine::Object& obj(const std::string& path) {
    const auto slash = path.find('/');
    engine::Object* o = engine::World::get().find_any(path.substr(0, slash));
    if (o && slash != std::string::npos) o = o->find_child(path.substr(slash + 1));
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  engine::Object& sheet(int act) { return *mgr().pu_My_ActAreaObject_trns.at(static_cast<std::size_t>(act)); }
  // The chip an action's sheet shows now.
  int chip_shown(int act) {
    const actsVars& a = this->act(act);
    return static_cast<int>((a.initial_x - sheet(act).local_position.x) / a.width + 0.5f);
  }
  bool shown(const std::string& panel) { return obj(panel).get<engine::Animator>()->get_bool("isShow"); }
  // "GmLev" as stored, "-" when nothing is (a missing key loads, and is kept, as its default).
  std::string stored_progress() { return PrefStore::LoadString("GmLev", "-"); }

  testing_support::Harness h;
};

// Gives action `a` the lasting state and draws it, as the rules before it would have.
inline void put_state(RuleScene& s, int a, int state) {
  s.act(a).sts = static_cast<std::int8_t>(state);
  s.act(a).sts_tmp = static_cast<std::int8_t>(state);
  s.mgr().pu_Esc_ActionReView(static_cast<std::int8_t>(a), 0);
}

}  // namespace game::rules_test
