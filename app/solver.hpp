// The stage solver: explores every state a player can reach in a stage by the taps a player has,
// through the game's own code in this process, and reports the shortest way to the stage clear,
// the states from which the clear can no longer be reached, and the content never reached.
#pragma once
#include <optional>
#include <string>

namespace app {

struct SolveOptions {
  std::string scene;               // "Game00"
  std::optional<std::string> out;  // the shortest way as a replay file
  // Lasting steps in every order, with no code entered first and no eager step made first:
  // slower, and the way out is the shortest.
  bool every_order = false;
};

// Runs the search in the running world (content folder and data folder already set).
// Exit status: 0 the stage can be cleared from every reachable state, 1 it cannot (no way to
// the clear, or soft-locks), 2 the scene could not be explored.
int solve_stage(const SolveOptions& o);

// Plays a replay line by line and names each lasting step it makes in a stage, as the Hints panel
// does; a step that its stage's step hints do not list is printed. Exit status: 0 every step is
// listed, 1 one is not, or the replay's own status when it fails.
int check_steps_along(class ReplayRunner& runner, const std::string& replay);

}  // namespace app
