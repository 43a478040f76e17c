// The named steps and conditions of the action rules. Every step works on the record of the stage
// being played, in place; anything missing (an object, an index out of range) throws, which the
// listener's guard turns into the silent end of the tap.
#include "game/rules/rule_steps.hpp"

#include <stdexcept>

#include "engine/sys/log.hpp"
#include "game/core/com_obj.hpp"
#include "game/effects/esc_movie_t1.hpp"
#include "game/rules/stages.hpp"
#include "game/stage/game_mgr.hpp"

namespace game::rules {

namespace {

// Returns a reference into the stage record, so what count_up writes through it is at once what
// action_in_state reads on the next tap.
actsVars& action_of(Tap& tap, std::int8_t m) { return tap.stage.actsvs.at(at_index(m)); }
// A const Tap still gives a writable item, because stage is a reference member: conditions only
// read through this, while raise_item writes.
itemsVars& item_of(const Tap& tap, std::int8_t n) { return tap.stage.itemsvs.at(at_index(n)); }

}  // namespace

// On the item view act is -1, which names no action, so steps and conditions that go through here
// belong only in rows for action taps.
actsVars& Tap::action() const { return stage.actsvs.at(at_index(act)); }

// The joined test stops at the first half that fails, so a lookup in b cannot throw when a is
// false. The result counts as described only if both halves are, since one untold test would make
// the atom list incomplete. holds_always is not carried over, even for two conditions that always
// hold.
Condition operator&&(Condition a, Condition b) {
  std::vector<std::int8_t> inputs = a.inputs_read_;
  inputs.insert(inputs.end(), b.inputs_read_.begin(), b.inputs_read_.end());
  std::vector<int> bits = a.bits_read_;
  bits.insert(bits.end(), b.bits_read_.begin(), b.bits_read_.end());
  std::vector<Atom> atoms = a.atoms_;
  atoms.insert(atoms.end(), b.atoms_.begin(), b.atoms_.end());
  const bool described = a.described_ && b.described_;
  // The lists must be copied before this point, because the moves into the closure empty a and b.
  Condition both([a = std::move(a), b = std::move(b)](const Tap& tap) { return a(tap) && b(tap); }, std::move(inputs),
                 std::move(bits));
  both.atoms_ = std::move(atoms);
  both.described_ = described;
  return both;
}

// With the default listener, a pu_esc_item_del that gives 2 yields "Esc_ActClickBaseListener
// lo_clickrtn() ★★★Have To Check★★★ pu_esc_item_del sts:2".
std::string check_line(const Tap& tap, const std::string& operation, int result) {
  return std::string(tap.listener) + " lo_clickrtn() ★★★Have To Check★★★ " + operation +
         " sts:" + std::to_string(result);
}

// --- Steps -------------------------------------------------------------------------------------

namespace {
using K = Effect::Kind;
// What the steps that leave everything lasting as it was may change: nothing, except what they
// show for the moment (the effects given).
Footprint passing(std::vector<Effect> effects = {}) {
  // The values are matched to Footprint's fields by position, so a field added or moved there has
  // to be followed in every such list here.
  return {false, -1, false, Footprint::kNoBit, -1, true, std::move(effects)};
}
// A lasting change to the inventory or the items only.
Footprint items_only(std::vector<Effect> effects) {
  // Room moves, saved progress and the clear panel use this too: lasting is true, which keeps
  // codes_entered_first from taking a row with such a step as harmless.
  return {true, -1, false, Footprint::kNoBit, -1, true, std::move(effects)};
}
}  // namespace

Step sound(std::string name) {
  auto run = [name = std::move(name)](Tap& tap) {
    tap.com.audioPlaySE(name);
    return Flow::kGoOn;
  };
  return {std::move(run), passing()};
}

Step show_chip(std::int8_t s) {
  auto run = [s](Tap& tap) {
    // Only the shown state changes. sts stays, so action_in_state and the check for a gone action
    // in run_rules do not notice the chip.
    tap.action().sts_tmp = s;
    tap.mgr.pu_Esc_ActionReView(tap.act, 0);
    return Flow::kGoOn;
  };
  return {std::move(run), passing({{K::kShowChip, s}})};
}

Step set_state(std::int8_t s) {
  auto run = [s](Tap& tap) {
    actsVars& a = tap.action();
    a.sts = s;
    // The shown state follows the lasting one, or the redraw below could still show a chip left by
    // show_chip. A negative s makes run_rules ignore later taps on this action, though the current
    // row still runs to its end.
    a.sts_tmp = s;
    tap.mgr.pu_Esc_ActionReView(tap.act, 0);
    return Flow::kGoOn;
  };
  return {std::move(run), Footprint{true, -1, true, Footprint::kNoBit, -1, true, {{K::kSetState, s}}}};
}

Step redraw_action(std::int8_t m) {
  auto run = [m](Tap& tap) {
    tap.mgr.pu_Esc_ActionReView(m, 0);
    return Flow::kGoOn;
  };
  return {std::move(run), passing()};
}

Step unselect() {
  auto run = [](Tap& tap) {
    tap.mgr.pu_Esc_Itemtbl_UnSelect();
    return Flow::kGoOn;
  };
  return {std::move(run), passing()};
}

Step get_item(std::int8_t n) {
  auto run = [n](Tap& tap) {
    const std::int8_t result = tap.com.pu_esc_item_get(n);
    if (result == 0) return Flow::kGoOn;
    // A full inventory has already told the player; the item's click area stays for another try.
    engine::log::write(check_line(tap, "pu_esc_item_get", result));
    return Flow::kStop;
  };
  return {std::move(run), items_only({{K::kGain, n}})};
}

// The bit is fixed at 5 whatever click was tapped, so this step fits only rows on click 5, as in
// the box and cage patterns.
Step mark_taken(std::int8_t n) {
  auto run = [n](Tap& tap) {
    actsVars& a = tap.action();
    a.click_bit_sts = EscapeState::pu_bitflg_or(a.click_bit_sts, 5);
    tap.mgr.pu_Esc_ActionReView(tap.act, 1);
    tap.com.audioPlaySE("se_ItemGet");
    tap.mgr.Button_ItemPanelShow(n);
    return Flow::kGoOn;
  };
  return {std::move(run), Footprint{true, -1, false, 5, -1, true, {{K::kMarkTaken, 5}}}};
}

Step take_item(std::int8_t n) {
  auto run = [get = get_item(n), mark = mark_taken(n)](Tap& tap) {
    // Stopping here leaves bit 5 clear and the item view closed, so the same tap can be tried
    // again once there is room.
    if (get(tap) == Flow::kStop) return Flow::kStop;
    return mark(tap);
  };
  // Written out by hand as the sum of both halves; a change to the footprint of get_item or
  // mark_taken has to be repeated here.
  return {std::move(run), Footprint{true, -1, false, 5, -1, true, {{K::kGain, n}, {K::kMarkTaken, 5}}}};
}

Step make_room(std::vector<SpentItem> spent) {
  // Built before spent is moved into the closure below, which leaves the parameter empty.
  std::vector<Effect> effects{{K::kMakeRoom}};
  for (const SpentItem& s : spent) effects.push_back({K::kSpent, s.item, s.act, s.state});
  auto run = [spent = std::move(spent)](Tap& tap) {
    for (const pu_itemTblVars& slot : tap.com.pu_itemtblvs)
      if (slot.sts < 0) return Flow::kGoOn;
    for (const SpentItem& s : spent) {
      // For the entry {item 3, act 7, state 2}, a held item 3 is passed over while action 7 is at
      // 1 and goes once it is at 2 or more. The order of the list decides which item goes first.
      if (tap.stage.itemsvs.at(at_index(s.item)).sts < 0 || tap.stage.actsvs.at(at_index(s.act)).sts < s.state)
        continue;
      if (tap.com.pu_comvs.actv_itemNo == s.item) tap.mgr.pu_Esc_Itemtbl_UnSelect();
      const std::int8_t result = tap.com.pu_esc_item_del(s.item);
      if (result != 0) engine::log::write(check_line(tap, "pu_esc_item_del", result));
      // At most one item is tried. If its removal fails, the row still goes on, and a get_item
      // after it deals with the full inventory.
      break;
    }
    return Flow::kGoOn;
  };
  return {std::move(run), items_only(std::move(effects))};
}

Step use_up(std::int8_t n) {
  auto run = [n](Tap& tap) {
    const std::int8_t result = tap.com.pu_esc_item_del(n);
    if (result == 0) return Flow::kGoOn;
    engine::log::write(check_line(tap, "pu_esc_item_del", result));
    // Nothing is rolled back: steps earlier in the row have already taken effect, so a removal
    // that decides whether the row may happen belongs before them.
    return Flow::kStop;
  };
  return {std::move(run), items_only({{K::kUseUp, n}})};
}

Step discard(std::int8_t n) {
  auto run = [n](Tap& tap) {
    tap.com.pu_esc_item_del(n);  // an item that is not held is simply not removed
    return Flow::kGoOn;
  };
  return {std::move(run), items_only({{K::kDiscard, n}})};
}

Step remove_or_stop(std::int8_t n) {
  return {[n](Tap& tap) { return tap.com.pu_esc_item_del(n) == 0 ? Flow::kGoOn : Flow::kStop; },
          items_only({{K::kUseUp, n}})};
}

Step refuse() {
  auto run = [](Tap& tap) {
    tap.com.audioPlaySE("se_DoorNotOpen");
    return Flow::kStop;
  };
  return {std::move(run), passing({{K::kStop}})};
}

Step open_input(std::int8_t k) {
  auto run = [k](Tap& tap) {
    // A solved input has a negative state, the same sign input_solved tests, so its panel stays
    // shut and the row simply goes on.
    if (tap.stage.inputsvs.at(at_index(k)).sts == 0) tap.mgr.Button_InputPanelShow(k);
    return Flow::kGoOn;
  };
  // Naming k here is how codes_entered_first finds the clicks that open its panel, and
  // stable_opener accepts such a click only because lasting is false.
  return {std::move(run), Footprint{false, k, false, Footprint::kNoBit, -1, true, {{K::kOpenInput, k}}}};
}

Step move_to_room(std::int8_t r) {
  auto run = [r](Tap& tap) {
    tap.mgr.pu_Esc_RoomMove(r);
    return Flow::kGoOn;
  };
  return {std::move(run), items_only({{K::kMoveRoom, r}})};
}

Step raise_item(std::int8_t n, std::int8_t d) {
  auto run = [n, d](Tap& tap) {
    itemsVars& item = item_of(tap, n);
    // A state of 1 raised by 1 becomes 2, which item_in_state(n, 2) then matches. The item should
    // be held already: raising -1 by 1 gives 0, which item_held takes as held although no slot was
    // filled.
    item.sts = as_int8(item.sts + d);
    tap.mgr.pu_Esc_ItemReView(n);
    return Flow::kGoOn;
  };
  return {std::move(run), items_only({{K::kRaise, n, d}})};
}

Step show_item(std::int8_t n) {
  auto run = [n](Tap& tap) {
    tap.mgr.Button_ItemPanelShow(n);
    return Flow::kGoOn;
  };
  return {std::move(run), passing()};
}

// Nothing is redrawn, so the change shows only through click_bit_set, from the next condition
// tested.
Step set_click_bit(int p) {
  auto run = [p](Tap& tap) {
    actsVars& a = tap.action();
    a.click_bit_sts = EscapeState::pu_bitflg_or(a.click_bit_sts, p);
    return Flow::kGoOn;
  };
  return {std::move(run), Footprint{true, -1, false, p, -1, true, {{K::kMarkTaken, static_cast<std::int8_t>(p)}}}};
}

Step use_up_click(int p) {
  auto run = [p](Tap& tap) {
    actsVars& a = tap.action();
    a.click_bit_sts = EscapeState::pu_bitflg_or(a.click_bit_sts, p);
    // The 1 makes the redraw cover the click areas as well; the 0 passed by the other steps leaves
    // them as they are.
    tap.mgr.pu_Esc_ActionReView(tap.act, 1);
    return Flow::kGoOn;
  };
  return {std::move(run), Footprint{true, -1, false, p, -1, true, {{K::kMarkTaken, static_cast<std::int8_t>(p)}}}};
}

Step count_up(std::int8_t m) {
  auto run = [m](Tap& tap) {
    actsVars& counter = action_of(tap, m);
    // Counts from the lasting state, not the shown one: with sts at 2 both become 3, whatever chip
    // was on show.
    const std::int8_t next = as_int8(counter.sts + 1);
    counter.sts = next;
    counter.sts_tmp = next;
    return Flow::kGoOn;
  };
  return {std::move(run), Footprint{true, -1, false, Footprint::kNoBit, m, true, {{K::kCountUp, m}}}};
}

Step release(std::string picture, std::int8_t m) {
  auto run = [picture = std::move(picture), count = count_up(m)](Tap& tap) {
    ComObj& com = tap.com;
    com.audioPlaySE("se_Ending");
    Esc_MovieT1* movie = Esc_MovieT1::Add(com.pu_panel_UI_centerx, com.pu_panel_UI_centery, picture, 1.5f);
    // Thrown before the count, so a release that could not be shown is not counted, and the cage's
    // later steps, which would use up its door, do not run either.
    if (!movie || !com.pu_panel) throw std::runtime_error("no release overlay or no panel to put it on");
    // Over the whole panel, wherever the panel sits on the screen.
    engine::Object& overlay = movie->object();
    overlay.set_parent(com.pu_panel.get(), true);
    overlay.size = {com.pu_panel_UI_maxx - com.pu_panel_UI_minx, com.pu_panel_UI_maxy - com.pu_panel_UI_miny};
    return count(tap);
  };
  return {std::move(run), Footprint{true, -1, false, Footprint::kNoBit, m, true, {{K::kCountUp, m}}}};
}

Step record_progress() {
  auto run = [](Tap& tap) {
    // Only the furthest stage reached raises the progress; the last stage has none to record.
    const std::int8_t stage = tap.com.pu_comvs.actv_gameNo;
    const StageDef* def = stage_def(stage);
    // Clearing stage 4 with the progress at 4 saves "5"; replaying stage 2 then saves nothing.
    if (def && def->records_progress && tap.com.pu_mygmlev == stage)
      tap.com.SaveString("GmLev", std::to_string(stage + 1));
    return Flow::kGoOn;
  };
  return {std::move(run), items_only({})};
}

// stage_clear puts this after record_progress, so the progress is saved before the panel appears.
Step show_stage_clear_panel() {
  auto run = [](Tap& tap) {
    set_panel_shown(tap.mgr.pu_GameoverPanel, true);
    return Flow::kGoOn;
  };
  return {std::move(run), items_only({{K::kClear}})};
}

// --- Conditions --------------------------------------------------------------------------------

Condition Condition::holding_always() {
  Condition c([](const Tap&) { return true; });
  c.holds_always_ = true;
  c.described_ = true;
  return c;
}

// Both constants hold the same test; only the place in the table makes a row an "otherwise", since
// run_rules takes the first row that matches. They are built at program start, so a table that
// copies them must not be built during another file's static initialisation.
const Condition always = Condition::holding_always();
const Condition otherwise = Condition::holding_always();
const Steps nothing{};

Condition item_selected(std::int8_t n) {
  return Condition([n](const Tap& tap) { return tap.com.pu_comvs.actv_itemNo == n; })
      .described_as({{Atom::Kind::kSelected, n}});
}

Condition item_in_state(std::int8_t n, std::int8_t v) {
  return Condition([n, v](const Tap& tap) { return item_of(tap, n).sts == v; })
      .described_as({{Atom::Kind::kItemState, n, v}});
}

Condition item_held(std::int8_t n) {
  return Condition([n](const Tap& tap) { return item_of(tap, n).sts >= 0; }).described_as({{Atom::Kind::kHeld, n}});
}

Condition input_solved(std::int8_t k) {
  // The list {k} tells codes_entered_first that this row depends on the code; without it the row
  // would pass for one that ignores k.
  return Condition([k](const Tap& tap) { return tap.stage.inputsvs.at(at_index(k)).sts < 0; }, {k})
      .described_as({{Atom::Kind::kSolved, k}});
}

Condition action_in_state(std::int8_t m, std::int8_t v) {
  // Equality, not "at least": a counter raised from 0 passes a test for 3 after exactly three
  // releases and fails it after a fourth.
  return Condition([m, v](const Tap& tap) { return tap.stage.actsvs.at(at_index(m)).sts == v; })
      .described_as({{Atom::Kind::kActionState, m, v}});
}

Condition click_bit_set(int p) {
  // The empty list stands for the inputs read, and p goes in the list after it, where
  // stable_opener looks for rows that depend on a used-up click.
  return Condition([p](const Tap& tap) { return EscapeState::pu_bitflg_chk_and(tap.action().click_bit_sts, p); }, {},
                   {p})
      .described_as({{Atom::Kind::kBitSet, static_cast<std::int8_t>(p)}});
}

}  // namespace game::rules
