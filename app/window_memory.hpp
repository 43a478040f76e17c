// The window's size and full-screen state, kept in window.ini in the data folder so that the
// game opens the next time as the player left it.
#pragma once
#include <optional>
#include <string>

#include "engine/backend/backend.hpp"

namespace app {

// nullopt when there is no file, or it is damaged (which the log then says).
std::optional<engine::backend::Options> load_window_placement(const std::string& data_dir);
bool save_window_placement(const std::string& data_dir, const engine::backend::Options& placement);

}  // namespace app
