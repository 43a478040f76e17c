// The stage table and game/core's stage tables keep one number per stage, and the escape state
// holds a record for each.
#include "game/rules/stages.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace game {
namespace {

TEST(Stages, EachRowHasCoreTablesOfItsNumberAndAStateRecord) {
  ASSERT_EQ(stages().size(), stage_tables().size());
  EscapeState state;
  EXPECT_EQ(state.pu_escvs.size(), stages().size());
  for (std::size_t n = 0; n < stages().size(); ++n) {
    SCOPED_TRACE(stages()[n].scene);
    EXPECT_EQ(stages()[n].tables, tables_of_stage(static_cast<int>(n)));
    EXPECT_EQ(stage_def(static_cast<std::int8_t>(n)), &stages()[n]);
  }
  EXPECT_EQ(stage_def(-1), nullptr);
  EXPECT_EQ(stage_def(static_cast<std::int8_t>(stages().size())), nullptr);
  EXPECT_EQ(tables_of_stage(-1), nullptr);
}

TEST(Stages, AStageWithoutTablesOfItsOwnIsRefusedAndNothingIsAdded) {
  const std::size_t before = stages().size();
  const StageDef own = stages()[0];
  StageDef reused = own;
  reused.tables = &game_stage_tables()[1];  // another stage's tables would give it two numbers
  StageDef none = own;
  none.tables = nullptr;
  EXPECT_THROW(add_stage(reused), std::logic_error);
  EXPECT_THROW(add_stage(own), std::logic_error);
  EXPECT_THROW(add_stage(none), std::logic_error);
  EXPECT_EQ(stages().size(), before);
  EXPECT_EQ(stage_tables().size(), before);
}

}  // namespace
}  // namespace game
