// The stage fixture scene as the items tests use it: the common object and the stage manager
// started, with helpers to hold items, add item view areas and code-input buttons the scene lacks,
// and fire a listener without the hit test.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "game/core/com_obj.hpp"
#include "game/items/esc_input_btn_click.hpp"
#include "game/items/esc_item_click.hpp"
#include "game/stage/game_mgr.hpp"
#include "support/harness.hpp"

namespace game::items_test {

inline std::string two(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n % 100);
  return b;
}

class StageScene {
 public:
  StageScene() : h(testing_support::fixtures_dir() + "/stage", "Fixture") {}

  // Runs the first frame, in which the stage manager binds and measures the scene.
  void begin() {
    h.frames();
    h.sounds();
    h.log_lines();
  }
  // Panels slide in and out over 0.2 s of real time.
  void settle() { h.frames(20); }

  ComObj& com() { return *ComObj::singleton; }
  GameMgr& mgr() { return *GameMgr::singleton; }
  pu_EscVars& stage() { return com().current_stage(); }
  pu_commonVars& comvs() { return com().pu_comvs; }
  itemsVars& item(int n) { return stage().itemsvs.at(static_cast<std::size_t>(n)); }
  std::int8_t slot(int k) { return com().pu_itemtblvs.at(static_cast<std::size_t>(k)).sts; }

  // Puts the items into the inventory in this order (lowest empty slot each time).
  void hold(std::initializer_list<int> items) {
    for (int n : items) ASSERT_EQ(com().pu_esc_item_get(static_cast<std::int8_t>(n)), 0) << "item " << n;
  }
  void select(int n) { mgr().pu_Esc_Itemtbl_Select(item(n).itemtbl_no); }

  bool shown(const std::string& panel) {
    engine::Object* p = engine::World::get().find_any(panel);
    return p && p->get<engine::Animator>()->get_bool("isShow");
  }

  // The pointer-down entries of the object at `path`, as a tap that reached it would run them.
  void fire(const std::string& path) {
    engine::Object* o = h.find(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_NE(o->get<engine::EventTrigger>(), nullptr) << path;
    o->get<engine::EventTrigger>()->pointer_down({});
  }

  // A tappable area of the item view for `item` in picture state `state`, laid over its chip
  // like the scene's own "Item_Click_01_00".
  std::string add_item_area(int item, int state) {
    engine::Object* sheet = engine::World::get().find_any("Item_AreaObject");
    const std::string name = "Item_Click_" + two(item) + "_" + two(state);
    const float w = sheet->parent()->size.x, hgt = sheet->parent()->size.y;
    engine::Object& area = sheet->add_child(name);
    area.size = {w * 0.8f, hgt * 0.8f};
    area.local_position = {-sheet->size.x / 2 + w * (float(item) + 0.5f),
                           sheet->size.y / 2 - hgt * (float(state) + 0.5f), 0};
    engine::Object& mid = area.add_child("Item_Click_Area");
    mid.size = area.size;
    engine::Object& ri = mid.add_child("Item_RI");
    ri.size = area.size;
    ri.add<engine::Image>();
    ri.add<Esc_ItemClickBaseListener>();
    engine::World::get().wake_subtree(ri);
    return name + "/Item_Click_Area/Item_RI";
  }

  // A code-input button window with ten faces (5 x 2), added before the first frame so that the
  // stage manager measures it. (x, y) is its place on the input sheet.
  std::string add_input_button(int input, int button, float x, float y) {
    engine::Object* sheet = engine::World::get().find_any("Input_AreaObject");
    const std::string name = "Input_Btn_" + two(input) + "_" + two(button) + "_Mask";
    engine::Object& window = sheet->add_child(name);
    window.size = {60, 60};
    window.local_position = {x, y, 0};
    window.add<engine::Image>();
    window.add<engine::Mask>();
    engine::Object& faces = window.add_child("Input_BtnAreaObject");
    faces.size = {300, 120};
    faces.local_position = {120, -30, 0};
    faces.add<engine::Image>();
    engine::Object& ri = faces.add_child("Input_Btn_RI");
    ri.size = faces.size;
    ri.add<engine::Image>();
    ri.add<Esc_InputBtnClickBaseListener>();
    engine::World::get().wake_subtree(ri);
    return name + "/Input_BtnAreaObject/Input_Btn_RI";
  }

  testing_support::Harness h;
};

}  // namespace game::items_test
