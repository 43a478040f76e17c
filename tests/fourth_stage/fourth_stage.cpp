// The fourth stage's row and rules: a code-locked box gives a key, the key opens a cage, and the
// door lets the player out once its bird is free. Added to the game's stages as the program starts.
#include "game/rules/rule_table.hpp"
#include "game/rules/stages.hpp"
#include "tests/fourth_stage/fourth_stage_tables.hpp"

namespace fourth_stage {

namespace {

using namespace game::rules;

const Rules& stage_rules() {
  static const Rules rules = table({
      code_locked_box(0, 0, 0),
      cage(25, key_lock(0), 1, {"Sprites/esc/movie/freethebird", 24, counter_not_redrawn}),
      on(19, 4, action_in_state(24, 1), stage_clear()),
  });
  return rules;
}

// In the item view, a tap on the key shows the mark on its tag.
const ItemViewRules& item_view_rules() {
  static const ItemViewRules rules = {
      {0, 0, always, {sound("se_Jya"), raise_item(0, 1)}},
  };
  return rules;
}

[[maybe_unused]] const int kNumber =
    game::add_stage({"Game03", &tables(), stage_rules, item_view_rules, nullptr, false});

}  // namespace

}  // namespace fourth_stage
