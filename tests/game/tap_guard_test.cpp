// Malformed names and missing objects end a tap on any items listener, keeping what the tap had
// already changed, with one log line naming the listener and its object.
#include <gtest/gtest.h>

#include <ostream>

#include "game/core/state_json.hpp"
#include "items_fixture.hpp"

namespace game::items_test {
namespace {

struct BadName {
  const char* object;   // the object whose name carries the numbers
  const char* renamed;  // what the scene calls it instead
  const char* below;    // path from it to the listener
  bool fails = true;    // false: the listener's own rule ignores the number (no failure to log)
};

void PrintTo(const BadName& b, std::ostream* os) { *os << b.renamed; }

class MalformedName : public ::testing::TestWithParam<BadName> {};

TEST_P(MalformedName, EndsTheTapWithNothingChanged) {
  const BadName& b = GetParam();
  StageScene s;
  s.begin();
  // Every listener would change something here if it read its numbers.
  s.hold({1, 2});
  s.select(2);
  s.mgr().Button_ItemPanelShow(1);
  s.mgr().Button_InputPanelShow(0);
  s.settle();
  const nlohmann::json before = to_json(static_cast<const EscapeState&>(s.com()));

  s.h.find(b.object)->set_name(b.renamed);
  s.fire(std::string(b.renamed) + b.below);
  EXPECT_EQ(to_json(static_cast<const EscapeState&>(s.com())), before);
  EXPECT_TRUE(s.h.sounds().empty());
  const auto lines = s.h.log_lines();
  ASSERT_EQ(lines.size(), b.fails ? 1u : 0u);
  if (!b.fails) return;
  EXPECT_EQ(lines[0].rfind("tap ended: ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(b.renamed), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(
    Names, MalformedName,
    ::testing::Values(BadName{"ItemTbl01_Mask", "ItemTblX1_Mask", "/ItemTbl_Btn/ItemTbl_RI"},
                      BadName{"ItemTbl01_Mask", "ItemTbl09_Mask", "/ItemTbl_Btn/ItemTbl_RI"},
                      BadName{"ItemTbl01_Mask", "ItemTbl", "/ItemTbl_Btn/ItemTbl_RI"},
                      BadName{"Item_Click_01_00", "Item_Click_1_00", "/Item_Click_Area/Item_RI"},
                      BadName{"Item_Click_01_00", "Item_Click_01", "/Item_Click_Area/Item_RI"},
                      BadName{"Input_Btn_00_00_Mask", "Input_Btn_0A_00_Mask", "/Input_BtnAreaObject/Input_Btn_RI"},
                      BadName{"Input_Btn_00_00_Mask", "Input_Btn_00_0", "/Input_BtnAreaObject/Input_Btn_RI"},
                      BadName{"Input_Btn_00_00_Mask", "Input_Btn_0", "/Input_BtnAreaObject/Input_Btn_RI"},
                      BadName{"Zoom_Spot_03", "Zoom_Spot_3", ""}, BadName{"Zoom_Spot_03", "Zoom_Spot_-1", "", false},
                      BadName{"Zoom_Spot_03", "Zoom_Spot_21", "", false}));

TEST(TapGuard, AMissingObjectEndsTheTapKeepingEarlierChanges) {
  StageScene s;
  s.begin();
  s.mgr().pu_My_GWP_actObject0_trns = nullptr;  // a scene without its action layer
  ASSERT_EQ(s.h.tap("Zoom_Spot_03"), "");
  EXPECT_EQ(s.comvs().actv_zoomNo, 3);
  EXPECT_FLOAT_EQ(s.mgr().pu_My_GWP_roomObject_trns->local_scale.x, s.stage().zoom_scale[3]);
  EXPECT_TRUE(s.mgr().pu_My_GWP_Arrow2_Image->active_self());  // the arrows were never reached
}

}  // namespace
}  // namespace game::items_test
