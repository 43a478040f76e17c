// The vocabulary of the action rules: one tap being handled, the named steps a rule is made of
// (each with its own log line and its own way of stopping the row) and the conditions a table
// row tests. The stage tables are written in these words only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "game/core/esc_state.hpp"

namespace game {
class ComObj;
class GameMgr;
}  // namespace game

namespace game::rules {

// One tap, in the record of the stage being played: on an action (the tapped action and click),
// or on the item view (no action: both are -1). `listener` names the listener in check lines.
struct Tap {
  ComObj& com;
  GameMgr& mgr;
  pu_EscVars& stage;
  std::int8_t act;
  std::int8_t click;
  const char* listener = "Esc_ActClickBaseListener";

  actsVars& action() const;
};

// A step lets the rest of its row run, or ends the row there.
enum class Flow { kGoOn, kStop };

// What a step does to what lasts, in value terms, for the solver's reasoning about which steps
// can be made before any other (game/rules/eager_steps.hpp).
struct Effect {
  enum class Kind : std::uint8_t {
    kSetState,   // the tapped action's state becomes a (and its chip)
    kShowChip,   // the tapped action shows chip a until the next room change
    kGain,       // item a into the inventory: needs it not held and a free slot, or the row ends
    kMarkTaken,  // the tapped action's click a used up (its area hidden for good)
    kUseUp,      // item a out of the inventory, or the row ends when it is not held
    kDiscard,    // item a out of the inventory if held; the row goes on either way
    kRaise,      // item a's picture state raised by b
    kMakeRoom,   // with every slot taken, the first held spent item of the kSpent effects after it goes
    kSpent,      // item a has done its job once action b reaches state c
    kCountUp,    // action a's state (a counter) one higher
    kMoveRoom,   // straight to room a
    kOpenInput,  // the code panel of input a, unless it is solved
    kClear,      // the stage-clear panel
    kStop,       // the row ends here
  };
  Kind kind;
  std::int8_t a = -1, b = -1, c = -1;
};

// What a step may change, for the solver's reasoning about which taps commute. A step made from
// a bare function is taken to change anything lasting, the tapped action's state and any of its
// used-up clicks, and tells no effects (`described` false).
struct Footprint {
  // False for a step that leaves what lasts as it was: a sound, a chip shown until the next room
  // change, a refusal, a redraw, the selection taken off, a panel opened.
  bool lasting = true;
  std::int8_t opens_input = -1;      // the code input whose panel it opens
  bool writes_tapped_state = true;   // the tapped action's lasting state
  int sets_tapped_bit = kAnyBit;     // a used-up click of the tapped action: its number, kNoBit or kAnyBit
  std::int8_t writes_state_of = -1;  // another action's state (a counter), or -1
  bool described = false;            // `effects` is all the step does to what lasts and is shown
  std::vector<Effect> effects;
  static constexpr int kNoBit = -1;
  static constexpr int kAnyBit = -2;
};

// One step of a row: what it does, and what it may change.
class Step {
 public:
  template <class F,
            std::enable_if_t<!std::is_same_v<std::decay_t<F>, Step> && std::is_invocable_r_v<Flow, F&, Tap&>, int> = 0>
  Step(F run, Footprint footprint = {}) : run_(std::move(run)), footprint_(footprint) {}
  Flow operator()(Tap& tap) const { return run_(tap); }
  const Footprint& footprint() const { return footprint_; }

 private:
  std::function<Flow(Tap&)> run_;
  Footprint footprint_;
};
using Steps = std::vector<Step>;

// One test of a row's condition, in value terms, for the solver's reasoning.
struct Atom {
  enum class Kind : std::uint8_t {
    kSelected,     // item a held and selected
    kItemState,    // item a held, in picture state b
    kHeld,         // item a held
    kSolved,       // input a solved
    kActionState,  // action a's state is exactly b
    kBitSet,       // the tapped action's click a used up
  };
  Kind kind;
  std::int8_t a = -1, b = -1;
};

// A row's condition; conditions combine with &&. It knows the code inputs and the tapped
// action's used-up clicks it reads, and, made by the functions below, every test it makes.
class Condition {
 public:
  explicit Condition(std::function<bool(const Tap&)> test, std::vector<std::int8_t> inputs_read = {},
                     std::vector<int> bits_read = {})
      : test_(std::move(test)), inputs_read_(std::move(inputs_read)), bits_read_(std::move(bits_read)) {}
  bool operator()(const Tap& tap) const { return test_(tap); }
  friend Condition operator&&(Condition a, Condition b);
  const std::vector<std::int8_t>& inputs_read() const { return inputs_read_; }
  const std::vector<int>& bits_read() const { return bits_read_; }
  // True for the table's "none" and "otherwise", which hold whatever the state.
  bool holds_always() const { return holds_always_; }
  static Condition holding_always();
  // The tests it makes, all of which must hold; meaningful only where `described`.
  const std::vector<Atom>& atoms() const { return atoms_; }
  bool described() const { return described_; }
  Condition&& described_as(std::vector<Atom> atoms) && {
    atoms_ = std::move(atoms);
    described_ = true;
    return std::move(*this);
  }

