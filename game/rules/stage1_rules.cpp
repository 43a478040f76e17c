// The action rules of stage 1 (scene "Game01"): five releases (actions 25 to 29), counted in
// action 24, then the exit of action 19, which waits for exactly five. Action 43 leads to the side
// room 4.
#include "game/rules/rule_table.hpp"

namespace game::rules {

namespace {
const char* const free_picture = "Sprites/esc/stage01/movie/free";
}  // namespace

// One line per row of the stage's tables, so that the two can be read side by side.
// clang-format off
const Rules& stage1_rules() {
  static const Rules rules = table({
      // Code-locked boxes: action, input k, item n.
      code_locked_box(0, 0, 0),
      code_locked_box(1, 2, 2),
      code_locked_box(2, 5, 5),
      code_locked_box(3, 6, 7),
      code_locked_box({4, 5, 6, 7, 8, 9}, 5, 0),
      code_locked_box(10, 4, 4),
      code_locked_box(12, 1, 1),
      code_locked_box(13, 0, 3),
      code_locked_box(15, 4, 7),
      code_locked_box(16, 3, 9),
      code_locked_box({17, 18}, 5, 0),

      // Cages with a code lock: action, input k, item n, release and what follows it.
      cage(25, code_lock(1), 1, {free_picture, 24, counter_not_redrawn}),
      cage(26, code_lock(3), 3, {free_picture, 24, counter_not_redrawn}),
      cage(28, code_lock(7), 9, {free_picture, 24, counter_redrawn}),

      // Other actions: action, click, condition, steps.
      on(11, 0, always, {sound("se_OpenWood"), show_chip(1)}),
      on(11, 1, always, {sound("se_OpenWood"), show_chip(0)}),
      on(14, 1, always, {sound("se_OpenWood"), show_chip(2)}),
      on(14, 2, always, {sound("se_OpenWood"), show_chip(1)}),
      on(14, 5, always, {take_item(6)}),
      on(14, 7, item_selected(2) && item_in_state(2, 3), {use_up(2), unselect(), sound("se_Jya"), set_state(1)}),
      on(14, 7, otherwise, {refuse()}),
      on(19, 0, input_solved(8), {sound("se_OpenWood"), show_chip(1)}),
      on(19, 0, otherwise, {refuse()}),
      on(19, 1, always, {sound("se_OpenWood"), show_chip(0)}),
      on(19, 4, action_in_state(24, 5), stage_clear()),
      on(19, 8, always, {open_input(8)}),
      on(27, 0, item_selected(4), {sound("se_Cut"), set_state(1)}),
      on(27, 0, otherwise, nothing),
      on(27, 1, always, {sound("se_OpenMetal"), set_state(2)}),
      on(27, 2, always, {release(free_picture, 24), set_state(3)}),
      on(29, 0, item_selected(8), {use_up(8), unselect(), sound("se_OpenMetal"), set_state(1)}),
      on(29, 0, otherwise, {refuse()}),
      on(29, 1, always, {release(free_picture, 24), set_state(2)}),
      on(40, 0, always, {sound("se_Jya"), show_chip(1)}),
      on(40, 1, item_selected(6), {unselect(), sound("se_Screw"), set_state(2)}),
      on(40, 1, otherwise, {sound("se_Jya"), show_chip(0)}),
      on(40, 2, always, {sound("se_Jya"), set_state(3)}),
      on(40, 3, item_selected(9), {use_up(9), unselect(), sound("se_Move"), set_state(4), discard(1), discard(3), discard(6)}),
      on(40, 3, otherwise, nothing),
      on(40, 4, always, {sound("se_Jya"), set_state(5)}),
      on(40, 6, always, {sound("se_Jya"), set_state(6)}),
      on(41, 0, item_selected(3), {unselect(), sound("se_Jya"), set_state(1)}),
      on(41, 0, otherwise, nothing),
      on(41, 1, always, {sound("se_Jya"), set_state(2)}),
      on(42, 0, always, {sound("se_Jya"), show_chip(1)}),
      on(42, 1, always, {sound("se_Jya"), show_chip(0)}),
      on(43, 0, item_selected(6), {unselect(), sound("se_Screw"), set_state(1)}),
      on(43, 0, otherwise, nothing),
      on(43, 1, item_selected(7), {unselect(), sound("se_OpenMetal"), set_state(2)}),
      on(43, 1, otherwise, nothing),
      on(43, 7, always, {move_to_room(4)}),
      on(44, 0, item_selected(5) && item_in_state(5, 1), {raise_item(5, 1), unselect(), sound("se_Water"), set_state(1)}),
      on(44, 0, otherwise, nothing),
      on(49, 0, always, {sound("se_Paper"), show_chip(1)}),
      on(49, 1, always, {sound("se_Cloth"), show_chip(0)}),
  });
  return rules;
}

// The item view: item, picture state, condition, steps (raise_item(n, 1) moves the tapped item on
// to its next picture).
const ItemViewRules& stage1_item_view_rules() {
  static const ItemViewRules rules = {
      {1, 0, always, {sound("se_Paper"), raise_item(1, 1)}},
      {1, 1, item_selected(4), {unselect(), sound("se_Cut"), raise_item(1, 1)}},
      {2, 0, item_selected(4), {unselect(), sound("se_Cut"), raise_item(2, 1)}},
      {2, 1, always, {sound("se_ItemGet"), raise_item(2, 1)}},
      {2, 2, item_selected(3), {unselect(), sound("se_Jya"), raise_item(2, 1)}},
      {5, 0, item_selected(0), {use_up(0), unselect(), sound("se_Jya"), raise_item(5, 1)}},
      {5, 1, item_selected(7), {use_up(7), unselect(), sound("se_OpenMetal"), raise_item(5, 1)}},
      {5, 2, always, {remove_or_stop(5), unselect(), get_item(8), show_item(8), sound("se_ItemGet")}},
  };
  return rules;
}
// clang-format on

}  // namespace game::rules
