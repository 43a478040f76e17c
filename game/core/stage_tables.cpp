// The stage tables as data, one line per row, so they can be checked row by row against the
// game's design, one block per stage; write_stage_tables copies them into the escape state.
#include "game/core/stage_tables.hpp"

#include <algorithm>
#include <cstdint>

namespace game {

namespace {

// Direction 0 is never used, 1 leads back out of a close-up, 2 to the previous wall, 3 to the next.
// Zoom coordinates are positions, not numbers of things: 255 there is a position, never "none".
// Answers: buttons a panel lacks stay at face 00.

// Stage 0.
// clang-format off
constexpr ArrowRow kArrows0[] = {
    // room, direction 0, 1, 2, 3
    {0,  -1,  -1,   3,   1},
    {1,  -1,  -1,   0,   2},
    {2,  -1,  -1,   1,   3},
    {3,  -1,  -1,   2,   0},
};
// clang-format on

// clang-format off
constexpr ZoomRow kZooms0[] = {
    // zoom,  x,         y,       scale
    {0,  -3050.0f,  -4620.0f, 5.0f},
    {1,   1204.0f,  -2580.0f, 3.0f},
    {2,   1186.0f,  -1160.0f, 3.0f},
    {3,  -1880.0f,  -1348.0f, 3.0f},
    {4,   1360.0f,   2986.0f, 3.0f},
    {5,  -2126.0f,   3190.0f, 4.0f},
    {6,  -2178.0f,   4554.0f, 4.0f},
    {7,   1856.0f,   9954.0f, 4.0f},
    {8,   -160.0f,  -5570.0f, 3.0f},
    {9,  -2272.0f,  -5594.0f, 3.0f},
    {10,  -3050.0f,  -4120.0f, 5.0f},
    {20,   2968.0f, -10539.0f, 4.0f},
};
// clang-format on

// clang-format off
constexpr AnswerRow kAnswers0[] = {
    // input, faces of buttons 0 to 9
    {0, "04010300000000000000"},
    {1, "03010500000000000000"},
    {2, "07010904000000000000"},
    {3, "05060300000000000000"},
    {4, "04040200000000000000"},
    {5, "02030100000000000000"},
};
// clang-format on

// Stage 1.
// clang-format off
constexpr ArrowRow kArrows1[] = {
    // room, direction 0, 1, 2, 3
    {0,  -1,  -1,   3,   1},
    {1,  -1,  -1,   0,   2},
    {2,  -1,  -1,   1,   3},
    {3,  -1,  -1,   2,   0},
    {4,  -1,   1,  -1,  -1},
};
// clang-format on

// clang-format off
constexpr ZoomRow kZooms1[] = {
    // zoom,  x,         y,       scale
    {0,   1915.0f, -14580.0f, 5.0f},
    {1,   1614.0f, -10297.0f, 4.0f},
    {2,  -1592.0f,  -7561.0f, 3.0f},
    {3,   3472.0f,  -8549.0f, 5.0f},
    {4,   2677.0f,  -4320.0f, 4.0f},
    {5,    104.0f,  -3212.0f, 3.0f},
    {6,  -2332.0f,  -5574.0f, 3.7f},
    {7,   1977.0f,   1122.0f, 3.0f},
    {8,  -2664.0f,   -792.0f, 4.0f},
    {9,    255.0f,   5370.0f, 3.0f},
    {10,   4414.0f,  16459.0f, 5.0f},
    {11,   1857.0f,   9676.0f, 3.0f},
    {12,   -450.0f,  12917.0f, 4.0f},
    {13,  -1848.0f,   9362.0f, 3.0f},
    {20,      0.0f,      0.0f, 1.0f},
};
// clang-format on

// clang-format off
constexpr AnswerRow kAnswers1[] = {
    // input, faces of buttons 0 to 9
    {0, "02050500000000000000"},
    {1, "06031100000000000000"},
    {2, "01040602000000000000"},
    {3, "04010200000000000000"},
    {4, "05020301000000000000"},
    {5, "02000900000000000000"},
    {6, "02050300000000000000"},
    {7, "03080100000000000000"},
    {8, "01020100000000000000"},
};
// clang-format on

// Stage 2.
// clang-format off
constexpr ArrowRow kArrows2[] = {
    // room, direction 0, 1, 2, 3
    {0,  -1,  -1,   3,   1},
    {1,  -1,  -1,   0,   2},
    {2,  -1,  -1,   1,   3},
    {3,  -1,  -1,   2,   0},
    {4,  -1,   3,  -1,  -1},
};
// clang-format on

// clang-format off
constexpr ZoomRow kZooms2[] = {
    // zoom,  x,         y,       scale
    {0,   2022.0f,  -7532.0f, 3.0f},
    {1,      0.0f,  -9377.0f, 3.0f},
    {2,   1748.0f,  -3158.0f, 3.0f},
    {3,     39.0f,  -3161.0f, 2.7f},
    {4,  -2272.0f,    954.0f, 3.0f},
    {5,  -2272.0f,   5446.0f, 3.0f},
    {6,  -2069.0f,  10340.0f, 3.5f},
    {7,  -1588.0f,  13183.0f, 4.0f},
    {20,   2467.0f,   -820.0f, 4.0f},
};
// clang-format on

// clang-format off
constexpr AnswerRow kAnswers2[] = {
    // input, faces of buttons 0 to 9
    {0, "06010305000000000000"},
    {1, "02040301000000000000"},
    {2, "04020100000000000000"},
    {3, "01000000010001000100"},
    {4, "04020100000000000000"},
    {5, "03030200000000000000"},
    {6, "02030100000000000000"},
    {7, "05010400000000000000"},
    {8, "04010300000000000000"},
    {9, "04010300000000000000"},
};
// clang-format on

// The counts the exits test: stage 0 and 1 count every release in action 24; stage 2 counts four
// in action 24 and the one of its last cage in action 23.
constexpr ReleaseCounter kCounters0[] = {{24, 3}};
constexpr ReleaseCounter kCounters1[] = {{24, 5}};
constexpr ReleaseCounter kCounters2[] = {{24, 4}, {23, 1}};

constexpr StageTables kGameStages[] = {
    {kArrows0, kZooms0, kAnswers0, kCounters0},
    {kArrows1, kZooms1, kAnswers1, kCounters1},
    {kArrows2, kZooms2, kAnswers2, kCounters2},
};

std::vector<const StageTables*>& known_stages() {
  static std::vector<const StageTables*> known = [] {
    std::vector<const StageTables*> v;
    for (const StageTables& t : kGameStages) v.push_back(&t);
    return v;
  }();
  return known;
}

}  // namespace

std::span<const StageTables> game_stage_tables() { return kGameStages; }

std::span<const StageTables* const> stage_tables() { return known_stages(); }

const StageTables* tables_of_stage(int stage) {
  auto known = stage_tables();
  if (stage < 0 || static_cast<std::size_t>(stage) >= known.size()) return nullptr;
  return known[static_cast<std::size_t>(stage)];
}

int add_stage_tables(const StageTables& tables) {
  std::vector<const StageTables*>& known = known_stages();
  auto it = std::find(known.begin(), known.end(), &tables);
  if (it == known.end()) it = known.insert(known.end(), &tables);
  return static_cast<int>(it - known.begin());
}

std::span<const ReleaseCounter> release_counters(int stage) {
  const StageTables* t = tables_of_stage(stage);
  return t ? t->counters : std::span<const ReleaseCounter>{};
}

int birds_to_free(int stage) {
  int n = 0;
  for (const ReleaseCounter& c : release_counters(stage)) n += c.needed;
  return n;
}

void write_stage_tables(const StageTables& tables, pu_EscVars& escv) {
  for (const ArrowRow& row : tables.arrows) escv.roomsvs.at(row.room).arrow = {row.d0, row.d1, row.d2, row.d3};
  for (const ZoomRow& row : tables.zooms) {
    escv.zoom_x.at(row.zoom) = row.x;
    escv.zoom_y.at(row.zoom) = row.y;
    escv.zoom_scale.at(row.zoom) = row.scale;
  }
  for (const AnswerRow& row : tables.answers) escv.inputsvs.at(row.input).ans = row.ans;
}

void write_stage_tables(std::vector<pu_EscVars>& pu_escvs) {
  auto known = stage_tables();
  for (std::size_t n = 0; n < known.size() && n < pu_escvs.size(); ++n) write_stage_tables(*known[n], pu_escvs[n]);
}

}  // namespace game
