// The action rules of stage 2 (scene "Game02"): four releases counted in action 24 and one in
// action 23, then the exit of action 48, which waits for both counts. Actions 19 and 43 lead to
// the side room 4. The last stage records no progress.
#include "game/rules/rule_table.hpp"

namespace game::rules {

namespace {
const char* const free1 = "Sprites/esc/stage02/movie/free1";
const char* const free2 = "Sprites/esc/stage02/movie/free2";
}  // namespace

// One line per row of the stage's tables, so that the two can be read side by side.
// clang-format off
const Rules& stage2_rules() {
  static const Rules rules = table({
      // Code-locked boxes: action, input k, item n.
      code_locked_box(0, 2, 0),
      code_locked_box(1, 3, 2),
      code_locked_box(2, 5, 4),
      code_locked_box(3, 8, 6),
      code_locked_box(4, 9, 7, {get_item(7), discard(1), mark_taken(7)}),
      code_locked_box({5, 6, 7, 8, 9}, 5, 0),
      code_locked_box(10, 4, 4),
      code_locked_box(12, 1, 1),
      code_locked_box(13, 0, 3),
      code_locked_box(15, 4, 7),
      code_locked_box(16, 3, 9),
      code_locked_box({17, 18}, 5, 0),

      // Cages with a code lock: action, input k, item n, release picture, counter and what
      // follows the release.
      cage(25, code_lock(0), 1, {free1, 24, counter_not_redrawn}),
      cage(26, code_lock(1), 3, {free1, 24, counter_not_redrawn}),
      cage(28, code_lock(4), 9, {free1, 24, counter_redrawn}),
      cage(29, code_lock(7), 9, {free2, 23, counter_not_redrawn}),

      // Other actions: action, click, condition, steps.
      on(11, 0, always, {sound("se_OpenWood"), show_chip(1)}),
      on(11, 1, always, {sound("se_OpenWood"), show_chip(0)}),
      on(14, 1, always, {sound("se_OpenWood"), show_chip(2)}),
      on(14, 2, always, {sound("se_OpenWood"), show_chip(1)}),
      on(14, 5, always, {take_item(6)}),
      on(14, 7, item_selected(2) && item_in_state(2, 3), {use_up(2), unselect(), sound("se_Jya"), set_state(1)}),
      on(14, 7, otherwise, {refuse()}),
      on(19, 0, click_bit_set(9), {sound("se_OpenWood"), show_chip(1)}),
      on(19, 0, otherwise, {refuse()}),
      on(19, 1, always, {sound("se_OpenWood"), show_chip(0)}),
      on(19, 4, always, {move_to_room(4)}),
      on(19, 9, item_selected(5), {unselect(), sound("se_KeyOpen"), set_click_bit(9), redraw_action(19)}),
      on(19, 9, otherwise, nothing),
      on(27, 0, input_solved(6), {sound("se_OpenMetal"), set_state(1)}),
      on(27, 0, otherwise, {refuse()}),
      on(27, 1, always, {release(free1, 24), set_state(2)}),
      on(27, 8, always, {open_input(6)}),
      on(30, 5, item_selected(6) && item_held(5), {unselect(), raise_item(5, 1), sound("se_ItemGet"), set_state(-9)}),
      on(31, 5, item_selected(6) && item_held(5), {unselect(), raise_item(5, 2), sound("se_ItemGet"), set_state(-9)}),
      on(32, 5, item_selected(6) && item_held(5), {unselect(), raise_item(5, 4), sound("se_ItemGet"), set_state(-9)}),
      on({30, 31, 32}, 5, otherwise, nothing),
      on(33, 5, item_selected(7), {get_item(8), unselect(), discard(7), mark_taken(8), set_state(-9)}),
      on(33, 5, otherwise, nothing),
      on(39, 5, always, {take_item(5), set_state(2)}),
      on(40, 0, item_selected(1) && item_in_state(1, 1), {unselect(), sound("se_Water"), show_chip(2), raise_item(1, 1), show_item(1)}),
      on(40, 0, otherwise, nothing),
      on(40, 1, item_selected(6), {unselect(), sound("se_Screw"), set_state(2)}),
      on(40, 1, otherwise, {sound("se_Jya"), show_chip(0)}),
      on(40, 2, always, {sound("se_Jya"), set_state(3)}),
      on(40, 3, item_selected(9), {use_up(9), unselect(), sound("se_Move"), set_state(4), discard(1), discard(3), discard(4), discard(6)}),
      on(40, 3, otherwise, nothing),
      on(40, 4, always, {sound("se_Jya"), set_state(5)}),
      on(40, 6, always, {sound("se_Jya"), set_state(6)}),
      on(41, 0, item_selected(2), {unselect(), sound("se_OpenMetal"), set_state(1)}),
      on(41, 0, otherwise, nothing),
      on(41, 1, always, {sound("se_Jya"), set_state(2)}),
      on(41, 5, always, {take_item(3)}),
      on(42, 0, item_selected(2), {unselect(), sound("se_OpenMetal"), set_state(1)}),
      on(42, 0, otherwise, nothing),
      on(42, 1, always, {sound("se_Jya"), show_chip(0)}),
      on(43, 0, item_selected(2), {unselect(), sound("se_OpenMetal"), set_state(1)}),
      on(43, 0, otherwise, nothing),
      on(43, 1, item_selected(7), {unselect(), sound("se_OpenMetal"), set_state(2)}),
      on(43, 1, otherwise, nothing),
      on(43, 7, always, {move_to_room(4)}),
      on(44, 0, item_selected(2), {unselect(), sound("se_OpenMetal"), set_state(1)}),
      on(45, 0, item_selected(2), {unselect(), sound("se_OpenMetal"), set_state(1)}),
      on({44, 45}, 0, otherwise, nothing),
      on(46, 0, item_selected(4), {use_up(4), unselect(), sound("se_OpenMetal"), set_state(1), count_up(39)}),
      on(46, 0, otherwise, nothing),
      on(48, 0, item_selected(9) && item_in_state(9, 3), {use_up(9), unselect(), sound("se_Move"), set_state(1)}),
      on(48, 0, otherwise, nothing),
      on(48, 7, action_in_state(24, 4) && action_in_state(23, 1), {sound("se_Ending"), show_stage_clear_panel()}),
      on(48, 7, otherwise, nothing),
      on(49, 0, always, {sound("se_Paper"), show_chip(1)}),
      on(49, 1, always, {sound("se_Paper"), show_chip(2)}),
      on(49, 2, always, {sound("se_Cloth"), show_chip(0)}),
  });
  return rules;
}

// The item view: item, picture state, condition, steps (raise_item(n, 1) moves the tapped item on
// to its next picture).
const ItemViewRules& stage2_item_view_rules() {
  static const ItemViewRules rules = {
      {1, 0, always, {sound("se_Paper"), raise_item(1, 1)}},
      {1, 1, item_selected(4), {unselect(), sound("se_Cut"), raise_item(1, 1)}},
      {2, 0, item_selected(4), {unselect(), sound("se_Cut"), raise_item(2, 1)}},
      {2, 1, always, {sound("se_ItemGet"), raise_item(2, 1)}},
      {2, 2, item_selected(3), {unselect(), sound("se_Jya"), raise_item(2, 1)}},
      {3, 0, always, {unselect(), sound("se_Jya"), raise_item(3, 1)}},
      // Item 6 is used up whether it is selected or not.
      {5, 0, always, {use_up(6), unselect(), sound("se_Jya"), raise_item(5, 1)}},
      {5, 1, item_selected(7), {use_up(7), unselect(), sound("se_OpenMetal"), raise_item(5, 1)}},
      {5, 2, always, {remove_or_stop(5), unselect(), get_item(8), show_item(8)}},
      {9, 0, item_selected(8), {use_up(8), unselect(), sound("se_Jya"), raise_item(9, 1)}},
      {9, 1, item_selected(3), {use_up(3), unselect(), sound("se_Jya"), raise_item(9, 1)}},
      {9, 2, item_selected(2), {unselect(), sound("se_OpenMetal"), raise_item(9, 1)}},
  };
  return rules;
}
// clang-format on

}  // namespace game::rules
