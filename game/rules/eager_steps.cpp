// Eager steps: an over-approximation of what can still happen from a state, one value set per
// part of the record (no part's values tied to another's), and the tests on it that make a step
// eager. Every test errs on the side of "not eager".
#include "game/rules/eager_steps.hpp"

#include <algorithm>

#include <array>
#include <bit>
#include <optional>
#include <set>

namespace game::rules {

namespace {

using AK = Atom::Kind;
using EK = Effect::Kind;

// The values one part of the record can take; `any` once there are too many to list. Those a
// record can hold (-128 to 127) are bits, so that the reach below, which copies and compares
// these many times a state, allocates nothing; others, which the tables never make, a list.
struct Vals {
  std::array<std::uint64_t, 4> in{};  // bit x + 128
  std::vector<int> out;               // sorted
  int n = 0;
  bool any = false;
  static bool fits(int x) { return x >= -128 && x < 128; }
  bool has(int x) const {
    if (any) return true;
    if (fits(x)) return (in[static_cast<std::size_t>(x + 128) / 64] >> ((x + 128) % 64)) & 1;
    return std::binary_search(out.begin(), out.end(), x);
  }
  bool add(int x) {
    if (has(x)) return false;
    if (fits(x))
      in[static_cast<std::size_t>(x + 128) / 64] |= std::uint64_t{1} << ((x + 128) % 64);
    else
      out.insert(std::upper_bound(out.begin(), out.end(), x), x);
    if (++n > 48) any = true;
    return true;
  }
  bool only(int x) const { return !any && n == 1 && has(x); }
  // Calls f on each value listed, lowest first, until it returns true; whether one did.
  template <class F>
  bool any_of(F f) const {
    auto o = out.begin();
    for (; o != out.end() && *o < -128; ++o)
      if (f(*o)) return true;
    for (std::size_t w = 0; w < in.size(); ++w)
      for (std::uint64_t bits = in[w]; bits; bits &= bits - 1)
        if (f(static_cast<int>(w * 64) + std::countr_zero(bits) - 128)) return true;
    for (; o != out.end(); ++o)
      if (f(*o)) return true;
    return false;
  }
  std::vector<int> values() const {
    std::vector<int> v;
    any_of([&](int x) {
      v.push_back(x);
      return false;
    });
    return v;
  }
};

constexpr std::uint8_t kCanLack = 1, kCanHave = 2;  // flags of a yes-or-no part: not held, held

}  // namespace

struct EagerSteps::Unit {
  enum class Kind { kRow, kView, kSolve, kEnterRoom1 };
  Kind kind = Kind::kRow;
  int act = -1, click = -1;   // rows and solvings: the tapped area
  int item = -1, state = -1;  // item view rows: the item shown and its picture state
  int input = -1;             // solvings: the code
  int selected = -1;          // the item the row wants held selected, or -1
  int row = -1;               // the row in its table
  std::vector<Atom> guard;
  // The conditions of the rows above it for the same tap that the same selection could meet:
  // the row runs only while all of them fail.
  std::vector<std::vector<Atom>> above;
  std::vector<Effect> effects;
  bool lasting = false;
  bool matters = false;  // lasting, or it shows a chip, changes the room or opens a panel
  bool once = false;     // after it has run it can never run again (for counting)
};

struct EagerSteps::Env {
  std::array<Vals, 50> act;
  std::array<std::uint32_t, 50> bits_now{};  // used-up clicks now (they are never given back)
  std::array<std::uint32_t, 50> bits_may{};  // and those that may still be used up
  std::array<std::uint8_t, 20> held{};
  std::array<Vals, 20> state;
  std::array<std::uint8_t, 20> unsolved{};  // kCanLack: may stay unsolved, kCanHave: may be solved
  std::array<std::set<int>, 50> counted;    // the once-only counting steps that may raise action m
  std::array<int, 50> base_max{};           // action m's highest value other than by counting
  bool room_inert = false;                  // the inventory is never full: make_room does nothing
  int holdable() const {
    int n = 0;
    for (std::uint8_t h : held) n += (h & kCanHave) ? 1 : 0;
    return n;
  }
};

EagerSteps::EagerSteps(const Rules& rules, const ItemViewRules& item_view_rules, SceneClicks scene)
    : scene_(std::move(scene)) {
  auto described = [&](const Condition& c, const Steps& steps, Unit& u) {
    if (!c.described()) usable_ = false;
    u.guard = c.atoms();
    for (const Atom& a : u.guard)
      if (a.kind == AK::kSelected) u.selected = a.a;
    for (const Step& s : steps) {
      const Footprint& f = s.footprint();
      if (!f.described) usable_ = false;
      u.effects.insert(u.effects.end(), f.effects.begin(), f.effects.end());
    }
    // Lasting by what its effects write (a move to another room is where the player stands).
    for (const Effect& e : u.effects)
      if (e.kind != EK::kShowChip && e.kind != EK::kMoveRoom && e.kind != EK::kOpenInput && e.kind != EK::kStop &&
          e.kind != EK::kSpent)
        u.lasting = true;
    // A panel that a row opens matters through the solving of its code, a unit of its own.
    u.matters = u.lasting;
    for (const Effect& e : u.effects)
      if (e.kind == EK::kShowChip || e.kind == EK::kMoveRoom) u.matters = true;
  };
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const Rule& r = rules[i];
    Unit u;
    u.act = r.act;
    u.click = r.click;
    u.row = static_cast<int>(i);
    described(r.when, r.steps, u);
    if (!scene_.chips.count({r.act, r.click})) continue;
    bool shadowed = false;
    for (std::size_t j = 0; j < i; ++j) {
      const Rule& above = rules[j];
      if (above.act != r.act || above.click != r.click) continue;
      if (above.when.holds_always()) shadowed = true;
      bool other_item = false;
      for (const Atom& a : above.when.atoms())
        if (a.kind == AK::kSelected && a.a != u.selected) other_item = true;
      if (!other_item) u.above.push_back(above.when.atoms());
    }
    if (shadowed) continue;  // a row below one that always holds never runs
    int opens = -1;
    for (const Effect& e : u.effects)
      if (e.kind == EK::kOpenInput) opens = e.a;
    units_.push_back(u);
    if (opens >= 0 && scene_.answered.count(opens)) {
      Unit s = u;
      s.kind = Unit::Kind::kSolve;
      s.input = opens;
      s.effects.clear();
      s.lasting = s.matters = true;
      units_.push_back(std::move(s));
    }
  }
  std::set<std::pair<int, int>> seen_views;
  for (std::size_t i = 0; i < item_view_rules.size(); ++i) {
    const ItemViewRule& r = item_view_rules[i];
    Unit u;
    u.kind = Unit::Kind::kView;
    u.item = r.item;
    u.state = r.state;
    u.row = static_cast<int>(i);
    described(r.when, r.steps, u);
    // Only the first row of a picture state is ever looked at.
    if (seen_views.insert({r.item, r.state}).second) units_.push_back(std::move(u));
  }
  for (const Unit& u : units_)
    for (const Effect& e : u.effects) makes_room_ = makes_room_ || e.kind == EK::kMakeRoom;
  Unit enter;
  enter.kind = Unit::Kind::kEnterRoom1;
  enter.act = 44;
  enter.lasting = enter.matters = true;
  units_.push_back(std::move(enter));

