// The step hints of a stage description: for each step of the way through, in order, the step's
// name as the game tests it and three texts (a nudge, the place, the answer); a step marked
// "optional" lies off the way out and is never asked for. The builder refuses
// a step without its three texts, and puts the steps on the Hints panel with a "More" button.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace content::hints {

using json = nlohmann::ordered_json;

// The "step_hints" section of a description; throws naming the file and the step at fault.
json load(const json& description, const std::string& path);
// Adds the step hint and its "More" button to the Hints panel ("ItemsPanel") under `panel`; the
// panel's fixed lines move below it.
void add_to_panel(json& panel, const json& steps);

}  // namespace content::hints
