// The stage fixture scene started, as the stage manager's tests use it, with short ways to the
// state and to the scene objects (active or not).
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "game/core/com_obj.hpp"
#include "game/stage/game_mgr.hpp"
#include "support/harness.hpp"

namespace game::stage_test {

class StageTest : public ::testing::Test {
 protected:
  testing_support::Harness h{testing_support::fixtures_dir() + "/stage", "Fixture"};

  // The first frame runs the manager's start sequence.
  void SetUp() override {
    h.frames();
    h.log_lines();
    h.sounds();
  }

  ComObj& com() { return *ComObj::singleton; }
  GameMgr& mgr() { return *GameMgr::singleton; }
  pu_EscVars& st() { return com().current_stage(); }
  pu_commonVars& cv() { return com().pu_comvs; }
  actsVars& act(int n) { return st().actsvs.at(static_cast<std::size_t>(n)); }

  // Any object of the scene by name, then a child path ("Act000_Mask/ActAreaObject").
  engine::Object& obj(const std::string& path) {
    const auto slash = path.find('/');
    engine::Object* o = engine::World::get().find_any(path.substr(0, slash));
    if (o && slash != std::string::npos) o = o->find_child(path.substr(slash + 1));
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  bool shown(const std::string& panel) { return obj(panel).get<engine::Animator>()->get_bool("isShow"); }
};

inline ::testing::AssertionResult at(const engine::Object& o, float x, float y) {
  const engine::Vec3 p = o.local_position;
  if (p.x == x && p.y == y && p.z == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << o.name() << " is at (" << p.x << ", " << p.y << ", " << p.z << "), expected ("
                                       << x << ", " << y << ", 0)";
}

}  // namespace game::stage_test
