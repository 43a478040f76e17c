// Chip sheets: a picture made of a grid of equal chips, moved inside a fixed masked window so that
// one chip shows. Measuring a sheet against its window and placing it on a chip are shared by the
// rooms, the actions, the inventory slots, the item view and the code-input panel.
#pragma once
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "engine/core/object.hpp"

namespace game {

// How many whole chips of `window` fit along `sheet`: the quotient rounded to the nearest integer,
// a half to the even neighbour (2.5 gives 2, 3.5 gives 4), kept in 8 signed bits. The rule is
// written out rather than left to the floating-point rounding mode. A quotient that is not a
// number (a window of size 0) gives -1, the value of a sheet that was never measured. The quotient
// is taken in single precision, as the sizes are, so that a half is a half exactly when the float
// division says so.
inline std::int8_t chip_count(float sheet, float window) {
  const float quotient = sheet / window;
  if (!std::isfinite(quotient) || std::fabs(quotient) > 1e9f) return -1;
  const double q = quotient;
  double r = std::floor(q);
  const double frac = q - r;
  if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  return static_cast<std::int8_t>(static_cast<long long>(r));  // modular, as int8 fields are
}

// Sheet position that shows chip 0 (the top-left chip) for a window of w x h.
inline float chip_initial_x(float w, std::int8_t columns) { return w * columns * 0.5f - w * 0.5f; }
inline float chip_initial_y(float h, std::int8_t rows) { return h * 0.5f - h * rows * 0.5f; }

// Column and row of chip c in a sheet of `columns` columns, numbered row by row from the top left.
// Division truncates toward zero, so chip -1 lands at column -1, row 0. A sheet measured with no
// column at all cannot place anything; that ends the caller's operation like any malformed scene.
inline int chip_column(int c, int columns) {
  if (columns == 0) throw std::domain_error("chip sheet without columns");
  return c % columns;
}
inline int chip_row(int c, int columns) {
  if (columns == 0) throw std::domain_error("chip sheet without columns");
  return c / columns;
}

// Moves a sheet so that its window shows the chip at (column, row).
inline void place_chip(engine::Object& sheet, float initial_x, float initial_y, float w, float h, int column, int row) {
  sheet.local_position = {initial_x - w * static_cast<float>(column), initial_y + h * static_cast<float>(row), 0.0f};
}

}  // namespace game
