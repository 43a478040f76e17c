// Registers every behaviour type and bindable method of the game with the engine's registry,
// and the game's state providers with the state dump.
#pragma once

namespace game {
void register_all();
}