  // The chips an action can show while its state is s: s, and what the areas on a chip shown
  // show in turn.
  auto shows = [&](int act, int click, const std::set<int>& chips) {
    auto it = scene_.chips.find({act, click});
    if (it == scene_.chips.end()) return false;
    for (int c : it->second)
      if (chips.count(c)) return true;
    return false;
  };
  std::set<int> acts;
  for (const Unit& u : units_)
    if (u.kind == Unit::Kind::kRow) acts.insert(u.act);
  for (int act : acts)
    for (int s = 0; s < 64; ++s) {
      std::set<int> chips{s};
      for (bool grew = true; grew;) {
        grew = false;
        for (const Unit& u : units_)
          if (u.kind == Unit::Kind::kRow && u.act == act && shows(act, u.click, chips))
            for (const Effect& e : u.effects)
              if (e.kind == EK::kShowChip) grew = chips.insert(e.a).second || grew;
      }
      chips_from_[{act, s}] = std::vector<int>(chips.begin(), chips.end());
    }

  // A counting step runs once when it hides its own area or leaves its action in states from
  // which that area never shows again (only the action's own rows move its state).
  std::set<int> moved_from_outside{44};
  for (const Unit& u : units_)
    for (const Effect& e : u.effects)
      if (e.kind == EK::kCountUp) moved_from_outside.insert(e.a);
  for (Unit& u : units_) {
    if (u.kind != Unit::Kind::kRow) continue;
    for (const Effect& e : u.effects) {
      if (e.kind == EK::kMarkTaken && e.a == u.click) u.once = true;
      if (e.kind == EK::kSetState && e.a < 0) u.once = true;
      if (e.kind != EK::kSetState || e.a < 0 || moved_from_outside.count(u.act)) continue;
      std::set<int> reach{e.a};
      for (bool grew = true; grew;) {
        grew = false;
        for (const Unit& o : units_)
          if (o.kind == Unit::Kind::kRow && o.act == u.act)
            for (int s : std::set<int>(reach))
              if (s >= 0 && s < 64 &&
                  shows(u.act, o.click, {chips_from_[{u.act, s}].begin(), chips_from_[{u.act, s}].end()}))
                for (const Effect& f : o.effects)
                  if (f.kind == EK::kSetState) grew = reach.insert(f.a).second || grew;
      }
      bool again = false;
      for (int s : reach)
        if (s >= 0 && s < 64) {
          const std::vector<int>& c = chips_from_[{u.act, s}];
          if (shows(u.act, u.click, {c.begin(), c.end()})) again = true;
        }
      if (!again) u.once = true;
    }
  }
}

EagerSteps::~EagerSteps() = default;

