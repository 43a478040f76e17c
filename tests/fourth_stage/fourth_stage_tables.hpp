// The tables of the test's fourth stage ("Game03"), which the game itself does not have.
#pragma once
#include "game/core/stage_tables.hpp"

namespace fourth_stage {

const game::StageTables& tables();

}  // namespace fourth_stage
