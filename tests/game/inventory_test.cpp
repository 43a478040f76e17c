// Inventory get and del on the stage fixture: the lowest empty slot wins, every refusal leaves the
// state as it was, and only a full inventory tells the player.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

#include "engine/time/time.hpp"
#include "game/core/state_json.hpp"
#include "items_fixture.hpp"

namespace game::items_test {
namespace {

// Slots step by step: holding 4, 6, 2 gives [4, 6, 2]; removing 4 and 2 gives [-1, 6, -1]; gaining
// 9 gives [9, 6, -1]; gaining 4 again gives [9, 6, 4]. An item's itemtbl_no and the slot naming
// that item must agree after each step.
TEST(InventoryGetDel, GainsIntoTheLowestEmptySlotAndLeavesGapsOnRemoval) {
  StageScene s;
  s.begin();
  s.hold({4, 6, 2});
  ASSERT_EQ(s.com().pu_esc_item_del(4), 0);
  ASSERT_EQ(s.com().pu_esc_item_del(2), 0);
  EXPECT_EQ(s.slot(0), -1);
  EXPECT_EQ(s.slot(1), 6);  // not compacted
  // All three fields go to -1 together; a leftover itemtbl_no would still point at a slot that
  // another item may take.
  EXPECT_EQ(s.item(4).sts, -1);
  EXPECT_EQ(s.item(4).sub_sts, -1);
  EXPECT_EQ(s.item(4).itemtbl_no, -1);

  s.item(6).sts = 2;  // a transformed item keeps its slot
  ASSERT_EQ(s.com().pu_esc_item_get(9), 0);
  EXPECT_EQ(s.slot(0), 9);
  EXPECT_EQ(s.item(9).itemtbl_no, 0);

  // Gained again after removal: back at picture state 0, in the next lowest gap.
  ASSERT_EQ(s.com().pu_esc_item_get(4), 0);
  EXPECT_EQ(s.slot(2), 4);
  EXPECT_EQ(s.item(4).sts, 0);
  EXPECT_EQ(s.item(4).sub_sts, 0);
  EXPECT_EQ(s.item(4).itemtbl_no, 2);

  // The slot's sheet was drawn on the item's column, row 0.
  const pu_commonVars& cv = s.comvs();
  const engine::Object* sheet = s.mgr().pu_ItemTbl_ActAreaObject_trns.at(2);
  // The sheet is moved behind its window by whole cells: the column is the item number modulo the
  // sheet's width, and moving left brings a later column into view. The row is the picture state,
  // 0 after a fresh gain, so y stays at its initial value.
  EXPECT_FLOAT_EQ(sheet->local_position.x,
                  cv.itemtbl_initial_x - cv.itemtbl_width * float(4 % cv.itemtbl_chip_Col_Width));
  EXPECT_FLOAT_EQ(sheet->local_position.y, cv.itemtbl_initial_y);
  EXPECT_FALSE(s.shown("MsgPanel"));
}

// The codes mean different things for the two calls. For get, -1 is already held, -2 a slot
// already names the item, -3 no empty slot. For del, -1 is not held, -2 held without a slot, -3
// the slot names another item.
struct Refusal {
  const char* what;
  void (*prepare)(StageScene&);
  bool get;  // pu_esc_item_get, else pu_esc_item_del
  int item;
  int code;
  bool message;  // "Full Item now!!" shown
};

// Seven items for seven slots, so no slot is empty and item 9 finds no place.
void fill_all(StageScene& s) { s.hold({0, 1, 2, 3, 4, 5, 6}); }

// GoogleTest finds this function by its name and prints the case's text instead of the raw bytes
// of the struct.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.what; }

class InventoryRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(InventoryRefusal, ChangesNothingAndTellsThePlayerOnlyWhenFull) {
  const Refusal& r = GetParam();
  StageScene s;
  s.begin();
  r.prepare(s);
  // Taken after prepare, so the deliberately broken records are part of the picture; a refusal
  // must not repair them either.
  const nlohmann::json before = to_json(static_cast<const EscapeState&>(s.com()));

  const std::int8_t code = r.get ? s.com().pu_esc_item_get(static_cast<std::int8_t>(r.item))
                                 : s.com().pu_esc_item_del(static_cast<std::int8_t>(r.item));
  EXPECT_EQ(code, r.code);
  EXPECT_EQ(to_json(static_cast<const EscapeState&>(s.com())), before);
  EXPECT_EQ(s.shown("MsgPanel"), r.message);
  if (r.message) {
    EXPECT_EQ(s.mgr().pu_Msg_Text->text, "Full Item now!!");
    // The message panel stops game time while it is shown.
    EXPECT_EQ(engine::time::scale(), 0);
  }
}

// The first row fixes the order of the checks: item 3 is held and the inventory is full as well,
// and the answer is -1 without a message, so being held is tested before looking for room.
INSTANTIATE_TEST_SUITE_P(Codes, InventoryRefusal,
                         ::testing::Values(Refusal{"already held, inventory full", fill_all, true, 3, -1, false},
                                           Refusal{"a slot already names the item",
                                                   [](StageScene& s) {
                                                     s.hold({0});
                                                     // Item 8's own record says it is not held, so the
                                                     // first check lets it through and only the search of
                                                     // the slots finds it. Without that search, item 8
                                                     // would end up in two slots.
                                                     s.com().pu_itemtblvs[3].sts =
                                                         8;  // records out of step: item 8 is not held
                                                   },
                                                   true, 8, -2, false},
                                           Refusal{"all seven slots full", fill_all, true, 9, -3, true},
                                           Refusal{"not held", [](StageScene& s) { s.hold({0}); }, false, 1, -1, false},
                                           Refusal{"held but in no slot",
                                                   [](StageScene& s) {
                                                     s.hold({0});
                                                     s.item(0).itemtbl_no = -1;
                                                   },
                                                   false, 0, -2, false},
                                           Refusal{"its slot holds another item",
                                                   [](StageScene& s) {
                                                     s.hold({0, 1});
                                                     // Item 0 now points at slot 1, which names item 1.
                                                     // Removing it without comparing the two would empty
                                                     // item 1's slot.
                                                     s.item(0).itemtbl_no = 1;
                                                   },
                                                   false, 0, -3, false}),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in a case
                           // name, so "not held" becomes "not_held". The names must also stay
                           // distinct after this replacement.
                           std::string n = info.param.what;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

// Removal touches neither actv_itemNo nor the selection frame, so after it the selection may name
// an item that is no longer held. Code that reads the selection has to allow for this.
TEST(InventoryGetDel, RemovingTheSelectedItemLeavesTheSelection) {
  StageScene s;
  s.begin();
  s.hold({0, 1});
  s.select(1);
  // A copy, not a reference, so the comparison below is with the position before the removal.
  const engine::Vec3 frame = s.mgr().pu_ItemTbl_Select_trns->local_position;
  ASSERT_EQ(s.com().pu_esc_item_del(1), 0);
  EXPECT_EQ(s.comvs().actv_itemNo, 1);
  EXPECT_FLOAT_EQ(s.mgr().pu_ItemTbl_Select_trns->local_position.x, frame.x);
  EXPECT_FLOAT_EQ(s.mgr().pu_ItemTbl_Select_trns->local_position.y, frame.y);
}

}  // namespace
}  // namespace game::items_test