namespace {

bool visible_from(const std::map<std::pair<int, int>, std::vector<int>>& chips_from, const SceneClicks& scene, int act,
                  int click, int s) {
  if (s < 0 || s >= 64) return s >= 0;  // a state the table never shows: assume the area shows
  auto area = scene.chips.find({act, click});
  auto from = chips_from.find({act, s});
  if (area == scene.chips.end() || from == chips_from.end()) return false;
  for (int c : area->second)
    for (int d : from->second)
      if (c == d) return true;
  return false;
}

bool atom_holds(const Atom& a, const pu_EscVars& st, int act, int selected) {
  switch (a.kind) {
    case AK::kSelected: return selected == a.a && st.itemsvs.at(static_cast<std::size_t>(a.a)).sts >= 0;
    case AK::kItemState: return st.itemsvs.at(static_cast<std::size_t>(a.a)).sts == a.b;
    case AK::kHeld: return st.itemsvs.at(static_cast<std::size_t>(a.a)).sts >= 0;
    case AK::kSolved: return st.inputsvs.at(static_cast<std::size_t>(a.a)).sts < 0;
    case AK::kActionState: return st.actsvs.at(static_cast<std::size_t>(a.a)).sts == a.b;
    case AK::kBitSet: return act >= 0 && ((st.actsvs.at(static_cast<std::size_t>(act)).click_bit_sts >> a.a) & 1) != 0;
  }
  return false;
}

bool all_hold(const std::vector<Atom>& atoms, const pu_EscVars& st, int act, int selected) {
  for (const Atom& a : atoms)
    if (!atom_holds(a, st, act, selected)) return false;
  return true;
}

}  // namespace

// Whether the area of a row shows while its action is in state s, the chips that the action's
// lids show counted only where `opens` says their row runs.
template <class Opens>
bool EagerSteps::shows_with(const Unit& u, int s, Opens opens) const {
  if (s < 0) return false;
  auto area = scene_.chips.find({u.act, u.click});
  if (area == scene_.chips.end()) return false;
  std::set<int> chips{s};
  auto on = [&](const Unit& o) {
    auto it = scene_.chips.find({o.act, o.click});
    if (it == scene_.chips.end()) return false;
    for (int c : it->second)
      if (chips.count(c)) return true;
    return false;
  };
  for (bool grew = true; grew;) {
    grew = false;
    for (const Unit& o : units_)
      if (o.kind == Unit::Kind::kRow && o.act == u.act && on(o) && opens(o))
        for (const Effect& e : o.effects)
          if (e.kind == EK::kShowChip) grew = chips.insert(e.a).second || grew;
  }
  for (int c : area->second)
    if (chips.count(c)) return true;
  return false;
}

template <class Runs>
bool EagerSteps::within_reach(const Unit& u, Runs runs) const {
  if (u.kind == Unit::Kind::kView) return true;  // the inventory is at hand everywhere
  const int act = u.kind == Unit::Kind::kEnterRoom1 ? -1 : u.act;
  int room = 1;
  if (act >= 0) {
    auto it = scene_.room_of_act.find(act);
    if (it == scene_.room_of_act.end()) return false;
    room = it->second;
  }
  if (scene_.joined_rooms.count(room)) return true;
  for (const Unit& o : units_) {
    if (o.kind != Unit::Kind::kRow) continue;
    auto where = scene_.room_of_act.find(o.act);
    if (where == scene_.room_of_act.end() || !scene_.joined_rooms.count(where->second)) continue;
    for (const Effect& e : o.effects)
      if (e.kind == EK::kMoveRoom && e.a == room && runs(o)) return true;
  }
  return false;
}

bool EagerSteps::enabled_now(const Unit& u, const pu_EscVars& st, int selected) const {
  auto runs_now = [&](const Unit& o) {
    if (!all_hold(o.guard, st, o.act, o.selected)) return false;
    for (const auto& above : o.above)
      if (all_hold(above, st, o.act, o.selected)) return false;
    return true;
  };
  auto leads_there = [&](const Unit& o) {
    return runs_now(o) && shows_with(o, st.actsvs.at(static_cast<std::size_t>(o.act)).sts, runs_now) &&
           !((st.actsvs.at(static_cast<std::size_t>(o.act)).click_bit_sts >> o.click) & 1);
  };
  if (!within_reach(u, leads_there)) return false;
  switch (u.kind) {
    case Unit::Kind::kEnterRoom1: return st.actsvs[44].sts == 1;
    case Unit::Kind::kView: {
      const int s = st.itemsvs.at(static_cast<std::size_t>(u.item)).sts;
      return s >= 0 && s == u.state && all_hold(u.guard, st, -1, selected);
    }
    case Unit::Kind::kRow:
    case Unit::Kind::kSolve: {
      const actsVars& a = st.actsvs.at(static_cast<std::size_t>(u.act));
      if (!shows_with(u, a.sts, runs_now)) return false;
      if ((a.click_bit_sts >> u.click) & 1) return false;
      if (!all_hold(u.guard, st, u.act, selected)) return false;
      for (const auto& above : u.above)
        if (all_hold(above, st, u.act, selected)) return false;
      return u.kind == Unit::Kind::kRow || st.inputsvs.at(static_cast<std::size_t>(u.input)).sts >= 0;
    }
  }
  return false;
}

bool EagerSteps::possible(const Unit& u, const Env& e) const {
  auto atom_can = [&](const Atom& a) {
    switch (a.kind) {
      case AK::kSelected:
      case AK::kHeld: return (e.held[static_cast<std::size_t>(a.a)] & kCanHave) != 0;
      case AK::kItemState:
        return (e.held[static_cast<std::size_t>(a.a)] & kCanHave) && e.state[static_cast<std::size_t>(a.a)].has(a.b);
      case AK::kSolved: return (e.unsolved[static_cast<std::size_t>(a.a)] & kCanHave) != 0;
      case AK::kActionState: return e.act[static_cast<std::size_t>(a.a)].has(a.b);
      case AK::kBitSet:
        return u.act >= 0 &&
               (((e.bits_now[static_cast<std::size_t>(u.act)] | e.bits_may[static_cast<std::size_t>(u.act)]) >> a.a) &
                1);
    }
    return false;
  };
  for (const Atom& a : u.guard)
    if (!atom_can(a)) return false;
  switch (u.kind) {
    case Unit::Kind::kEnterRoom1: return e.act[44].has(1);
    case Unit::Kind::kView:
      return (e.held[static_cast<std::size_t>(u.item)] & kCanHave) &&
             e.state[static_cast<std::size_t>(u.item)].has(u.state);
    case Unit::Kind::kRow:
    case Unit::Kind::kSolve: {
      const Vals& s = e.act[static_cast<std::size_t>(u.act)];
      const bool shows = s.any || s.any_of([&](int v) { return visible_from(chips_from_, scene_, u.act, u.click, v); });
      if (!shows || ((e.bits_now[static_cast<std::size_t>(u.act)] >> u.click) & 1)) return false;
      return u.kind == Unit::Kind::kRow || (e.unsolved[static_cast<std::size_t>(u.input)] & kCanLack);
    }
  }
  return false;
}

