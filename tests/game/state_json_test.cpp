// The state dump: field names and shapes that replays point into, signed "none" values, and an
// absent answer as null.
#include "game/core/state_json.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "game/core/stage_tables.hpp"

namespace game {
namespace {

using nlohmann::json;

// Fills the caller's state in place and returns its dump. write_stage_tables sets only its own
// entries, so it runs last, on top of the start values from pu_esc_init_escvs.
json dump_of_fresh_game(EscapeState& s) {
  s.pu_esc_init_inputButton();
  s.pu_esc_init_escvs();
  s.pu_esc_init_itemtblvs();
  write_stage_tables(s.pu_escvs);
  return to_json(s);
}

TEST(StateJson, TablesAndShapes) {
  auto s = std::make_unique<EscapeState>();
  const json j = dump_of_fresh_game(*s);

  // Two digits per button: 01 for buttons 0, 4, 6 and 8, and 00 for the other six.
  EXPECT_EQ(j.at(json::json_pointer("/pu_escvs/2/inputsvs/3/ans")), "01000000010001000100");
  // A float position, so 255 must come out as it is and not as the -1 that the int8 fields give.
  EXPECT_EQ(j.at(json::json_pointer("/pu_escvs/1/zoom_x/9")), 255);
  // Room 0 is a wall: back to (0 + 3) % 4 = 3, on to (0 + 1) % 4 = 1.
  EXPECT_EQ(j.at(json::json_pointer("/pu_escvs/0/roomsvs/0/arrow")), json({-1, -1, 3, 1}));
  // Stage 0 has answers for inputs 0 to 5, so 6 is the first whose empty string must become null.
  EXPECT_TRUE(j.at(json::json_pointer("/pu_escvs/0/inputsvs/6/ans")).is_null());
  EXPECT_FLOAT_EQ(j.at(json::json_pointer("/pu_escvs/1/zoom_scale/6")).get<float>(), 3.7f);

  EXPECT_EQ(j.at("pu_escvs").size(), 3u);
  EXPECT_EQ(j.at("pu_itemtblvs").size(), 7u);
  const json& e = j.at("pu_escvs").at(0);
  EXPECT_EQ(e.at("roomsvs").size(), 8u);
  EXPECT_EQ(e.at("actsvs").size(), 50u);
  EXPECT_EQ(e.at("itemsvs").size(), 20u);
  EXPECT_EQ(e.at("inputsvs").size(), 20u);
  for (const char* a : {"zoom_x", "zoom_y", "zoom_scale"}) EXPECT_EQ(e.at(a).size(), 25u);
  EXPECT_EQ(j.at("pu_comvs").at("inputButton").size(), 10u);
}

TEST(StateJson, NoneIsMinusOneAndFieldsKeepTheirNames) {
  auto s = std::make_unique<EscapeState>();
  // 255 wraps to -1 in a signed byte, and the dump must show the signed value.
  s->pu_comvs.actv_zoom_itemNo = as_int8(255);
  s->pu_comvs.last_click_clickNo = 7;
  s->pu_comvs.itemtbl_chip_Col_Height = as_int8(255);
  s->pu_itemtblvs[6].sts = as_int8(255);
  // Indexes 49, 19 and 6 are the last of their arrays, so a dump that stops short fails here.
  actsVars& a = s->pu_escvs[2].actsvs[49];
  a.sts = as_int8(255);
  a.sub_sts_tmp = 5;
  // Bit 9 gives 512, which a dump narrowed to one byte would lose.
  a.click_bit_sts = 1 << 9;
  a.height = -1.0f;
  a.chip_Col_Width = as_int8(255);
  s->pu_escvs[0].itemsvs[19].itemtbl_no = as_int8(255);
  s->pu_escvs[1].inputsvs[19].button_chip_Col_Height = as_int8(255);
  s->pu_escvs[1].inputsvs[19].button_initial_y = 12.5f;
  s->pu_escvs[1].act_roomNo = 4;
  const json j = to_json(*s);

  const std::pair<const char*, json> cases[] = {
      {"/pu_comvs/actv_zoom_itemNo", -1},
      {"/pu_comvs/last_click_clickNo", 7},
      {"/pu_comvs/itemtbl_chip_Col_Height", -1},
      {"/pu_itemtblvs/6/sts", -1},
      {"/pu_escvs/2/actsvs/49/sts", -1},
      {"/pu_escvs/2/actsvs/49/sub_sts_tmp", 5},
      {"/pu_escvs/2/actsvs/49/click_bit_sts", 512},
      {"/pu_escvs/2/actsvs/49/height", -1.0},
      {"/pu_escvs/2/actsvs/49/chip_Col_Width", -1},
      {"/pu_escvs/0/itemsvs/19/itemtbl_no", -1},
      {"/pu_escvs/1/inputsvs/19/button_chip_Col_Height", -1},
      {"/pu_escvs/1/inputsvs/19/button_initial_y", 12.5},
      {"/pu_escvs/1/act_roomNo", 4},
  };
  for (const auto& [pointer, expected] : cases) {
    SCOPED_TRACE(pointer);
    // A missing path ends the test here, before at() would throw on it.
    ASSERT_TRUE(j.contains(json::json_pointer(pointer)));
    EXPECT_EQ(j.at(json::json_pointer(pointer)), expected);
    EXPECT_TRUE(j.at(json::json_pointer(pointer)).is_number());
  }
}

}  // namespace
}  // namespace game
