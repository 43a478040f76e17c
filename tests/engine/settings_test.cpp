#include "engine/sys/settings.hpp"

#include <gtest/gtest.h>

namespace {
TEST(Settings, OverridesWinOverDefaults) {
  engine::settings::reset();
  EXPECT_EQ(engine::settings::get(engine::settings::kFixedStep), "0.02");
  EXPECT_TRUE(engine::settings::set_from_argument("time.fixed_step = 0.5"));
  EXPECT_FLOAT_EQ(engine::settings::get_float(engine::settings::kFixedStep, 0), 0.5f);
  EXPECT_FALSE(engine::settings::set_from_argument("no-equals"));
  engine::settings::reset();
}
}  // namespace