bool EagerSteps::apply(const Unit& u, Env& e) const {
  bool changed = false;
  auto raise_flag = [&](std::uint8_t& part, std::uint8_t flag) {
    changed = changed || !(part & flag);
    part |= flag;
  };
  auto mark = [&](std::uint32_t& bits, int bit) {
    const std::uint32_t b = std::uint32_t{1} << bit;
    changed = changed || !(bits & b);
    bits |= b;
  };
  auto add = [&](Vals& v, int x) { changed = v.add(x) || changed; };
  auto set_any = [&](Vals& v) {
    changed = changed || !v.any;
    v.any = true;
  };
  const std::size_t act = static_cast<std::size_t>(u.act < 0 ? 0 : u.act);
  if (u.kind == Unit::Kind::kSolve) {
    raise_flag(e.unsolved[static_cast<std::size_t>(u.input)], kCanHave);
    mark(e.bits_may[act], u.click);
    return changed;
  }
  if (u.kind == Unit::Kind::kEnterRoom1) {
    add(e.act[44], 2);
    e.base_max[44] = std::max(e.base_max[44], 2);
    return changed;
  }
  int pinned_item = u.kind == Unit::Kind::kView ? u.item : -1, pinned_state = u.state;
  for (const Atom& a : u.guard)
    if (a.kind == AK::kItemState) pinned_item = a.a, pinned_state = a.b;
  for (std::size_t i = 0; i < u.effects.size(); ++i) {
    const Effect& f = u.effects[i];
    const std::size_t n = static_cast<std::size_t>(f.a < 0 ? 0 : f.a);
    switch (f.kind) {
      case EK::kSetState:
        add(e.act[act], f.a);
        e.base_max[act] = std::max(e.base_max[act], static_cast<int>(f.a));
        break;
      case EK::kGain:
        raise_flag(e.held[n], kCanHave);
        add(e.state[n], 0);
        break;
      case EK::kMarkTaken: mark(e.bits_may[act], f.a); break;
      case EK::kUseUp:
      case EK::kDiscard: raise_flag(e.held[n], kCanLack); break;
      case EK::kRaise:
        if (pinned_item == f.a) {
          add(e.state[n], pinned_state + f.b);
        } else {
          for (int v : e.state[n].values()) add(e.state[n], v + f.b);
          if (e.state[n].n > 1) set_any(e.state[n]);  // raised again and again
        }
        break;
      case EK::kSpent: {
        if (e.room_inert) break;
        const Vals& s = e.act[static_cast<std::size_t>(f.b)];
        const bool done = s.any || s.any_of([&](int v) { return v >= f.c; });
        if (done && (e.held[n] & kCanHave)) raise_flag(e.held[n], kCanLack);
        break;
      }
      case EK::kCountUp: {
        Vals& c = e.act[n];
        if (!u.once) {
          set_any(c);
          break;
        }
        changed = e.counted[n].insert(u.row).second || changed;
        const int top = e.base_max[n] + static_cast<int>(e.counted[n].size());
        for (int v : c.values())
          if (v + 1 <= top) add(c, v + 1);
        break;
      }
      default: break;
    }
  }
  return changed;
}

EagerSteps::Env EagerSteps::reach(const pu_EscVars& st, int excluded) const {
  Env start;
  for (std::size_t m = 0; m < 50; ++m) {
    start.act[m].add(st.actsvs[m].sts);
    start.base_max[m] = st.actsvs[m].sts;
    start.bits_now[m] = static_cast<std::uint32_t>(st.actsvs[m].click_bit_sts);
  }
  for (std::size_t n = 0; n < 20; ++n) {
    const int s = st.itemsvs[n].sts;
    start.held[n] = s >= 0 ? kCanHave : kCanLack;
    if (s >= 0) start.state[n].add(s);
    start.unsolved[n] = st.inputsvs[n].sts < 0 ? kCanHave : kCanLack;
  }
  auto run = [&](Env e) {
    for (bool changed = true; changed;) {
      changed = false;
      for (std::size_t i = 0; i < units_.size(); ++i) {
        const Unit& u = units_[i];
        if (static_cast<int>(i) == excluded || !u.matters || !possible(u, e)) continue;
        // What it changes, other than the highest value an action takes, calls for another round.
        changed = apply(u, e) || changed;
      }
    }
    return e;
  };
  Env e = run(start);
  // A make_room acts only on a full inventory. No more items than the slots less one can ever be
  // held at once when fewer than that may be held at all; making room only lets go of items, so
  // the count holds with it and the search is run again without it.
  if (e.holdable() <= scene_.slots - 1) {
    start.room_inert = true;
    e = run(start);
  }
  return e;
}

