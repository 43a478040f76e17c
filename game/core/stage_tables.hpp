// The per-stage constants that belong to the game rather than to its scenes: where each room's
// arrows lead, where and how large the room picture is shown for each zoom view, the answer of
// each code input, and the release counters that each stage's exit waits for.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "game/core/esc_state.hpp"

namespace game {

// Where the arrows of one room lead, by direction 0 to 3; -1: no arrow in that direction.
struct ArrowRow {
  int room;
  std::int8_t d0, d1, d2, d3;
};

// Local position (canvas units) and scale of the room picture while a zoom view is shown.
struct ZoomRow {
  int zoom;
  float x, y, scale;
};

// The ten two-digit faces of buttons 0 to 9 that solve one code input.
struct AnswerRow {
  int input;
  const char* ans;
};

// An action that counts a stage's releases in its `sts`, and the count the stage's exit waits for.
struct ReleaseCounter {
  std::int8_t action;
  std::int8_t needed;
};

// The tables of one stage.
struct StageTables {
  std::span<const ArrowRow> arrows;
  std::span<const ZoomRow> zooms;
  std::span<const AnswerRow> answers;
  std::span<const ReleaseCounter> counters;
};

// The game's own stages, by stage number.
std::span<const StageTables> game_stage_tables();

// Every known stage by number: the game's own, then those added. A stage's record in the escape
// state exists exactly for the stages listed here.
std::span<const StageTables* const> stage_tables();
// The tables of a stage number; nullptr for a number that is no stage.
const StageTables* tables_of_stage(int stage);
// Adds a stage after the known ones (a test's stage; the game has only its own) and gives its
// number. Adding tables already listed gives their number and adds nothing.
int add_stage_tables(const StageTables& tables);

// Writes the room arrows, then the zoom views, then the code answers of every stage into freshly
// made stage records, one per listed stage. Entries the tables do not name are left as they are.
void write_stage_tables(std::vector<pu_EscVars>& pu_escvs);
// The same for one stage's record.
void write_stage_tables(const StageTables& tables, pu_EscVars& escv);

// The release counters of a stage; none for a number that is no stage.
std::span<const ReleaseCounter> release_counters(int stage);
// The birds a stage frees in all: the sum of its counters' numbers.
int birds_to_free(int stage);

}  // namespace game
