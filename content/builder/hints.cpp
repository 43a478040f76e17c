/*
 * Checks the step hints of a stage description and builds their part of the hints card. load
 * returns the list in its given order, empty if the section is absent, and stops at the first bad
 * entry. add_to_panel takes such a list without testing it again and stores it, with the places of
 * the actions, in a StepHints behaviour. It edits the panel's JSON in place: the existing children
 * are resized and moved first, then the child list is rebuilt with the new objects between them.
 */
#include "content/builder/hints.hpp"

#include <stdexcept>

#include "content/builder/scene.hpp"

namespace content::hints {

json load(const json& description, const std::string& path) {
  json steps = description.value("step_hints", json::array());
  if (!steps.is_array()) throw std::runtime_error(path + ": step_hints is not a list");
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const json& s = steps[i];
    // An entry that is no object, or whose step is missing or not a string, ends up with an empty
    // name and is refused below, before its other fields are read.
    const std::string step =
        s.is_object() && s.contains("step") && s["step"].is_string() ? s["step"].get<std::string>() : "";
    const std::string where = path + ": step hint " + std::to_string(i + 1) + (step.empty() ? "" : " (" + step + ")");
    if (step.empty()) throw std::runtime_error(where + " names no step");
    for (const char* field : {"nudge", "place", "answer"})
      if (!s.contains(field) || !s[field].is_string() || s[field].get<std::string>().empty())
        throw std::runtime_error(where + " has no " + field + " text");
  }
  return steps;
}

namespace {
// Returns a pointer into parent, valid until its child list is changed, or null if no child has
// the name.
json* child(json& parent, const std::string& name) {
  if (!parent.contains("children")) return nullptr;
  for (auto& c : parent["children"])
    if (c.value("name", "") == name) return &c;
  return nullptr;
}
}  // namespace

void add_to_panel(json& panel, const json& steps, const std::vector<ActionPlace>& actions) {
  json* p = child(panel, "ItemsPanel");
  // A panel without this child is left untouched.
  if (!p) return;
  // The card is 1300 x 820: the title on top, the step's hint below it, the fixed lines under
  // that, and Close and More side by side at the bottom.
  json step = scene::object("Itm_Step", 1160, 240, 0, 160);
  step["components"] = json::array();
  scene::component(step, scene::text("", 30, "#2b3440", "left", "top"));
  json hints = scene::behaviour("StepHints");
  hints["steps"] = steps;
  json places = json::array();
  for (const ActionPlace& a : actions) {
    json clicks = json::array();
    for (auto [click, chip] : a.clicks) clicks.push_back({click, chip});
    places.push_back({{"act", a.act}, {"room", a.room}, {"clicks", clicks}});
  }
  hints["actions"] = places;
  scene::component(step, hints);
  if (json* fixed = child(*p, "Itm_Text")) {
    (*fixed)["size"] = {1160, 330};
    (*fixed)["pos"] = {0, -125, 0};
    for (auto& c : (*fixed)["components"])
      if (c.value("type", "") == "Text") c["font_size"] = 24;
  }
  if (json* close = child(*p, "Btn_ItemsExit")) (*close)["pos"] = {-180, -340, 0};
  json more = scene::object("Btn_HintMore", 300, 90, 180, -340);
  scene::component(more, scene::image("Sprites/ui/button_main", true));
  scene::component(more, scene::button(json::array({scene::call("Itm_Step", "StepHints.Button_HintMore")})));
  json caption = scene::object("Caption", 280, 90, 0, 0);
  scene::component(caption, scene::text("More", 34, "#fdf8ee"));
  scene::add(more, caption);
  // The hint goes in before the fixed lines, the button after Close.
  auto& kids = (*p)["children"];
  // Copied into a new list, since inserting into the one being walked would invalidate the loop. A
  // new object goes in only where its neighbour is found.
  json out = json::array();
  for (auto& c : kids) {
    if (c.value("name", "") == "Itm_Text") out.push_back(step);
    out.push_back(c);
    if (c.value("name", "") == "Btn_ItemsExit") out.push_back(more);
  }
  // From here the pointers to the fixed lines and to Close no longer hold.
  kids = out;
}

}  // namespace content::hints