bool EagerSteps::eager(int ai, const pu_EscVars& st, const Env& all) const {
  const Unit& a = units_[static_cast<std::size_t>(ai)];
  const Env without = reach(st, ai);  // every way from here on which `a` is not made
  // Every item that is not held finds a slot when taken: the items held at any time are among
  // those that may be held at all, less the one taken.
  const bool gets_safe = all.holdable() <= scene_.slots;
  const bool room_inert = all.room_inert;
  const bool inventory_free = gets_safe && (room_inert || !makes_room_);

  // Whether the make_room at effects[i] can let go of anything on a way without `a`: it acts only
  // on a full inventory and only with a spent item held.
  auto room_can_act = [&](const std::vector<Effect>& effects, std::size_t i) {
    for (std::size_t j = i + 1; j < effects.size() && effects[j].kind == EK::kSpent; ++j) {
      const Effect& sp = effects[j];
      const Vals& done = without.act[static_cast<std::size_t>(sp.b)];
      const bool reached = done.any || done.any_of([&](int v) { return v >= sp.c; });
      if (reached && (without.held[static_cast<std::size_t>(sp.a)] & kCanHave)) return true;
    }
    return false;
  };

  // What `a` reads must be the same on every way without it: so it stays possible and does the
  // same wherever it is made.
  auto held_only = [&](int n, std::uint8_t flag) { return without.held[static_cast<std::size_t>(n)] == flag; };
  auto surely = [&](const Atom& x, int act) {
    switch (x.kind) {
      case AK::kSelected:
      case AK::kHeld: return held_only(x.a, kCanHave);
      case AK::kItemState: return held_only(x.a, kCanHave) && without.state[static_cast<std::size_t>(x.a)].only(x.b);
      case AK::kSolved: return without.unsolved[static_cast<std::size_t>(x.a)] == kCanHave;
      case AK::kActionState: return without.act[static_cast<std::size_t>(x.a)].only(x.b);
      case AK::kBitSet: return act >= 0 && ((without.bits_now[static_cast<std::size_t>(act)] >> x.a) & 1);
    }
    return false;
  };
  auto surely_not = [&](const Atom& x, int act) {
    switch (x.kind) {
      case AK::kSelected:
      case AK::kHeld:
      case AK::kItemState:
        return held_only(x.a, kCanLack) || (x.kind == AK::kItemState && held_only(x.a, kCanHave) &&
                                            !without.state[static_cast<std::size_t>(x.a)].has(x.b));
      case AK::kSolved: return without.unsolved[static_cast<std::size_t>(x.a)] == kCanLack;
      case AK::kActionState: return !without.act[static_cast<std::size_t>(x.a)].has(x.b);
      case AK::kBitSet:
        return act >= 0 &&
               !(((without.bits_now[static_cast<std::size_t>(act)] | without.bits_may[static_cast<std::size_t>(act)]) >>
                  x.a) &
                 1);
    }
    return false;
  };
  for (const Atom& x : a.guard)
    if (!surely(x, a.act)) return false;
  for (const auto& above : a.above) {
    bool fails = false;
    for (const Atom& x : above) fails = fails || surely_not(x, a.act);
    if (!fails) return false;
  }
  // Whether a row surely runs when its area is tapped: its condition holds and every row above it
  // for the same tap fails, on every way without `a`.
  auto runs_surely = [&](const Unit& o) {
    for (const Atom& x : o.guard)
      if (!surely(x, o.act)) return false;
    for (const auto& above : o.above) {
      bool fails = false;
      for (const Atom& x : above) fails = fails || surely_not(x, o.act);
      if (!fails) return false;
    }
    return true;
  };
  switch (a.kind) {
    case Unit::Kind::kEnterRoom1:
      if (!without.act[44].only(1)) return false;
      break;
    case Unit::Kind::kView:
      if (!held_only(a.item, kCanHave) || !without.state[static_cast<std::size_t>(a.item)].only(a.state)) return false;
      break;
    case Unit::Kind::kRow:
    case Unit::Kind::kSolve: {
      // Its area shows on every way without it, through lids whose rows surely run.
      const Vals& s = without.act[static_cast<std::size_t>(a.act)];
      if (s.any || s.any_of([&](int v) { return !shows_with(a, v, runs_surely); })) return false;
      if ((without.bits_may[static_cast<std::size_t>(a.act)] >> a.click) & 1) return false;
      if (a.kind == Unit::Kind::kSolve && without.unsolved[static_cast<std::size_t>(a.input)] != kCanLack) return false;
      break;
    }
  }
  // And the player can get to it on every way without it.
  {
    auto leads_surely = [&](const Unit& o) {
      const Vals& s = without.act[static_cast<std::size_t>(o.act)];
      if (s.any || !runs_surely(o) || ((without.bits_may[static_cast<std::size_t>(o.act)] >> o.click) & 1) ||
          ((without.bits_now[static_cast<std::size_t>(o.act)] >> o.click) & 1))
        return false;
      return !s.any_of([&](int v) { return !shows_with(o, v, runs_surely); });
    };
    if (!within_reach(a, leads_surely)) return false;
  }
  bool gains = false, frees = false;
  for (const Effect& f : a.effects) {
    switch (f.kind) {
      case EK::kGain:
        if (!held_only(f.a, kCanLack) || !gets_safe) return false;
        gains = true;
        break;
      case EK::kUseUp:
        if (!held_only(f.a, kCanHave)) return false;
        frees = true;
        break;
      case EK::kDiscard:
        if (!held_only(f.a, kCanHave) && !held_only(f.a, kCanLack)) return false;
        frees = frees || held_only(f.a, kCanHave);
        break;
      case EK::kRaise:
        if (!held_only(f.a, kCanHave) || without.state[static_cast<std::size_t>(f.a)].any ||
            without.state[static_cast<std::size_t>(f.a)].n != 1)
          return false;
        break;
      case EK::kMakeRoom:
        if (!room_inert && room_can_act(a.effects, static_cast<std::size_t>(&f - a.effects.data()))) return false;
        break;
      default: break;
    }
  }

  // What `a` writes, as (part, value before, value after); counters are raised, not set.
  enum class Part { kAct, kBit, kHeld, kState, kSolved };
  struct Write {
    Part part;
    int index, sub, before, after;
  };
  std::vector<Write> writes;
  std::set<int> raised;  // counters it raises
  const std::size_t aact = static_cast<std::size_t>(a.act < 0 ? 0 : a.act);
  switch (a.kind) {
    case Unit::Kind::kEnterRoom1: writes.push_back({Part::kAct, 44, 0, 1, 2}); break;
    case Unit::Kind::kSolve:
      writes.push_back({Part::kSolved, a.input, 0, 0, 1});
      writes.push_back({Part::kBit, a.act, a.click, 0, 1});
      break;
    default: {
      std::map<int, int> state_after;
      for (const Effect& f : a.effects) {
        const std::size_t n = static_cast<std::size_t>(f.a < 0 ? 0 : f.a);
        switch (f.kind) {
          case EK::kSetState: writes.push_back({Part::kAct, a.act, 0, st.actsvs[aact].sts, f.a}); break;
          case EK::kMarkTaken: writes.push_back({Part::kBit, a.act, f.a, 0, 1}); break;
          case EK::kGain:
            writes.push_back({Part::kHeld, f.a, 0, 0, 1});
            writes.push_back({Part::kState, f.a, 0, -1, 0});
            break;
          case EK::kUseUp:
          case EK::kDiscard:
            if (st.itemsvs[n].sts >= 0) writes.push_back({Part::kHeld, f.a, 0, 1, 0});
            break;
          case EK::kRaise: {
            const int was = state_after.count(f.a) ? state_after[f.a] : st.itemsvs[n].sts;
            state_after[f.a] = was + f.b;
            writes.push_back({Part::kState, f.a, 0, was, was + f.b});
            break;
          }
          case EK::kCountUp: raised.insert(f.a); break;
          default: break;
        }
      }
    }
  }
  // A step that would leave every part as it is here (a lid set to the state it is already in)
  // is no lasting step at this state: following it alone would go round in a circle.
  auto changes = [&](const Write& w) {
    const std::size_t i = static_cast<std::size_t>(w.index < 0 ? 0 : w.index);
    switch (w.part) {
      case Part::kAct: return st.actsvs[i].sts != w.after;
      case Part::kBit: return (st.actsvs[i].click_bit_sts & (std::int32_t{1} << w.sub)) == 0;
      case Part::kHeld: return (st.itemsvs[i].sts >= 0) != (w.after != 0);
      case Part::kState: return st.itemsvs[i].sts != w.after;
      case Part::kSolved: return (st.inputsvs[i].sts < 0) != (w.after != 0);
    }
    return true;
  };
  if (raised.empty() && std::none_of(writes.begin(), writes.end(), changes)) return false;
  auto writes_part = [&](Part p, int index, int sub = 0) {
    for (const Write& w : writes)
      if (w.part == p && w.index == index && (p != Part::kBit || w.sub == sub)) return &w;
    return static_cast<const Write*>(nullptr);
  };

  for (std::size_t bi = 0; bi < units_.size(); ++bi) {
    const Unit& b = units_[bi];
    if (static_cast<int>(bi) == ai || !b.matters || !possible(b, without)) continue;
    // Both may change the same part: the order would tell (counting up and using up clicks
    // commute).
    if (b.kind == Unit::Kind::kEnterRoom1 && (writes_part(Part::kAct, 44) || raised.count(44))) return false;
    if (b.kind == Unit::Kind::kSolve && writes_part(Part::kSolved, b.input)) return false;
    for (const Effect& f : b.effects) {
      switch (f.kind) {
        case EK::kSetState:
          if (writes_part(Part::kAct, b.act) || raised.count(b.act)) return false;
          break;
        case EK::kCountUp:
          if (writes_part(Part::kAct, f.a)) return false;
          break;
        case EK::kGain:
          if (writes_part(Part::kHeld, f.a) || writes_part(Part::kState, f.a)) return false;
          break;
        case EK::kUseUp:
        case EK::kDiscard:
          if (writes_part(Part::kHeld, f.a)) return false;
          break;
        case EK::kRaise:
          if (writes_part(Part::kState, f.a) || writes_part(Part::kHeld, f.a)) return false;
          break;
        case EK::kSpent:
          if (!without.room_inert && writes_part(Part::kHeld, f.a)) return false;
          break;
        default: break;
      }
    }
    // What `a` writes must not change what b reads: nothing else writes those parts on a way
    // without `a`, so b reads there the value `a` found.
    auto flips_act = [&](int m, auto pred) {
      if (const Write* w = writes_part(Part::kAct, m)) return pred(w->before) != pred(w->after);
      if (raised.count(m)) {
        const Vals& c = without.act[static_cast<std::size_t>(m)];
        if (c.any || c.any_of([&](int v) { return pred(v) != pred(v + 1); })) return true;
      }
      return false;
    };
    auto flips_held = [&](int n) { return writes_part(Part::kHeld, n) != nullptr; };
    auto flips_state = [&](int n, int v) {
      const Write* w = writes_part(Part::kState, n);
      return w && ((w->before == v) != (w->after == v));
    };
    auto flips = [&](const Atom& x) {
      switch (x.kind) {
        case AK::kSelected:
        case AK::kHeld: return flips_held(x.a);
        case AK::kItemState: return flips_held(x.a) || flips_state(x.a, x.b);
        case AK::kSolved: return writes_part(Part::kSolved, x.a) != nullptr;
        case AK::kActionState: return flips_act(x.a, [&](int v) { return v == x.b; });
        case AK::kBitSet: return b.act >= 0 && writes_part(Part::kBit, b.act, x.a) != nullptr;
      }
      return true;
    };
    for (const Atom& x : b.guard)
      if (flips(x)) return false;
    for (const auto& above : b.above)
      for (const Atom& x : above)
        if (flips(x)) return false;
    switch (b.kind) {
      case Unit::Kind::kEnterRoom1:
        if (flips_act(44, [](int v) { return v == 1; })) return false;
        break;
      case Unit::Kind::kView:
        if (flips_held(b.item) || writes_part(Part::kState, b.item)) return false;
        break;
      case Unit::Kind::kRow:
      case Unit::Kind::kSolve: {
        const int bact = b.act, bclick = b.click;
        if (flips_act(bact, [&](int v) { return visible_from(chips_from_, scene_, bact, bclick, v); })) return false;
        if (writes_part(Part::kBit, bact, bclick)) return false;
        if (b.kind == Unit::Kind::kSolve && writes_part(Part::kSolved, b.input)) return false;
        break;
      }
    }
    bool lasting_before = false;
    for (std::size_t i = 0; i < b.effects.size(); ++i) {
      const Effect& f = b.effects[i];
      switch (f.kind) {
        case EK::kGain:
          if (flips_held(f.a) || writes_part(Part::kState, f.a)) return false;
          // A fuller inventory may make the take fail; an emptier one may let a take succeed
          // that failed, which changed nothing lasting unless the row changed something before.
          if (!inventory_free && (gains || (frees && lasting_before))) return false;
          break;
        case EK::kUseUp:
        case EK::kDiscard:
          if (flips_held(f.a)) return false;
          break;
        case EK::kRaise:
          if (flips_held(f.a) || writes_part(Part::kState, f.a)) return false;
          break;
        case EK::kMakeRoom:
          // A slot more or less changes nothing it does where no spent item can be held.
          if (!inventory_free && room_can_act(b.effects, i) && (gains || frees)) return false;
          break;
        case EK::kSpent:
          if (!without.room_inert && (flips_held(f.a) || flips_act(f.b, [&](int v) { return v >= f.c; }))) return false;
          break;
        default: break;
      }
      if (f.kind == EK::kSetState || f.kind == EK::kMarkTaken || f.kind == EK::kDiscard || f.kind == EK::kRaise ||
          f.kind == EK::kCountUp || f.kind == EK::kMakeRoom)
        lasting_before = true;
    }
  }
  return true;
}

