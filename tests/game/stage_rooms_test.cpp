// Rooms, arrows and action drawing on the stage fixture: the room sheet of 3 x 2 rooms of
// 400 x 300, action 0 with 3 x 2 chips of 100 x 80 and click areas 0, 1, 5 and 8 (no 3).
#include <gtest/gtest.h>

#include <set>

#include "stage_fixture.hpp"

namespace game::stage_test {
namespace {

using StageRooms = StageTest;

TEST_F(StageRooms, ArrowButtonsTurnBetweenTheWalls) {
  // Room r sits at column r mod 3, row r div 3 of the room sheet.
  const struct {
    const char* arrow;
    int room;
    float x, y;
  } steps[] = {{"My_GWP_Arrow3_Image", 1, 0, -150},  {"My_GWP_Arrow3_Image", 2, -400, -150},
               {"My_GWP_Arrow3_Image", 3, 400, 150}, {"My_GWP_Arrow3_Image", 0, 400, -150},
               {"My_GWP_Arrow2_Image", 3, 400, 150}, {"My_GWP_Arrow2_Image", 2, -400, -150}};
  for (const auto& s : steps) {
    ASSERT_EQ(h.tap(s.arrow), "");
    EXPECT_EQ(st().act_roomNo, s.room);
    EXPECT_TRUE(at(obj("My_GWP_roomObject00"), s.x, s.y));
  }
  // Hidden arrows of room 0 lead nowhere, should their buttons be pressed.
  mgr().pu_Esc_RoomMove(0);
  mgr().pu_Esc_ArrowCtrl(0);
  mgr().pu_Esc_ArrowCtrl(1);
  EXPECT_EQ(st().act_roomNo, 0);
  EXPECT_NE(h.tap("My_GWP_Arrow1_Image"), "");
}

TEST_F(StageRooms, AnyArrowLeavesAZoomViewToTheSameRoom) {
  for (int d = 0; d < 4; ++d) {
    mgr().pu_Esc_RoomMove(2);
    // A zoom view as the zoom spots open it.
    cv().actv_zoomNo = 3;
    obj("My_GWP_roomObject00").local_position = {-1880, -1348, 0};
    obj("My_GWP_roomObject00").local_scale = {3, 3, 0};
    obj("My_GWP_actObject0").local_position = {-5000, -5000, 0};
    mgr().pu_Esc_ZoomArrow();
    EXPECT_TRUE(obj("My_GWP_Arrow1_Image").active_self());
    EXPECT_FALSE(obj("My_GWP_Arrow0_Image").active_self() || obj("My_GWP_Arrow2_Image").active_self() ||
                 obj("My_GWP_Arrow3_Image").active_self());

    mgr().pu_Esc_ArrowCtrl(static_cast<std::int8_t>(d));
    EXPECT_EQ(cv().actv_zoomNo, -1) << d;
    EXPECT_EQ(st().act_roomNo, 2) << d;
    EXPECT_TRUE(at(obj("My_GWP_roomObject00"), -400, -150)) << d;
    EXPECT_EQ(obj("My_GWP_roomObject00").local_scale.x, 1);
    EXPECT_EQ(obj("My_GWP_roomObject00").local_scale.y, 1);
    EXPECT_TRUE(at(obj("My_GWP_actObject0"), 0, 0));
    EXPECT_FALSE(obj("My_GWP_Arrow1_Image").active_self());  // room 2's own arrows again
    EXPECT_TRUE(obj("My_GWP_Arrow2_Image").active_self());
  }
}

TEST_F(StageRooms, EnteringRoomOneMovesAction44OnFromStateOne) {
  const struct {
    int room, before, after;
  } cases[] = {{1, 1, 2}, {1, 0, 0}, {1, 2, 2}, {1, 3, 3}, {0, 1, 1}, {2, 1, 1}};
  for (const auto& c : cases) {
    act(44).sts = act(44).sts_tmp = static_cast<std::int8_t>(c.before);
    mgr().pu_Esc_RoomMove(static_cast<std::int8_t>(c.room));
    EXPECT_EQ(act(44).sts, c.after) << c.room << " from " << c.before;
    EXPECT_EQ(act(44).sts_tmp, c.after);
  }
  act(44).sts = 1;
  mgr().pu_Esc_RoomMove(1);
  EXPECT_TRUE(at(obj("Act044_Mask/ActAreaObject"), -100, 0));  // chip 2 of 3
}

TEST_F(StageRooms, EveryRoomChangeClosesTemporaryViews) {
  act(0).sts_tmp = 4;
  act(49).sts = 1;
  act(49).sts_tmp = 0;
  act(49).sub_sts = 3;
  mgr().pu_Esc_ActionReView(0, 0);
  EXPECT_TRUE(at(obj("Act000_Mask/ActAreaObject"), 0, 40));
  mgr().pu_Esc_RoomMove(0);  // the same room
  EXPECT_EQ(act(0).sts_tmp, 0);
  EXPECT_TRUE(at(obj("Act000_Mask/ActAreaObject"), 100, -40));
  EXPECT_EQ(act(49).sts_tmp, 1);  // in another room, redrawn all the same
  EXPECT_EQ(act(49).sub_sts_tmp, 3);
  EXPECT_TRUE(at(obj("Act049_Mask/ActAreaObject"), -50, 0));
}

TEST_F(StageRooms, RoomColumnsComeFromTheSheet) {
  const struct {
    int columns;
    float x, y;
  } cases[] = {{5, 400 - 4 * 400, -150}, {4, 400, -150 + 300}};
  for (const auto& c : cases) {
    cv().room_chip_Col_Width = static_cast<std::int8_t>(c.columns);
    mgr().pu_Esc_RoomMove(4);
    EXPECT_TRUE(at(obj("My_GWP_roomObject00"), c.x, c.y)) << c.columns;
  }
}

using StageActions = StageTest;

TEST_F(StageActions, ChipFollowsTheTemporaryState) {
  act(0).sts_tmp = 5;  // column 2, row 1
  mgr().pu_Esc_ActionReView(0, 0);
  EXPECT_TRUE(at(obj("Act000_Mask/ActAreaObject"), -100, 40));
}

TEST_F(StageActions, NegativeStateSwitchesTheActionOffForGood) {
  act(0).sts = as_int8(255);
  act(0).sts_tmp = 1;
  mgr().pu_Esc_ActionReView(0, 0);
  engine::Object& sheet = obj("Act000_Mask/ActAreaObject");
  EXPECT_FALSE(sheet.active_self());
  EXPECT_TRUE(at(sheet, 100, -40));  // not moved
  act(0).sts = 0;
  mgr().pu_Esc_RoomMove(0);
  EXPECT_FALSE(sheet.active_self());
  EXPECT_NE(h.tap("Act000_Mask/ActAreaObject/Click00_RI"), "");
}

TEST_F(StageActions, ActionWithoutAWindowIsLeftAlone) {
  act(12).width = -1;
  act(12).sts_tmp = 1;
  act(12).click_bit_sts = 1;
  mgr().pu_Esc_ActionReView(12, 1);
  EXPECT_TRUE(at(obj("Act012_Mask/ActAreaObject"), 50, 0));
  EXPECT_TRUE(obj("Act012_Mask/ActAreaObject/Click00_RI").active_self());
  // Not in the scene at all.
  act(1).click_bit_sts = 1023;
  EXPECT_NO_THROW(mgr().pu_Esc_ActionReView(1, 1));
}

TEST_F(StageActions, UsedUpClickAreasAreTakenAway) {
  const struct {
    std::int32_t bits;
    int setclick;
    std::set<int> off;
  } cases[] = {
      {32, 1, {5}},   // bit 5
      {32, 0, {}},    // drawing without removal
      {1024, 1, {}},  // bit 10 is no click area
      {40, 1, {5}},   // bits 3 and 5, no Click03_RI: 5 still goes
      {1 | 2 | 256, 1, {0, 1, 8}},
      {32 | 1024, 1, {5}},
      {0, 1, {}},
  };
  // A child that bit 10 would name, were it ever looked at.
  obj("Act000_Mask/ActAreaObject").add_child("Click010_RI");
  const int clicks[] = {0, 1, 5, 8, 10};
  for (const auto& c : cases) {
    for (int k : clicks) obj("Act000_Mask/ActAreaObject/Click0" + std::to_string(k) + "_RI").set_active(true);
    act(0).click_bit_sts = c.bits;
    mgr().pu_Esc_ActionReView(0, c.setclick);
    for (int k : clicks)
      EXPECT_EQ(obj("Act000_Mask/ActAreaObject/Click0" + std::to_string(k) + "_RI").active_self(), !c.off.count(k))
          << "bits " << c.bits << " setclick " << c.setclick << " click " << k;
    EXPECT_EQ(act(0).click_bit_sts, c.bits);  // the state is only read
  }
}

TEST_F(StageActions, RedrawAllTouchesEveryAction) {
  act(12).sts_tmp = 1;
  act(40).click_bit_sts = 32;
  act(49).sts = as_int8(255);
  mgr().pu_Esc_ActionReView_All(1);
  EXPECT_TRUE(at(obj("Act012_Mask/ActAreaObject"), -50, 0));
  EXPECT_FALSE(obj("Act040_Mask/ActAreaObject/Click05_RI").active_self());
  EXPECT_TRUE(obj("Act040_Mask/ActAreaObject/Click00_RI").active_self());
  EXPECT_FALSE(obj("Act049_Mask/ActAreaObject").active_self());
}

}  // namespace
}  // namespace game::stage_test
