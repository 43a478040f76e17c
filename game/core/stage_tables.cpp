// The stage tables as data, one line per row, so they can be checked row by row against the
// game's design; write_stage_tables copies them into the escape state.
#include "game/core/stage_tables.hpp"

#include <cstdint>

namespace game {

namespace {

// -1: no arrow in that direction.
struct ArrowRow {
  int stage, room;
  std::int8_t d0, d1, d2, d3;
};

// Direction 0 is never used, 1 leads back out of a close-up, 2 to the previous wall, 3 to the next.
// clang-format off
constexpr ArrowRow kArrows[] = {
    // stage, room, direction 0, 1, 2, 3
    {0, 0,  -1,  -1,   3,   1},
    {0, 1,  -1,  -1,   0,   2},
    {0, 2,  -1,  -1,   1,   3},
    {0, 3,  -1,  -1,   2,   0},
    {1, 0,  -1,  -1,   3,   1},
    {1, 1,  -1,  -1,   0,   2},
    {1, 2,  -1,  -1,   1,   3},
    {1, 3,  -1,  -1,   2,   0},
    {1, 4,  -1,   1,  -1,  -1},
    {2, 0,  -1,  -1,   3,   1},
    {2, 1,  -1,  -1,   0,   2},
    {2, 2,  -1,  -1,   1,   3},
    {2, 3,  -1,  -1,   2,   0},
    {2, 4,  -1,   3,  -1,  -1},
};
// clang-format on

// Local position (canvas units) and scale of the room picture while a zoom view is shown. These
// are coordinates, not numbers of things: 255 here is a position, never "none".
struct ZoomRow {
  int stage, zoom;
  float x, y, scale;
};

// clang-format off
constexpr ZoomRow kZooms[] = {
    // stage, zoom,  x,         y,       scale
    {0,  0,  -3050.0f,  -4620.0f, 5.0f},
    {0,  1,   1204.0f,  -2580.0f, 3.0f},
    {0,  2,   1186.0f,  -1160.0f, 3.0f},
    {0,  3,  -1880.0f,  -1348.0f, 3.0f},
    {0,  4,   1360.0f,   2986.0f, 3.0f},
    {0,  5,  -2126.0f,   3190.0f, 4.0f},
    {0,  6,  -2178.0f,   4554.0f, 4.0f},
    {0,  7,   1856.0f,   9954.0f, 4.0f},
    {0,  8,   -160.0f,  -5570.0f, 3.0f},
    {0,  9,  -2272.0f,  -5594.0f, 3.0f},
    {0, 10,  -3050.0f,  -4120.0f, 5.0f},
    {0, 20,   2968.0f, -10539.0f, 4.0f},
    {1,  0,   1915.0f, -14580.0f, 5.0f},
    {1,  1,   1614.0f, -10297.0f, 4.0f},
    {1,  2,  -1592.0f,  -7561.0f, 3.0f},
    {1,  3,   3472.0f,  -8549.0f, 5.0f},
    {1,  4,   2677.0f,  -4320.0f, 4.0f},
    {1,  5,    104.0f,  -3212.0f, 3.0f},
    {1,  6,  -2332.0f,  -5574.0f, 3.7f},
    {1,  7,   1977.0f,   1122.0f, 3.0f},
    {1,  8,  -2664.0f,   -792.0f, 4.0f},
    {1,  9,    255.0f,   5370.0f, 3.0f},
    {1, 10,   4414.0f,  16459.0f, 5.0f},
    {1, 11,   1857.0f,   9676.0f, 3.0f},
    {1, 12,   -450.0f,  12917.0f, 4.0f},
    {1, 13,  -1848.0f,   9362.0f, 3.0f},
    {1, 20,      0.0f,      0.0f, 1.0f},
    {2,  0,   2022.0f,  -7532.0f, 3.0f},
    {2,  1,      0.0f,  -9377.0f, 3.0f},
    {2,  2,   1748.0f,  -3158.0f, 3.0f},
    {2,  3,     39.0f,  -3161.0f, 2.7f},
    {2,  4,  -2272.0f,    954.0f, 3.0f},
    {2,  5,  -2272.0f,   5446.0f, 3.0f},
    {2,  6,  -2069.0f,  10340.0f, 3.5f},
    {2,  7,  -1588.0f,  13183.0f, 4.0f},
    {2, 20,   2467.0f,   -820.0f, 4.0f},
};
// clang-format on

// Ten two-digit faces for buttons 0 to 9; buttons a panel lacks stay at face 00.
struct AnswerRow {
  int stage, input;
  const char* ans;
};

// clang-format off
constexpr AnswerRow kAnswers[] = {
    // stage, input, faces of buttons 0 to 9
    {0, 0, "04010300000000000000"},
    {0, 1, "03010500000000000000"},
    {0, 2, "07010904000000000000"},
    {0, 3, "05060300000000000000"},
    {0, 4, "04040200000000000000"},
    {0, 5, "02030100000000000000"},
    {1, 0, "02050500000000000000"},
    {1, 1, "06031100000000000000"},
    {1, 2, "01040602000000000000"},
    {1, 3, "04010200000000000000"},
    {1, 4, "05020301000000000000"},
    {1, 5, "02000900000000000000"},
    {1, 6, "02050300000000000000"},
    {1, 7, "03080100000000000000"},
    {1, 8, "01020100000000000000"},
    {2, 0, "06010305000000000000"},
    {2, 1, "02040301000000000000"},
    {2, 2, "04020100000000000000"},
    {2, 3, "01000000010001000100"},
    {2, 4, "04020100000000000000"},
    {2, 5, "03030200000000000000"},
    {2, 6, "02030100000000000000"},
    {2, 7, "05010400000000000000"},
    {2, 8, "04010300000000000000"},
    {2, 9, "04010300000000000000"},
};
// clang-format on

// The counts the exits test: stage 0 and 1 count every release in action 24; stage 2 counts four
// in action 24 and the one of its last cage in action 23.
constexpr ReleaseCounter kStage0Counters[] = {{24, 3}};
constexpr ReleaseCounter kStage1Counters[] = {{24, 5}};
constexpr ReleaseCounter kStage2Counters[] = {{24, 4}, {23, 1}};

}  // namespace

std::span<const ReleaseCounter> release_counters(int stage) {
  switch (stage) {
    case 0: return kStage0Counters;
    case 1: return kStage1Counters;
    case 2: return kStage2Counters;
    default: return {};
  }
}

int birds_to_free(int stage) {
  int n = 0;
  for (const ReleaseCounter& c : release_counters(stage)) n += c.needed;
  return n;
}

void write_stage_tables(std::array<pu_EscVars, 3>& pu_escvs) {
  for (const ArrowRow& row : kArrows) {
    auto& arrow = pu_escvs.at(row.stage).roomsvs.at(row.room).arrow;
    arrow = {row.d0, row.d1, row.d2, row.d3};
  }
  for (const ZoomRow& row : kZooms) {
    pu_EscVars& escv = pu_escvs.at(row.stage);
    escv.zoom_x.at(row.zoom) = row.x;
    escv.zoom_y.at(row.zoom) = row.y;
    escv.zoom_scale.at(row.zoom) = row.scale;
  }
  for (const AnswerRow& row : kAnswers) {
    pu_escvs.at(row.stage).inputsvs.at(row.input).ans = row.ans;
  }
}

}  // namespace game