 private:
  std::function<bool(const Tap&)> test_;
  std::vector<std::int8_t> inputs_read_;
  std::vector<int> bits_read_;
  bool holds_always_ = false;
  std::vector<Atom> atoms_;
  bool described_ = false;
};

// --- Steps -------------------------------------------------------------------------------------

// audioPlaySE with that name.
Step sound(std::string name);
// The tapped action shows chip s until the next room change.
Step show_chip(std::int8_t s);
// The tapped action's lasting state becomes s, and it is drawn so.
Step set_state(std::int8_t s);
// Action m drawn again, click areas left as they are.
Step redraw_action(std::int8_t m);
// The selection cleared.
Step unselect();
// First half of taking an item: into the inventory, or a log line and the row ends.
Step get_item(std::int8_t n);
// Second half: the click area of the item hidden for good, the sound, the item view on the item.
Step mark_taken(std::int8_t n);
// get_item then mark_taken.
Step take_item(std::int8_t n);
// The item out of the inventory, or a log line and the row ends.
Step use_up(std::int8_t n);
// An item that has done its last job once action `act` reaches state `state`.
struct SpentItem {
  std::int8_t item;
  std::int8_t act;
  std::int8_t state;
};
// With every slot taken, the first held item of `spent` whose job is done is used up, so the item
// about to be taken finds a slot; with a slot free, nothing happens.
Step make_room(std::vector<SpentItem> spent);
// The item out of the inventory if it is there; the row goes on either way.
Step discard(std::int8_t n);
// The item out of the inventory, or the row ends without a line.
Step remove_or_stop(std::int8_t n);
// The locked sound, and the row ends.
Step refuse();
// The code-input panel of input k, unless it is solved already.
Step open_input(std::int8_t k);
// Straight to room r.
Step move_to_room(std::int8_t r);
// Item n's picture state raised by d, and its pictures drawn again.
Step raise_item(std::int8_t n, std::int8_t d);
// The item view opened on item n.
Step show_item(std::int8_t n);
// Bit p of the tapped action's used-up click set (stage 2 keeps a door's unlocked flag there).
Step set_click_bit(int p);
// Click p of the tapped action used up, its area hidden for good (a cage's door once its bird
// is out: a second tap there would count the bird again).
Step use_up_click(int p);
// Action m's state, and the chip it shows, one higher; m is not drawn again.
Step count_up(std::int8_t m);
// The full-panel release picture p played, and one more release counted in action m.
Step release(std::string picture, std::int8_t m);
// "GmLev" raised to the next stage when the stage just cleared is the furthest one reached.
Step record_progress();
// The stage-clear panel shown.
Step show_stage_clear_panel();

// --- Conditions --------------------------------------------------------------------------------

// The table's "none": the row always applies.
extern const Condition always;
// The table's "otherwise": the row after the ones with a condition for the same click.
extern const Condition otherwise;
// The table's "nothing": a row without steps.
extern const Steps nothing;

Condition item_selected(std::int8_t n);
Condition item_in_state(std::int8_t n, std::int8_t v);
// Item n is in the inventory (its state is not negative).
Condition item_held(std::int8_t n);
Condition input_solved(std::int8_t k);
// The lasting state of action m is exactly v (the exits test the counter actions this way).
Condition action_in_state(std::int8_t m, std::int8_t v);
// Bit p of the tapped action's used-up clicks is set.
Condition click_bit_set(int p);

// The line written when an inventory operation of a rule does not give 0.
std::string check_line(const Tap& tap, const std::string& operation, int result);

}  // namespace game::rules
