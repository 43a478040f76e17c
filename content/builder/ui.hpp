// The parts of the scenes that every stage shares (the common object, the canvas, the game
// window's chrome, the inventory bar, the menus and panels), the title scene, the effect
// templates, and the pictures of all of them.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/builder/jobs.hpp"

namespace content::ui {

using json = nlohmann::ordered_json;

// The panel everything is laid out in; the canvas's reference resolution equals it.
constexpr double kPanelW = 1920, kPanelH = 1080;
// The room window (2560 x 1440 canvas units) is shown scaled inside the panel.
constexpr double kRoomScale = 0.6;
constexpr double kRoomX = -168, kRoomY = 84;

json common_object();
json main_canvas();
json my_panel();
void game_window_chrome(json& gw, const std::string& title);
// The arrow buttons sit over the room window; each is a square of kArrowSize panel units, tappable
// all over. arrow_centre(d) is its centre, panel units relative to the panel's centre, y up.
constexpr double kArrowSize = 120;
struct Point {
  double x = 0, y = 0;
};
Point arrow_centre(int direction);
void arrows(json& gw);
void inventory_bar(json& gw, const std::string& slot_picture, double sheet_w, double sheet_h, double slot);
// The menu buttons and the board of freed birds of stage `stage`.
void stage_menu(json& gw, int stage);
// The item view; `slot` is the inventory bar's slot size, whose bar the dimmer leaves lit.
json item_panel(json item_sheet, double view, double slot);
json input_panel(json input_sheet, double w, double h);
// The help line of input `id`, centred at (x, y) on the input sheet.
json input_help(int id, const std::string& line, double w, double x, double y);
void stage_panels(json& panel, const nlohmann::json& hints, int stage);

// A stage's start button on the title: its number, its caption ("Stage 1") and its name.
struct StageButton {
  int number;
  std::string caption;
  std::string name;
};
// The title scene, with a start button for each stage, in the order given.
json title_scene(const std::vector<StageButton>& stages);
// The release overlay: the picture, and a bird flying out of its cage (kFlyingBirdW x H units).
constexpr double kFlyingBirdW = 300, kFlyingBirdH = 240;
json movie_template();
json zoom_text_template();

void add_picture_jobs(const std::string& out, Jobs& jobs);

}  // namespace content::ui
