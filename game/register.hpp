// Registers every behaviour type and bindable method of the game with the engine's registry.
// Each folder registers its own (register_<folder>.cpp there).
#pragma once

namespace game {
void register_all();

void register_core();
void register_stage();
void register_items();
void register_rules();
void register_title();
void register_effects();
}  // namespace game
