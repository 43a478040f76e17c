// Stage tables: the entries where a slip is easy to make and hard to see in play — coordinates that
// look like "none", the float values, two-digit faces, rooms and zooms that must stay empty, and
// the shape of the arrow tables.
#include "game/core/stage_tables.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <bit>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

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

// The game's stage descriptions, which the builder draws the scenes from.
nlohmann::json description(int stage) {
  char name[32];
  std::snprintf(name, sizeof name, "/game%02d.json", stage);
  std::ifstream in(std::string(ESCAPE_FIXTURES_DIR) + "/../../content/stages" + name);
  return nlohmann::json::parse(in);
}
int described_rooms(int stage) { return static_cast<int>(description(stage).at("rooms").size()); }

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

// For every known stage: an arrow leads to a room with arrows of its own, turning to the next wall
// and back to the previous one comes back where it started, and a close-up room's only way is back
// to a wall. A slip in one row makes a room a dead end or the turning one-way.
TEST(StageTablesOfEveryStage, ArrowsTurnBothWaysAndLeadOnlyToRoomsWithArrows) {
  for (std::size_t n = 0; n < stage_tables().size(); ++n) {
    const auto& t = *stage_tables()[n];
    auto row_of = [&](int room) -> const ArrowRow* {
      for (const ArrowRow& r : t.arrows)
        if (r.room == room) return &r;
      return nullptr;
    };
    for (const ArrowRow& r : t.arrows) {
      SCOPED_TRACE(testing::Message() << "stage " << n << " room " << r.room);
      EXPECT_EQ(r.d0, -1);
      for (std::int8_t to : {r.d1, r.d2, r.d3})
        if (to >= 0) EXPECT_NE(row_of(to), nullptr) << "arrow to room " << int{to};
      if (r.d3 >= 0 && row_of(r.d3)) EXPECT_EQ(row_of(r.d3)->d2, r.room);
      if (r.d2 >= 0 && row_of(r.d2)) EXPECT_EQ(row_of(r.d2)->d3, r.room);
      if (r.d1 >= 0) {
        EXPECT_EQ(r.d2, -1);
        EXPECT_EQ(r.d3, -1);
        if (const ArrowRow* back = row_of(r.d1)) EXPECT_EQ(back->d1, -1) << "a close-up room leads to another";
      }
    }
  }
}

TEST_F(StageTables, RoomsWithoutTableKeepZeroArrows) {
  const int first_empty[3] = {4, 5, 5};  // stage 0 has no close-up room
  for (int s = 0; s < 3; ++s) {
    // The rooms with arrows are the rooms the stage's description draws: one more in the
    // description is a room no arrow reaches, one fewer an arrow into a blank picture.
    EXPECT_EQ(described_rooms(s), first_empty[s]) << "stage " << s;
    for (int r = first_empty[s]; r < 8; ++r) {
      SCOPED_TRACE(testing::Message() << "stage " << s << " room " << r);
      EXPECT_EQ(stage(s).roomsvs[r].arrow, (Arrows{0, 0, 0, 0}));
    }
  }
}

TEST_F(StageTables, ZoomCoordinate255IsAPositionNotNone) {
  EXPECT_EQ(stage(1).zoom_x[9], 255.0f);
  EXPECT_EQ(stage(1).zoom_y[9], 5370.0f);
  // Every row reaches the record as the very float it is: no coordinate taken for "none" and no
  // scale rounded on the way.
  for (std::size_t n = 0; n < game_stage_tables().size(); ++n)
    for (const ZoomRow& row : game_stage_tables()[n].zooms) {
      SCOPED_TRACE(testing::Message() << "stage " << n << " zoom " << row.zoom);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(stage(static_cast<int>(n)).zoom_x[row.zoom]),
                std::bit_cast<std::uint32_t>(row.x));
      EXPECT_EQ(std::bit_cast<std::uint32_t>(stage(static_cast<int>(n)).zoom_y[row.zoom]),
                std::bit_cast<std::uint32_t>(row.y));
      EXPECT_EQ(std::bit_cast<std::uint32_t>(stage(static_cast<int>(n)).zoom_scale[row.zoom]),
                std::bit_cast<std::uint32_t>(row.scale));
    }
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