int EagerSteps::eager_at(const pu_EscVars& st) const {
  if (!usable_) return -1;
  // Keyed by the lasting part of the record itself, not a hash of it: no two records share a
  // verdict by chance.
  std::string h;
  h.reserve(st.actsvs.size() * 5 + st.itemsvs.size() + st.inputsvs.size());
  for (const actsVars& a : st.actsvs) {
    h.push_back(static_cast<char>(a.sts));
    h.append(reinterpret_cast<const char*>(&a.click_bit_sts), sizeof a.click_bit_sts);
  }
  for (const itemsVars& i : st.itemsvs) h.push_back(static_cast<char>(i.sts));
  for (const inputsVars& i : st.inputsvs) h.push_back(i.sts < 0 ? 1 : 0);
  auto it = cache_.find(h);
  if (it != cache_.end()) return it->second;
  int found = -1;
  // While entering room 1 would move action 44 on, walking there is a lasting step: then that
  // is the eager step or there is none.
  const int enter = static_cast<int>(units_.size()) - 1;
  // What can happen on every way, worked out once for all the steps tried here.
  std::optional<Env> all;
  auto eager_here = [&](int u) {
    if (!all) all = reach(st, -1);
    return eager(u, st, *all);
  };
  if (enabled_now(units_.back(), st, -1)) {
    found = eager_here(enter) ? enter : -1;
    cache_.emplace(std::move(h), found);
    return found;
  }
  for (std::size_t i = 0; i < units_.size() && found < 0; ++i) {
    const Unit& u = units_[i];
    if (!u.lasting) continue;
    if (!enabled_now(u, st, u.selected)) continue;
    if (eager_here(static_cast<int>(i))) found = static_cast<int>(i);
  }
  cache_.emplace(std::move(h), found);
  return found;
}

