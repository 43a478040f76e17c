// The action rules of stage 0 (scene "Game00"): free three birds from their cages, counted in
// action 24, then leave through one of the two exits, which wait for exactly three.
#include "game/rules/rule_table.hpp"

namespace game::rules {

namespace {
// Every cage of this stage releases a bird: the same picture, counted in action 24.
const ReleaseOf bird{"Sprites/esc/movie/freethebird", 24, counter_not_redrawn};

// A key has done its last job once its cage has let the bird go (state 2). Nothing else uses a
// key up, so seven items held could leave no slot for the projector or the scissors for good; a
// full inventory lets go of such a key for the item being taken instead (every click 5 takes one).
Rules making_room(Rules rows) {
  const std::vector<SpentItem> spent_keys{{3, 25, 2}, {5, 27, 2}, {7, 28, 2}};
  for (Rule& row : rows)
    if (row.click == 5) row.steps.insert(row.steps.begin(), make_room(spent_keys));
  return rows;
}
}  // namespace

// One line per row of the stage's tables, so that the two can be read side by side.
// clang-format off
const Rules& stage0_rules() {
  static const Rules rules = making_room(table({
      // Code-locked boxes: action, input k, item n.
      code_locked_box(0, 0, 0),
      code_locked_box(1, 2, 2),
      code_locked_box(2, 5, 5),
      code_locked_box(3, 6, 7),
      code_locked_box({4, 5, 6, 7, 8, 9, 10}, 5, 0),
      code_locked_box(12, 1, 1),
      code_locked_box(13, 0, 3),
      code_locked_box(14, 2, 5),
      code_locked_box(15, 4, 7),
      code_locked_box(16, 3, 9),
      code_locked_box({17, 18}, 5, 0),

      // Cages: action, key item k (click 0), item n (click 5).
      cage(25, key_lock(3), 4, bird),
      cage(26, key_lock(3), 4, bird),
      cage(27, key_lock(5), 6, bird),
      cage(28, key_lock(7), 8, bird),
      cage(29, key_lock(3), 4, bird),

      // Other actions: action, click, condition, steps.
      on(11, 0, always, {sound("se_OpenWood"), show_chip(1)}),
      on(11, 1, always, {sound("se_OpenWood"), show_chip(0)}),
      on(19, 0, input_solved(8), {sound("se_OpenWood"), show_chip(1)}),
      on(19, 0, otherwise, {refuse()}),
      on(19, 1, always, {sound("se_OpenWood"), show_chip(0)}),
      on(19, 4, action_in_state(24, 3), stage_clear()),
      on(19, 8, always, {open_input(8)}),
      on(40, 0, item_selected(0), {sound("se_OpenMetal"), set_state(1)}),
      on(40, 0, otherwise, nothing),
      on(40, 5, always, {take_item(2)}),
      on(41, 0, item_selected(1) && item_in_state(1, 2), {use_up(1), unselect(), sound("se_Move"), set_state(1)}),
      on(41, 0, otherwise, nothing),
      on(42, 0, item_selected(4), {use_up(4), unselect(), sound("se_Cut"), set_state(1)}),
      on(42, 1, item_selected(6), {use_up(6), unselect(), sound("se_Jya"), set_state(2)}),
      on(42, 2, item_selected(8), {use_up(8), unselect(), sound("se_Jya"), set_state(3)}),
      on(42, {0, 1, 2}, otherwise, nothing),
      on(43, 0, item_selected(9), {use_up(9), unselect(), sound("se_Jya"), set_state(1)}),
      on(43, 0, otherwise, nothing),
      on(43, 1, always, {sound("se_Move"), set_state(2)}),
      on(43, 2, action_in_state(24, 3), stage_clear()),
      on(49, 0, always, {sound("se_Paper"), show_chip(1)}),
      on(49, 1, always, {sound("se_Cloth"), show_chip(0)}),
  }));
  return rules;
}

// The item view: item, picture state, condition, steps (raise_item(n, 1) moves the tapped item on
// to its next picture).
const ItemViewRules& stage0_item_view_rules() {
  static const ItemViewRules rules = {
      {1, 0, item_selected(2), {use_up(2), unselect(), sound("se_Jya"), raise_item(1, 1)}},
      {1, 1, item_selected(0), {use_up(0), unselect(), sound("se_OpenMetal"), raise_item(1, 1)}},
      {3, 0, action_in_state(24, 3), {sound("se_Jya"), raise_item(3, 1)}},
      {5, 0, action_in_state(24, 3), {sound("se_Jya"), raise_item(5, 1)}},
      {7, 0, action_in_state(24, 3), {sound("se_Jya"), raise_item(7, 1)}},
  };
  return rules;
}
// clang-format on

}  // namespace game::rules
