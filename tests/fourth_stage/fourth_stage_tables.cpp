// The fourth stage's arrows, answer and release counter, added to the known stages as the program
// starts. Linked into the test's builder and into the test's game, so both see stage 3.
#include "tests/fourth_stage/fourth_stage_tables.hpp"

namespace fourth_stage {

namespace {

// Two walls, each leading to the other both ways.
constexpr game::ArrowRow kArrows[] = {{0, -1, -1, 1, 1}, {1, -1, -1, 0, 0}};
constexpr game::AnswerRow kAnswers[] = {{0, "04010300000000000000"}};
// The one cage's release is counted in action 24; the door waits for it.
constexpr game::ReleaseCounter kCounters[] = {{24, 1}};

constexpr game::StageTables kTables{kArrows, {}, kAnswers, kCounters};

[[maybe_unused]] const int kNumber = game::add_stage_tables(kTables);

}  // namespace

const game::StageTables& tables() { return kTables; }

}  // namespace fourth_stage