int EagerSteps::step_of_tap(const pu_EscVars& st, int act, int click, int selected, bool answered) const {
  if (act < 0 || act >= 50 || st.actsvs[static_cast<std::size_t>(act)].sts < 0) return -1;
  for (std::size_t i = 0; i < units_.size(); ++i) {
    const Unit& u = units_[i];
    if (u.kind != Unit::Kind::kRow || u.act != act || u.click != click) continue;
    if (!all_hold(u.guard, st, act, selected)) continue;
    if (!answered) return static_cast<int>(i);
    // The solving comes right after its row.
    if (i + 1 < units_.size() && units_[i + 1].kind == Unit::Kind::kSolve && units_[i + 1].row == u.row)
      return static_cast<int>(i + 1);
    return -1;
  }
  return -1;
}

int EagerSteps::step_of_view(const pu_EscVars& st, int item, int selected) const {
  if (item < 0 || item >= 20) return -1;
  const int s = st.itemsvs[static_cast<std::size_t>(item)].sts;
  for (std::size_t i = 0; i < units_.size(); ++i) {
    const Unit& u = units_[i];
    if (u.kind == Unit::Kind::kView && u.item == item && u.state == s)
      return all_hold(u.guard, st, -1, selected) ? static_cast<int>(i) : -1;
  }
  return -1;
}

