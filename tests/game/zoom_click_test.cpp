// Taps on zoom spots: the close-up's placement, the action layer sent away, the way back, and the
// stage conditions of close-up 20.
#include <gtest/gtest.h>

#include <ostream>

#include "items_fixture.hpp"

namespace game::items_test {
namespace {

// The close-up moves and scales the whole room object to the stage's own zoom_x, zoom_y and
// zoom_scale entries, here index 3.
TEST(ZoomClick, ACloseUpEnlargesTheRoomAndSendsTheActionsAway) {
  StageScene s;
  s.begin();
  ASSERT_EQ(s.h.tap("Zoom_Spot_03"), "");
  EXPECT_EQ(s.comvs().actv_zoomNo, 3);
  const engine::Object* room = s.mgr().pu_My_GWP_roomObject_trns;
  EXPECT_FLOAT_EQ(room->local_position.x, s.stage().zoom_x[3]);
  EXPECT_FLOAT_EQ(room->local_position.y, s.stage().zoom_y[3]);
  EXPECT_FLOAT_EQ(room->local_scale.x, s.stage().zoom_scale[3]);
  EXPECT_FLOAT_EQ(room->local_scale.y, s.stage().zoom_scale[3]);
  EXPECT_FLOAT_EQ(room->local_scale.z, 0);
  const engine::Object* layer = s.mgr().pu_My_GWP_actObject0_trns;
  // The action layer is parked far off screen rather than switched off, so the proof that its
  // spots are out of reach is the second tap below, which must return a reason instead of "".
  EXPECT_FLOAT_EQ(layer->local_position.x, -5000);
  EXPECT_FLOAT_EQ(layer->local_position.y, -5000);
  EXPECT_TRUE(s.mgr().pu_My_GWP_Arrow1_Image->active_self());
  EXPECT_FALSE(s.mgr().pu_My_GWP_Arrow0_Image->active_self());
  EXPECT_FALSE(s.mgr().pu_My_GWP_Arrow2_Image->active_self());
  EXPECT_FALSE(s.mgr().pu_My_GWP_Arrow3_Image->active_self());
  EXPECT_NE(s.h.tap("Zoom_Spot_03"), "");  // the spots went with the layer

  // Arrow1 is the one arrow left active in a close-up and serves as the way back: it resets the
  // zoom number to -1, the layer to 0 and the room's scale to 1.
  ASSERT_EQ(s.h.tap("My_GWP_Arrow1_Image"), "");
  EXPECT_EQ(s.comvs().actv_zoomNo, -1);
  EXPECT_FLOAT_EQ(layer->local_position.x, 0);
  EXPECT_FLOAT_EQ(room->local_scale.x, 1);
}

struct Zoom20 {
  int game;
  int action;  // the action that opens close-up 20, -1 for none
  int sts;
  bool opens;
};

// GoogleTest finds this overload by its name and uses it to describe the parameter of a failing
// case.
void PrintTo(const Zoom20& z, std::ostream* os) {
  *os << "stage " << z.game << ", action " << z.action << " at " << z.sts;
}

class ZoomClick20 : public ::testing::TestWithParam<Zoom20> {};

TEST_P(ZoomClick20, OpensOnlyUnderItsStagesCondition) {
  const Zoom20& z = GetParam();
  StageScene s;
  s.begin();
  s.comvs().actv_gameNo = static_cast<std::int8_t>(z.game);
  // The action's state is set directly, so a case needs no play-through to reach it; at() throws
  // if the stage has no such action.
  if (z.action >= 0) s.stage().actsvs.at(static_cast<std::size_t>(z.action)).sts = static_cast<std::int8_t>(z.sts);
  // The tap must land in every case, since the spot is there either way; only the zoom number and
  // the layer's position tell a refusal from an opening.
  ASSERT_EQ(s.h.tap("Zoom_Spot_20"), "");
  EXPECT_EQ(s.comvs().actv_zoomNo, z.opens ? 20 : -1);
  EXPECT_FLOAT_EQ(s.mgr().pu_My_GWP_actObject0_trns->local_position.x, z.opens ? -5000 : 0);
}

// Stage 0 opens with action 41 at 1 but not at 2. Stage 1 stays shut with either action at 1.
// Stage 2 follows action 46: shut at 0, open at 1 and also at 4.
INSTANTIATE_TEST_SUITE_P(Stages, ZoomClick20,
                         ::testing::Values(Zoom20{0, 41, 2, false}, Zoom20{0, 41, 1, true}, Zoom20{1, 41, 1, false},
                                           Zoom20{1, 46, 1, false}, Zoom20{2, 46, 0, false}, Zoom20{2, 46, 1, true},
                                           Zoom20{2, 46, 4, true}));

}  // namespace
}  // namespace game::items_test
