// The escape state's records, construction-time resets and the bit-flag operations on click_bit_sts.
#include "game/core/esc_state.hpp"

#include "game/core/stage_tables.hpp"

#include <cmath>
#include <limits>

namespace game {

namespace {

// 2 to the power wk_bitno, computed in floating point and converted to 32 bits as the game has
// always done it. Bits 0 to 30 give the plain bit value. Outside that range the conversion must not
// be undefined: a negative bit number truncates to 0 (no bit), and a power too large for 32 bits
// becomes the lowest 32-bit value, as the processor's own conversion yields, so bit 31 is the sign
// bit and the signed "greater than 0" test never sees it.
std::int32_t lo_bit_value(std::int32_t wk_bitno) {
  const double p = std::pow(2.0, static_cast<double>(wk_bitno));
  if (p >= 2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(p);
}

}  // namespace

EscapeState::EscapeState() : pu_escvs(stage_tables().size()) {}

void EscapeState::pu_esc_init_escvs() {
  pu_escvs.resize(stage_tables().size());
  for (pu_EscVars& escv : pu_escvs) {
    escv = pu_EscVars{};
    // The stage record is made first and then each of its element records, as the state is
    // defined; element types keep their own defaults this way whatever the stage record does.
    for (roomsVars& r : escv.roomsvs) r = roomsVars{};
    for (actsVars& a : escv.actsvs) a = actsVars{};
    for (itemsVars& i : escv.itemsvs) i = itemsVars{};
    for (inputsVars& in : escv.inputsvs) in = inputsVars{};
  }
}

void EscapeState::pu_esc_init_itemtblvs() {
  for (pu_itemTblVars& slot : pu_itemtblvs) slot = pu_itemTblVars{};
}

void EscapeState::pu_esc_init_inputButton() { pu_comvs.inputButton.fill(0); }

std::int32_t EscapeState::pu_bitflg_or(std::int32_t wk_bitflg, std::int32_t wk_bitno) {
  return wk_bitflg | lo_bit_value(wk_bitno);
}

bool EscapeState::pu_bitflg_chk_and(std::int32_t wk_bitflg, std::int32_t wk_bitno) {
  return (wk_bitflg & lo_bit_value(wk_bitno)) > 0;
}

}  // namespace game
