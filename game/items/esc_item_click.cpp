// The item view rules: one table row per stage, item and picture state, each with a condition
// and a list of small named steps run in order. A step that fails stops the row.
#include "game/items/esc_item_click.hpp"

#include <string>
#include <vector>

#include "engine/sys/log.hpp"
#include "game/core/com_obj.hpp"
#include "game/items/tap_guard.hpp"
#include "game/stage/game_mgr.hpp"
#include "game/stage/name_parse.hpp"

namespace game {
namespace {

// What one tap works on: the tapped item and the state of its stage.
struct Tap {
  ComObj& com;
  GameMgr& mgr;
  pu_EscVars& stage;
  std::int8_t item;
};

void log_check(const std::string& what, std::int8_t sts) {
  engine::log::write("Esc_ItemClickBaseListener lo_clickrtn() ★★★Have To Check★★★ " + what +
                     " sts:" + std::to_string(static_cast<int>(sts)));
}

// clang-format off
// ---- conditions ----

struct Condition {
  bool (*holds)(const Tap&, std::int8_t);
  std::int8_t value;
};

bool holds_always(const Tap&, std::int8_t) { return true; }
bool holds_selected(const Tap& t, std::int8_t n) { return t.com.pu_comvs.actv_itemNo == n; }
bool holds_counter_24(const Tap& t, std::int8_t v) { return t.stage.actsvs.at(24).sts == v; }

constexpr Condition none() { return {holds_always, 0}; }
constexpr Condition selected(int n) { return {holds_selected, static_cast<std::int8_t>(n)}; }
// The release counter of the stage (action 24) stands at v.
constexpr Condition counter_24_at(int v) { return {holds_counter_24, static_cast<std::int8_t>(v)}; }

// ---- steps: each returns whether the row goes on ----

struct Step {
  bool (*run)(Tap&, const Step&);
  std::int8_t n;
  const char* sound;
};

bool run_use_up(Tap& t, const Step& s) {
  const std::int8_t sts = t.com.pu_esc_item_del(s.n);
  if (sts != 0) log_check("pu_esc_item_del", sts);
  return sts == 0;
}
bool run_remove_quietly(Tap& t, const Step& s) { return t.com.pu_esc_item_del(s.n) == 0; }
bool run_unselect(Tap& t, const Step&) {
  t.mgr.pu_Esc_Itemtbl_UnSelect();
  return true;
}
bool run_sound(Tap& t, const Step& s) {
  t.com.audioPlaySE(s.sound);
  return true;
}
bool run_advance(Tap& t, const Step&) {
  itemsVars& item = t.stage.itemsvs.at(at_index(t.item));
  item.sts = as_int8(item.sts + 1);
  t.mgr.pu_Esc_ItemReView(t.item);
  return true;
}
bool run_gain(Tap& t, const Step& s) {
  const std::int8_t sts = t.com.pu_esc_item_get(s.n);
  if (sts != 0) log_check("pu_esc_item_get", sts);
  return sts == 0;
}
bool run_show(Tap& t, const Step& s) {
  t.mgr.Button_ItemPanelShow(s.n);
  return true;
}

constexpr std::int8_t i8(int n) { return static_cast<std::int8_t>(n); }
// Remove item n; a failure writes the check line and stops.
constexpr Step use_up(int n) { return {run_use_up, i8(n), nullptr}; }
// Remove item n; a failure stops without a line.
constexpr Step remove_quietly(int n) { return {run_remove_quietly, i8(n), nullptr}; }
constexpr Step unselect() { return {run_unselect, 0, nullptr}; }
constexpr Step sound(const char* name) { return {run_sound, 0, name}; }
// The tapped item moves on to its next picture state, in the view and in its slot.
constexpr Step advance() { return {run_advance, 0, nullptr}; }
// Put item n into the inventory; a failure writes the check line and stops.
constexpr Step gain(int n) { return {run_gain, i8(n), nullptr}; }
// Switch the open view to item n.
constexpr Step show(int n) { return {run_show, i8(n), nullptr}; }

struct Rule {
  std::int8_t game, item, state;
  Condition condition;
  std::vector<Step> steps;
};

const std::vector<Rule>& rules() {
  static const std::vector<Rule> table = {
      // stage, item, area state, condition, steps
      {0, 1, 0, selected(2), {use_up(2), unselect(), sound("se_Jya"), advance()}},
      {0, 1, 1, selected(0), {use_up(0), unselect(), sound("se_OpenMetal"), advance()}},
      {0, 3, 0, counter_24_at(3), {sound("se_Jya"), advance()}},
      {0, 5, 0, counter_24_at(3), {sound("se_Jya"), advance()}},
      {0, 7, 0, counter_24_at(3), {sound("se_Jya"), advance()}},

      {1, 1, 0, none(), {sound("se_Paper"), advance()}},
      {1, 1, 1, selected(4), {unselect(), sound("se_Cut"), advance()}},
      {1, 2, 0, selected(4), {unselect(), sound("se_Cut"), advance()}},
      {1, 2, 1, none(), {sound("se_ItemGet"), advance()}},
      {1, 2, 2, selected(3), {unselect(), sound("se_Jya"), advance()}},
      {1, 5, 0, selected(0), {use_up(0), unselect(), sound("se_Jya"), advance()}},
      {1, 5, 1, selected(7), {use_up(7), unselect(), sound("se_OpenMetal"), advance()}},
      {1, 5, 2, none(), {remove_quietly(5), unselect(), gain(8), show(8), sound("se_ItemGet")}},

      {2, 1, 0, none(), {sound("se_Paper"), advance()}},
      {2, 1, 1, selected(4), {unselect(), sound("se_Cut"), advance()}},
      {2, 2, 0, selected(4), {unselect(), sound("se_Cut"), advance()}},
      {2, 2, 1, none(), {sound("se_ItemGet"), advance()}},
      {2, 2, 2, selected(3), {unselect(), sound("se_Jya"), advance()}},
      {2, 3, 0, none(), {unselect(), sound("se_Jya"), advance()}},
      // Item 6 is used up whether it is selected or not.
      {2, 5, 0, none(), {use_up(6), unselect(), sound("se_Jya"), advance()}},
      {2, 5, 1, selected(7), {use_up(7), unselect(), sound("se_OpenMetal"), advance()}},
      {2, 5, 2, none(), {remove_quietly(5), unselect(), gain(8), show(8)}},
      {2, 9, 0, selected(8), {use_up(8), unselect(), sound("se_Jya"), advance()}},
      {2, 9, 1, selected(3), {use_up(3), unselect(), sound("se_Jya"), advance()}},
      {2, 9, 2, selected(2), {unselect(), sound("se_OpenMetal"), advance()}},
  };
  return table;
}

// clang-format on

const Rule* find_rule(std::int8_t game, std::int8_t item, std::int8_t state) {
  for (const Rule& r : rules())
    if (r.game == game && r.item == item && r.state == state) return &r;
  return nullptr;
}

}  // namespace

void Esc_ItemClickBaseListener::awake() {
  add_guarded_tap(*this, [this] { lo_clickrtn(); });
}

void Esc_ItemClickBaseListener::lo_clickrtn() {
  const std::string& area = ancestor(object(), 2).name();
  const std::int8_t item = require_int8(area, 11, 2);
  const std::int8_t state = require_int8(area, 14, 2);

  ComObj& com = com_obj();
  if (item != com.pu_comvs.actv_zoom_itemNo) return;
  const Rule* rule = find_rule(com.pu_comvs.actv_gameNo, item, state);
  if (!rule) return;

  Tap tap{com, game_mgr(), com.current_stage(), item};
  if (!rule->condition.holds(tap, rule->condition.value)) return;
  for (const Step& step : rule->steps)
    if (!step.run(tap, step)) return;
}

}  // namespace game
