// Stage tables: the entries where a slip is easy to make and hard to see in play — coordinates that
// look like "none", the float values, two-digit faces, rooms and zooms that must stay empty, and
// the shape of the arrow tables.
#include "game/core/stage_tables.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <memory>

namespace game {
namespace {

class StageTables : public ::testing::Test {
 protected:
  void SetUp() override {
    state_ = std::make_unique<EscapeState>();
    state_->pu_esc_init_escvs();
    write_stage_tables(state_->pu_escvs);
  }
  const pu_EscVars& stage(int n) const { return state_->pu_escvs[n]; }

  std::unique_ptr<EscapeState> state_;
};

using Arrows = std::array<std::int8_t, 4>;

TEST_F(StageTables, WallsTurnInOrderAndCloseUpsOnlyLeadBack) {
  for (int s = 0; s < 3; ++s) {
    for (int r = 0; r < 4; ++r) {
      SCOPED_TRACE(testing::Message() << "stage " << s << " room " << r);
      const Arrows expected{-1, -1, static_cast<std::int8_t>((r + 3) % 4), static_cast<std::int8_t>((r + 1) % 4)};
      EXPECT_EQ(stage(s).roomsvs[r].arrow, expected);
    }
  }
  EXPECT_EQ(stage(1).roomsvs[4].arrow, (Arrows{-1, 1, -1, -1}));
  EXPECT_EQ(stage(2).roomsvs[4].arrow, (Arrows{-1, 3, -1, -1}));
}

TEST_F(StageTables, RoomsWithoutTableKeepZeroArrows) {
  const int first_empty[3] = {4, 5, 5};  // stage 0 has no close-up room
  for (int s = 0; s < 3; ++s) {
    for (int r = first_empty[s]; r < 8; ++r) {
      SCOPED_TRACE(testing::Message() << "stage " << s << " room " << r);
      EXPECT_EQ(stage(s).roomsvs[r].arrow, (Arrows{0, 0, 0, 0}));
    }
  }
}

TEST_F(StageTables, ZoomCoordinate255IsAPositionNotNone) {
  EXPECT_EQ(stage(1).zoom_x[9], 255.0f);
  EXPECT_EQ(stage(1).zoom_y[9], 5370.0f);
}

TEST_F(StageTables, FractionalScalesAreTheNearestFloats) {
  EXPECT_EQ(std::bit_cast<std::uint32_t>(stage(1).zoom_scale[6]), 0x406CCCCDu);  // 3.7
  EXPECT_EQ(std::bit_cast<std::uint32_t>(stage(2).zoom_scale[3]), 0x402CCCCDu);  // 2.7
  EXPECT_EQ(stage(2).zoom_scale[6], 3.5f);
}

TEST_F(StageTables, ZoomsWithoutTableStayZero) {
  // Filled: stage 0 zooms 0-10, stage 1 zooms 0-13, stage 2 zooms 0-7, and zoom 20 in each.
  const int last_filled[3] = {10, 13, 7};
  for (int s = 0; s < 3; ++s) {
    for (int z = 0; z < 25; ++z) {
      const bool filled = z <= last_filled[s] || z == 20;
      SCOPED_TRACE(testing::Message() << "stage " << s << " zoom " << z);
      EXPECT_EQ(stage(s).zoom_scale[z] > 0.0f, filled);
      if (!filled) {
        EXPECT_EQ(stage(s).zoom_x[z], 0.0f);
        EXPECT_EQ(stage(s).zoom_y[z], 0.0f);
      }
    }
  }
  // Stage 1's zoom 20 is filled, with the plain room picture.
  EXPECT_EQ(stage(1).zoom_x[20], 0.0f);
  EXPECT_EQ(stage(1).zoom_scale[20], 1.0f);
}

TEST_F(StageTables, AnswersAreTenTwoDigitFacesOnlyForTableInputs) {
  const int inputs[3] = {6, 9, 10};
  for (int s = 0; s < 3; ++s) {
    for (int i = 0; i < 20; ++i) {
      SCOPED_TRACE(testing::Message() << "stage " << s << " input " << i);
      const std::string& ans = stage(s).inputsvs[i].ans;
      if (i >= inputs[s]) {
        EXPECT_TRUE(ans.empty());
        continue;
      }
      ASSERT_EQ(ans.size(), 20u);
      for (char c : ans) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)));
    }
  }
}

TEST_F(StageTables, FaceAboveNineAndAllTenButtons) {
  // Stage 1, input 1: button 2 must show face 11, written as two digits.
  EXPECT_EQ(stage(1).inputsvs[1].ans.substr(0, 6), "060311");
  // Stage 2, input 3 is the one answer that uses buttons beyond the first four.
  EXPECT_EQ(stage(2).inputsvs[3].ans, "01000000010001000100");
}

TEST_F(StageTables, SharedAnswers) {
  EXPECT_EQ(stage(2).inputsvs[8].ans, stage(2).inputsvs[9].ans);
  EXPECT_EQ(stage(2).inputsvs[2].ans, stage(2).inputsvs[4].ans);
  EXPECT_EQ(stage(0).inputsvs[5].ans, stage(2).inputsvs[6].ans);
  EXPECT_NE(stage(2).inputsvs[2].ans, stage(2).inputsvs[3].ans);
}

// The tables touch only their own entries: what the scenes measure and play changes is kept.
TEST_F(StageTables, WritingLeavesOtherFieldsAlone) {
  state_->pu_escvs[1].act_roomNo = 3;
  state_->pu_escvs[1].actsvs[0].sts = 2;
  state_->pu_escvs[1].inputsvs[0].sts = as_int8(255);
  write_stage_tables(state_->pu_escvs);
  EXPECT_EQ(stage(1).act_roomNo, 3);
  EXPECT_EQ(stage(1).actsvs[0].sts, 2);
  EXPECT_EQ(stage(1).inputsvs[0].sts, -1);
}

}  // namespace
}  // namespace game
