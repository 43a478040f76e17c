// The stage table and game/core's stage tables keep one number per stage, and the escape state
// holds a record for each.
#include "game/rules/stages.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>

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

// The areas of a built stage scene that take a tap: "Act013_Mask/Click05_RI" for a click area of
// an action, "Item_Click_01_00" for an item view area.
std::set<std::string> tap_areas(const std::string& scene) {
  std::ifstream in(std::string(ESCAPE_CONTENT_DIR) + "/Scenes/" + scene + ".json");
  const nlohmann::json j = nlohmann::json::parse(in);
  std::set<std::string> out;
  std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& o,
                                                                            std::string action) {
    const std::string name = o.value("name", "");
    if (name.starts_with("Act") && name.ends_with("_Mask")) action = name;
    if (name.starts_with("Click") && name.ends_with("_RI") && !action.empty()) out.insert(action + "/" + name);
    if (name.starts_with("Item_Click_")) out.insert(name);
    for (const auto& c : o.value("children", nlohmann::json::array())) walk(c, action);
  };
  for (const auto& o : j.at("objects")) walk(o, "");
  return out;
}

std::string numbered(const char* format, int a, int b = 0) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, a, b);
  return buf;
}

// A click area or item view area that no row of its stage takes is dead to the player's taps: a
// slip in the rules or in the stage description.
TEST(Stages, EveryAreaABuiltSceneLetsTheTapReachHasARuleRow) {
  for (const StageDef& stage : stages()) {
    SCOPED_TRACE(stage.scene);
    std::set<std::string> taken;
    for (const rules::Rule& r : stage.rules())
      taken.insert(numbered("Act%03d_Mask", r.act) + numbered("/Click%02d_RI", r.click));
    for (const rules::ItemViewRule& r : stage.item_view_rules())
      taken.insert(numbered("Item_Click_%02d_%02d", r.item, r.state));
    const std::set<std::string> areas = tap_areas(stage.scene);
    ASSERT_FALSE(areas.empty());
    for (const std::string& area : areas) EXPECT_TRUE(taken.contains(area)) << area;
  }
}

}  // namespace
}  // namespace game
