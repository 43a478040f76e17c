// Rule rows, the reaction patterns built from them, and the run of a stage table for one tap.
#include "game/rules/rule_table.hpp"

#include "game/rules/stages.hpp"

namespace game::rules {

Rules on(Numbers acts, Numbers clicks, Condition when, Steps steps) {
  Rules out;
  for (std::int8_t a : acts.values)
    for (std::int8_t c : clicks.values) out.push_back(Rule{a, c, when, steps});
  return out;
}

Rules table(std::initializer_list<Rules> rows) {
  Rules out;
  for (const Rules& row : rows) out.insert(out.end(), row.begin(), row.end());
  return out;
}

// --- Patterns ----------------------------------------------------------------------------------

Steps lid_open(std::string x) { return {sound(std::move(x)), show_chip(1)}; }
Steps lid_close(std::string y) { return {sound(std::move(y)), show_chip(0)}; }

Rules code_locked_box(Numbers acts, std::int8_t k, std::int8_t n) {
  return code_locked_box(std::move(acts), k, n, {take_item(n)});
}

Rules code_locked_box(Numbers acts, std::int8_t k, std::int8_t n, Steps click5) {
  (void)n;  // the item is named by the click 5 steps
  // The box keeps its lasting state: it is open only until the next room change, and the taken
  // item stays taken because its click area is hidden for good.
  return table({
      on(acts, 0, input_solved(k), lid_open("se_OpenWood")),
      on(acts, 0, otherwise, {refuse()}),
      on(acts, 1, always, lid_close("se_OpenWood")),
      on(acts, 5, always, std::move(click5)),
      on(acts, 8, always, {open_input(k)}),
  });
}

Lock code_lock(std::int8_t input) { return {Lock::Kind::kCode, input}; }
Lock key_lock(std::int8_t item) { return {Lock::Kind::kKey, item}; }

Rules cage(Numbers acts, Lock lock, std::int8_t n, ReleaseOf release_of) {
  const bool code = lock.kind == Lock::Kind::kCode;
  const Condition open = code ? input_solved(lock.number) : item_selected(lock.number);

  Steps click1{release(release_of.picture, release_of.counter)};
  if (release_of.redraw == counter_redrawn) click1.push_back(redraw_action(release_of.counter));
  click1.push_back(set_state(2));
  // Its area lies on the open cage's chip only, but where two chips meet at the window's edge a
  // sliver of it can still take a tap: the door is used up with the release.
  click1.push_back(use_up_click(1));

  Rules rows = table({
      on(acts, 0, open, {sound("se_OpenMetal"), set_state(1)}),
      on(acts, 0, otherwise, {refuse()}),
      on(acts, 1, always, click1),
      on(acts, 5, always, {take_item(n), set_state(3)}),
  });
  if (code) rows = table({rows, on(acts, 8, always, {open_input(lock.number)})});
  return rows;
}

Steps stage_clear() { return {sound("se_Ending"), record_progress(), show_stage_clear_panel()}; }

// --- Running -----------------------------------------------------------------------------------

void run_rules(const Rules& rules, Tap& tap) {
  bool named = false;
  for (const Rule& r : rules)
    if (r.act == tap.act) {
      named = true;
      break;
    }
  if (!named) return;

  // An action that is gone takes no more taps, before any sound.
  if (tap.action().sts < 0) return;

  for (const Rule& r : rules) {
    if (r.act != tap.act || r.click != tap.click || !r.when(tap)) continue;
    for (const Step& step : r.steps)
      if (step(tap) == Flow::kStop) break;
    return;
  }
}

void run_item_view_rules(const ItemViewRules& rules, std::int8_t item, std::int8_t state, Tap& tap) {
  for (const ItemViewRule& r : rules) {
    if (r.item != item || r.state != state) continue;
    if (!r.when(tap)) return;
    for (const Step& step : r.steps)
      if (step(tap) == Flow::kStop) break;
    return;
  }
}

// --- What the tables say about codes ------------------------------------------------------------

namespace {

bool lasts(const Steps& steps) {
  for (const Step& s : steps)
    if (s.footprint().lasting) return true;
  return false;
}

bool reads_input(const Condition& c, std::int8_t k) {
  for (std::int8_t i : c.inputs_read())
    if (i == k) return true;
  return false;
}

// Whether the panel that click `click` of action `act` opens can always be opened again: the
// action's state never changes, the click is never marked used up but by the solving, and the
// rows of that click always run and last nothing.
bool stable_opener(const Rules& rules, const ItemViewRules& item_view_rules, std::int8_t act, std::int8_t click) {
  bool first = true;
  for (const Rule& r : rules) {
    if (r.act != act) continue;
    if (r.click == click) {
      if (first && !r.when.holds_always()) return false;
      first = false;
      if (lasts(r.steps)) return false;
    }
    for (int bit : r.when.bits_read())
      if (bit == click) return false;
    for (const Step& s : r.steps) {
      const Footprint& f = s.footprint();
      if (f.writes_tapped_state || f.sets_tapped_bit == click || f.sets_tapped_bit == Footprint::kAnyBit) return false;
    }
  }
  auto writes_it = [&](const Steps& steps) {
    for (const Step& s : steps)
      if (s.footprint().writes_state_of == act) return true;
    return false;
  };
  for (const Rule& r : rules)
    if (writes_it(r.steps)) return false;
  for (const ItemViewRule& r : item_view_rules)
    if (writes_it(r.steps)) return false;
  return true;
}

}  // namespace

std::map<std::int8_t, std::vector<Opener>> codes_entered_first(const Rules& rules,
                                                               const ItemViewRules& item_view_rules) {
  constexpr std::int8_t kInputs = 20;
  std::map<std::int8_t, std::vector<Opener>> out;
  for (std::int8_t k = 0; k < kInputs; ++k) {
    std::vector<Opener> openers;
    for (const Rule& r : rules) {
      bool opens = false;
      for (const Step& s : r.steps) opens = opens || s.footprint().opens_input == k;
      if (opens && stable_opener(rules, item_view_rules, r.act, r.click)) openers.push_back({r.act, r.click});
    }
    if (openers.empty()) continue;
    bool commutes = true;
    for (const ItemViewRule& r : item_view_rules)
      if (reads_input(r.when, k)) commutes = false;
    // For each tap, the rows below the first that reads k: with k unsolved they may run instead
    // of it, and then they must leave what lasts as it was.
    for (std::size_t i = 0; i < rules.size() && commutes; ++i) {
      if (!reads_input(rules[i].when, k)) continue;
      for (std::size_t j = i + 1; j < rules.size(); ++j)
        if (rules[j].act == rules[i].act && rules[j].click == rules[i].click && !reads_input(rules[j].when, k) &&
            lasts(rules[j].steps))
          commutes = false;
    }
    if (commutes) out[k] = std::move(openers);
  }
  return out;
}

const Rules* rules_of_stage(std::int8_t stage) {
  const StageDef* def = stage_def(stage);
  return def ? &def->rules() : nullptr;
}

}  // namespace game::rules
