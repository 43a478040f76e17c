// Escape state records: the "none" convention of the 8-bit fields, the bit flags of used-up click
// areas, and what a freshly made or re-made record holds.
#include "game/core/esc_state.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace game {
namespace {

// An 8-bit signed field cannot hold 255; the same bits read as 255 - 256 = -1. Both ways of
// writing it, as_int8 and a plain cast, must give this, since code that looks for "none" compares
// with -1 or tests for a negative value.
TEST(EscState, Writing255ReadsBackAsNone) {
  auto s = std::make_unique<EscapeState>();
  s->pu_comvs.actv_itemNo = as_int8(255);
  s->pu_itemtblvs[6].sts = static_cast<std::int8_t>(255);
  s->pu_escvs[2].roomsvs[7].arrow[3] = as_int8(255);
  s->pu_escvs[1].itemsvs[19].itemtbl_no = as_int8(255);
  s->pu_escvs[0].inputsvs[19].button_max = as_int8(255);

  EXPECT_EQ(s->pu_comvs.actv_itemNo, -1);
  EXPECT_EQ(s->pu_itemtblvs[6].sts, -1);
  EXPECT_EQ(s->pu_escvs[2].roomsvs[7].arrow[3], -1);
  EXPECT_LT(s->pu_escvs[1].itemsvs[19].itemtbl_no, 0);
  EXPECT_LT(s->pu_escvs[0].inputsvs[19].button_max, 0);
}

// One row serves both operations. The value is_set is judged on the flags as given, not on
// or_result: for flags 5 and bit 1 the OR gives 7, yet the check on 5 is false.
struct BitCase {
  std::int32_t flags, bit;
  std::int32_t or_result;
  bool is_set;
};

class BitFlags : public ::testing::TestWithParam<BitCase> {};

TEST_P(BitFlags, OrAndCheck) {
  const BitCase c = GetParam();
  EXPECT_EQ(EscapeState::pu_bitflg_or(c.flags, c.bit), c.or_result);
  EXPECT_EQ(EscapeState::pu_bitflg_chk_and(c.flags, c.bit), c.is_set);
}

// The second number is a bit position, not a mask: 511 has bits 0 to 8 set, so adding bit 9 gives
// 511 + 512 = 1023. With bit 31 the masked value is negative, so a check for "greater than 0" says
// false although the bit is set. A negative position must leave the flags alone and never reach a
// shift.
INSTANTIATE_TEST_SUITE_P(Cases, BitFlags,
                         ::testing::Values(BitCase{0, 0, 1, false},              //
                                           BitCase{5, 1, 7, false},              //
                                           BitCase{5, 2, 5, true},               // already set: unchanged
                                           BitCase{512, 9, 512, true},           //
                                           BitCase{511, 9, 1023, false},         // lower bits do not count
                                           BitCase{1023, 0, 1023, true},         //
                                           BitCase{0, 30, 1 << 30, false},       // highest plain bit
                                           BitCase{1 << 30, 30, 1 << 30, true},  //
                                           BitCase{-1, 31, -1, false},           // sign bit: never "greater than 0"
                                           BitCase{7, -1, 7, false}));           // negative bit: no bit at all

// Fresh means 0, which is not the same as "none". An item or slot status of 0 is a real value, and
// emptiness is written as -1, so a new record does not yet describe an empty inventory; whoever
// starts a game has to write the -1 values.
TEST(EscState, FreshStateHoldsZerosAndNoAnswers) {
  auto s = std::make_unique<EscapeState>();
  for (const pu_EscVars& e : s->pu_escvs) {
    EXPECT_EQ(e.act_roomNo, 0);
    for (const roomsVars& r : e.roomsvs) EXPECT_EQ(r.arrow, (std::array<std::int8_t, 4>{0, 0, 0, 0}));
    for (const actsVars& a : e.actsvs) {
      EXPECT_EQ(a.sts, 0);
      EXPECT_EQ(a.click_bit_sts, 0);
      EXPECT_EQ(a.width, 0.0f);
      EXPECT_EQ(a.chip_Col_Height, 0);
    }
    for (const itemsVars& i : e.itemsvs) EXPECT_EQ(i.itemtbl_no, 0);
    // An empty string stands for no answer, which differs from an answer made of zeros.
    for (const inputsVars& in : e.inputsvs) EXPECT_TRUE(in.ans.empty());
    EXPECT_EQ(e.zoom_scale[24], 0.0f);
  }
  for (const pu_itemTblVars& t : s->pu_itemtblvs) EXPECT_EQ(t.sts, 0);
  EXPECT_EQ(s->pu_comvs.actv_zoomNo, 0);
}

// The init operations must really make records anew, not merely leave fresh ones alone.
TEST(EscState, InitOperationsRemakeUsedRecords) {
  auto s = std::make_unique<EscapeState>();
  // Every field checked later gets a non-zero value first, in each stage record, so that a zero
  // afterwards can only come from the init call. High indexes such as 49 and 24 show that the
  // reset reaches far into the arrays.
  for (pu_EscVars& e : s->pu_escvs) {
    e.act_roomNo = 4;
    e.roomsvs[7].arrow = {1, 2, 3, 4};
    e.actsvs[49].sts = as_int8(255);
    e.actsvs[49].click_bit_sts = 1023;
    e.actsvs[0].initial_y = -12.5f;
    e.itemsvs[19].sub_sts = as_int8(255);
    e.inputsvs[19].ans = "01020300000000000000";
    e.inputsvs[0].button_initial_x = 3.0f;
    e.zoom_x[24] = 9.0f;
  }
  s->pu_itemtblvs[6].sts = 12;
  s->pu_comvs.inputButton = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11};
  // Lies in the same record as inputButton, and so shows whether the reset below clears more than
  // the faces.
  s->pu_comvs.actv_gameNo = 2;

  s->pu_esc_init_inputButton();
  EXPECT_EQ(s->pu_comvs.inputButton, (std::array<std::int8_t, 10>{}));
  EXPECT_EQ(s->pu_comvs.actv_gameNo, 2);  // only the faces are reset

  // Remakes the records of all stages, not just the current one; whatever should survive has to be
  // kept elsewhere before the call.
  s->pu_esc_init_escvs();
  for (const pu_EscVars& e : s->pu_escvs) {
    EXPECT_EQ(e.act_roomNo, 0);
    EXPECT_EQ(e.roomsvs[7].arrow, (std::array<std::int8_t, 4>{}));
    EXPECT_EQ(e.actsvs[49].sts, 0);
    EXPECT_EQ(e.actsvs[49].click_bit_sts, 0);
    EXPECT_EQ(e.actsvs[0].initial_y, 0.0f);
    EXPECT_EQ(e.itemsvs[19].sub_sts, 0);
    EXPECT_TRUE(e.inputsvs[19].ans.empty());
    EXPECT_EQ(e.inputsvs[0].button_initial_x, 0.0f);
    EXPECT_EQ(e.zoom_x[24], 0.0f);
  }
  EXPECT_EQ(s->pu_itemtblvs[6].sts, 12);  // slots are a separate operation

  // The slots go back to 0, not to the -1 of an empty slot.
  s->pu_esc_init_itemtblvs();
  EXPECT_EQ(s->pu_itemtblvs[6].sts, 0);
}

}  // namespace
}  // namespace game
