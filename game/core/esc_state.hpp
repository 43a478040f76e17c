// The escape state: the puzzle state of every stage, the shared inventory slots and the shared
// picture geometry and selections. Plain records worked on in place by every part of the game; the
// common object owns the one instance for the whole run.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace game {

// Number fields are 8-bit and signed: 255 written into one means "none" and reads back as -1, so
// every test for none is a test for a negative value. This helper makes that write explicit without
// a narrowing warning (the conversion is modular in C++20).
constexpr std::int8_t as_int8(int v) { return static_cast<std::int8_t>(v); }

// A state number as an index into the records. A negative one ("none") must not wrap round into a
// valid index: it throws, which a tap's guard turns into the silent end of the tap.
inline std::size_t at_index(std::int8_t n) {
  if (n < 0) throw std::out_of_range("negative number " + std::to_string(n) + " used as an index");
  return static_cast<std::size_t>(n);
}

// One room: for each arrow direction 0 to 3 the room it leads to, -1 for no arrow.
struct roomsVars {
  std::array<std::int8_t, 4> arrow{};
};

// One tappable spot of a stage with its own chip sheet.
struct actsVars {
  std::int8_t sts = 0;  // negative: gone and hidden; otherwise a rule's state number
  std::int8_t sub_sts = 0;
  std::int8_t sts_tmp = 0;  // the chip drawn; back to sts on every room change
  std::int8_t sub_sts_tmp = 0;
  std::int32_t click_bit_sts = 0;  // bit n set: click area n is used up
  float width = 0.0f;              // chip window size, -1 when the scene has no window
  float height = 0.0f;
  float initial_x = 0.0f;  // sheet position that shows chip 0
  float initial_y = 0.0f;
  std::int8_t chip_Col_Width = 0;
  std::int8_t chip_Col_Height = 0;
};

// One item of a stage.
struct itemsVars {
  std::int8_t sts = 0;  // picture state; negative while not held
  std::int8_t sub_sts = 0;
  std::int8_t itemtbl_no = 0;  // inventory slot holding it, -1 when none
};

// One code input: a panel of up to ten buttons whose faces must show the answer.
struct inputsVars {
  std::int8_t sts = 0;  // negative once solved
  std::int8_t sub_sts = 0;
  float button_width = 0.0f;
  float button_height = 0.0f;
  float button_initial_x = 0.0f;
  float button_initial_y = 0.0f;
  std::int8_t button_chip_Col_Width = 0;
  std::int8_t button_chip_Col_Height = 0;
  std::int8_t button_max = 0;  // faces per button, columns x rows kept in 8 bits
  std::string ans;             // ten two-digit faces; empty while the input has no answer
};

// The state of one stage.
struct pu_EscVars {
  std::int8_t act_roomNo = 0;
  std::array<roomsVars, 8> roomsvs{};
  std::array<actsVars, 50> actsvs{};
  std::array<itemsVars, 20> itemsvs{};
  std::array<inputsVars, 20> inputsvs{};
  std::array<float, 25> zoom_x{};
  std::array<float, 25> zoom_y{};
  std::array<float, 25> zoom_scale{};
};

// One inventory slot: the item number held, -1 when empty.
struct pu_itemTblVars {
  std::int8_t sts = 0;
};

// Shared chip-sheet geometry (room, item view, code-input panel, inventory slot) and the current
// selections.
struct pu_commonVars {
  float room_width = 0.0f;
  float room_height = 0.0f;
  float room_initial_x = 0.0f;
  float room_initial_y = 0.0f;
  std::int8_t room_chip_Col_Width = 0;
  std::int8_t room_chip_Col_Height = 0;

  float item_width = 0.0f;
  float item_height = 0.0f;
  float item_initial_x = 0.0f;
  float item_initial_y = 0.0f;
  std::int8_t item_chip_Col_Width = 0;
  std::int8_t item_chip_Col_Height = 0;

  float input_width = 0.0f;
  float input_height = 0.0f;
  float input_initial_x = 0.0f;
  float input_initial_y = 0.0f;
  std::int8_t input_chip_Col_Width = 0;
  std::int8_t input_chip_Col_Height = 0;

  float itemtbl_width = 0.0f;
  float itemtbl_height = 0.0f;
  float itemtbl_initial_x = 0.0f;
  float itemtbl_initial_y = 0.0f;
  std::int8_t itemtbl_chip_Col_Width = 0;
  std::int8_t itemtbl_chip_Col_Height = 0;

  std::array<std::int8_t, 10> inputButton{};  // faces shown by buttons 0 to 9 of the open panel
  std::int8_t actv_itemNo = 0;
  std::int8_t actv_zoom_itemNo = 0;
  std::int8_t actv_gameNo = 0;  // index into pu_escvs
  std::int8_t actv_inputNo = 0;
  std::int8_t actv_zoomNo = 0;
  std::int8_t last_click_actNo = 0;
  std::int8_t last_click_clickNo = 0;
};

// The whole escape state as the common object holds it. The common object derives from (or holds)
// this, so the fields and operations are reached under the same names through it.
struct EscapeState {
  // One record per stage of the stage tables, by stage number.
  EscapeState();

  std::vector<pu_EscVars> pu_escvs;
  std::array<pu_itemTblVars, 7> pu_itemtblvs{};
  pu_commonVars pu_comvs{};

  // Every stage record and every room, action, item and input in it made anew.
  void pu_esc_init_escvs();
  // Every inventory slot made anew.
  void pu_esc_init_itemtblvs();
  // All ten button faces back to 0.
  void pu_esc_init_inputButton();

  // wk_bitflg with bit wk_bitno set.
  static std::int32_t pu_bitflg_or(std::int32_t wk_bitflg, std::int32_t wk_bitno);
  // Whether bit wk_bitno of wk_bitflg is set, as a signed test "greater than 0".
  static bool pu_bitflg_chk_and(std::int32_t wk_bitflg, std::int32_t wk_bitno);
};

}  // namespace game
