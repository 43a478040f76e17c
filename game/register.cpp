/*
 * Runs the per-folder registrations once, then installs the keyboard handlers.
 */
#include "game/register.hpp"

#include "game/keyboard.hpp"

namespace game {
void register_all() {
  static bool done = false;
  if (done) return;
  // Set before the work, so a nested call returns at once.
  done = true;
  register_core();
  register_stage();
  register_items();
  register_rules();
  register_title();
  register_effects();
  install_keyboard();
}
}  // namespace game
