// The step hints of a stage description: for each step of the way through, in order, the step's
// name as the game tests it and three texts (a nudge, the place, the answer); a step marked
// "optional" lies off the way out and is never asked for. The builder refuses
// a step without its three texts, and puts the steps on the Hints panel with a "More" button.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace content::hints {

using json = nlohmann::ordered_json;

// The "step_hints" section of a description; throws naming the file and the step at fault.
json load(const json& description, const std::string& path);
// Where each action stands and on which chip each of its click areas lies, as the Hints panel
// needs them to tell which steps the player can make next.
struct ActionPlace {
  int act = 0;
  int room = 0;
  std::vector<std::pair<int, int>> clicks;  // (click, chip)
};
// Adds the step hint and its "More" button to the Hints panel ("ItemsPanel") under `panel`; the
// panel's fixed lines move below it.
void add_to_panel(json& panel, const json& steps, const std::vector<ActionPlace>& actions);

}  // namespace content::hints