int EagerSteps::step_of_entering(const pu_EscVars& st, int room) const {
  if (room != 1 || st.actsvs[44].sts != 1) return -1;
  return static_cast<int>(units_.size()) - 1;
}

std::string EagerSteps::name(int step) const {
  if (step < 0 || static_cast<std::size_t>(step) >= units_.size()) return "none";
  const Unit& u = units_[static_cast<std::size_t>(step)];
  switch (u.kind) {
    case Unit::Kind::kEnterRoom1: return "entering room 1";
    case Unit::Kind::kView: return "view " + std::to_string(u.item) + "/" + std::to_string(u.state);
    case Unit::Kind::kSolve: return "code " + std::to_string(u.input);
    case Unit::Kind::kRow: break;
  }
  return "act " + std::to_string(u.act) + " click " + std::to_string(u.click) + " row " + std::to_string(u.row);
}

}  // namespace game::rules

namespace game::rules {

std::vector<EagerSteps::Outcome> EagerSteps::outcomes_now(const pu_EscVars& st) const {
  std::vector<Outcome> out;
  int held = 0;
  for (const itemsVars& it : st.itemsvs) held += it.sts >= 0 ? 1 : 0;
  for (const Unit& u : units_) {
    if (!u.matters || !enabled_now(u, st, u.selected)) continue;
    Outcome o{st, u.kind == Unit::Kind::kRow || u.kind == Unit::Kind::kSolve ? u.act : -1, false};
    pu_EscVars& a = o.after;
    auto item = [&](int n) -> itemsVars& { return a.itemsvs.at(static_cast<std::size_t>(n)); };
    int holding = held;
    switch (u.kind) {
      case Unit::Kind::kSolve: a.inputsvs.at(static_cast<std::size_t>(u.input)).sts = -1; break;
      case Unit::Kind::kEnterRoom1: a.actsvs[44].sts = a.actsvs[44].sts_tmp = 2; break;
      case Unit::Kind::kRow:
      case Unit::Kind::kView:
        for (std::size_t i = 0; i < u.effects.size(); ++i) {
          const Effect& e = u.effects[i];
          bool stop = false;
          switch (e.kind) {
            case EK::kSetState: {
              actsVars& t = a.actsvs.at(static_cast<std::size_t>(u.act));
              t.sts = t.sts_tmp = e.a;
              break;
            }
            case EK::kGain:
              if (item(e.a).sts >= 0 || holding >= scene_.slots) {
                stop = true;
              } else {
                item(e.a).sts = 0;
                ++holding;
              }
              break;
            case EK::kMarkTaken:
              a.actsvs.at(static_cast<std::size_t>(u.act)).click_bit_sts |= std::int32_t{1} << e.a;
              break;
            case EK::kUseUp:
              if (item(e.a).sts < 0) {
                stop = true;
              } else {
                item(e.a).sts = -1;
                --holding;
              }
              break;
            case EK::kDiscard:
              if (item(e.a).sts >= 0) {
                item(e.a).sts = -1;
                --holding;
              }
              break;
            case EK::kRaise: item(e.a).sts = static_cast<std::int8_t>(item(e.a).sts + e.b); break;
            case EK::kMakeRoom:
              // The first spent item of the kSpent effects that follow goes when every slot is taken.
              for (std::size_t j = i + 1; j < u.effects.size() && holding >= scene_.slots; ++j) {
                const Effect& s = u.effects[j];
                if (s.kind != EK::kSpent || item(s.a).sts < 0 || a.actsvs.at(static_cast<std::size_t>(s.b)).sts < s.c)
                  continue;
                item(s.a).sts = -1;
                --holding;
              }
              break;
            case EK::kCountUp: {
              actsVars& m = a.actsvs.at(static_cast<std::size_t>(e.a));
              m.sts = m.sts_tmp = static_cast<std::int8_t>(m.sts + 1);
              break;
            }
            case EK::kClear: o.cleared = true; break;
            case EK::kStop: stop = true; break;
            case EK::kShowChip:
            case EK::kSpent:
            case EK::kMoveRoom:
            case EK::kOpenInput: break;
          }
          if (stop) break;
        }
        break;
    }
    out.push_back(std::move(o));
  }
  return out;
}

}  // namespace game::rules
