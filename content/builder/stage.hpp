// A stage description (content/stages/gameNN.json) and its expansion into the stage scene and
// every picture the scene names. All geometry comes from one place, the description, so the scene's
// windows, sheets, click areas and zoom spots always sit on the chips drawn for them.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/builder/jobs.hpp"
#include "content/builder/paint.hpp"

namespace content::stage {

using json = nlohmann::json;

struct Rect {
  double x = 0, y = 0, w = 0, h = 0;  // room picture units, origin top-left, y down
};

struct Click {
  int n = 0;      // click number 0..9
  int chip = 0;   // the chip the area lies on
  Rect r;         // relative to the action's window
  int item = -1;  // draws this item (state 0) on the area, vanishing with it
  int lock = -1;  // draws the code lock of this input on the area
  json overlay;   // or any shapes, relative to the area
};

struct Action {
  int id = 0;
  int room = 0;
  Rect r;
  std::string kind;
  json look;                // parameters shared by all chips
  std::vector<json> chips;  // per-chip overrides; the size is the chip count
  std::vector<Click> clicks;
  int sheet_chip = 0;  // the chip painted into the room picture beneath (-1: none)
};

struct Item {
  int id = 0;
  std::string name;
  std::vector<json> states;  // shapes per picture state, in a 100 x 100 box
  std::vector<int> taps;     // states with a tappable area in the item view
};

// What a code-lock button shows: a digit wheel, a die, a clock or a two-way switch.
enum class FaceKind { kDigits, kDice, kClock, kSwitch };

struct Input {
  int id = 0;
  int buttons = 3;
  json faces;                         // {"kind": "digits"|"dice"|"clock"|"switch", "count": n}
  FaceKind kind = FaceKind::kDigits;  // "kind" of `faces`, read once
  std::string title;
  std::string color = "#6b7a8f";
  json art;                        // shapes on the panel chip (1000 x 600)
  std::vector<std::string> tints;  // per-button face colours
  json icons;                      // per-button shapes drawn above each button, centred at (0, 0)
  json lock;                       // shapes of the lock drawn on its click area (in a 100 x 100 box)
  std::string answer;              // from the game's table, for checking faces
  std::string help;                // the line under the panel telling how to work it
};

struct Zoom {
  int id = 0;
  int room = 0;
  Rect spot;  // the tappable spot; the view itself comes from the game's zoom table
  double x = 0, y = 0, scale = 1;
  // A close-up that the rules open only while one action shows certain chips ("when"): the check of
  // what it shows compares those chips only.
  int when_action = -1;
  std::vector<int> when_chips;
};

struct Release {
  std::string path;
  json art;  // shapes on a 1920 x 1080 picture
};

struct Stage {
  int number = 0;
  std::string scene;
  std::string folder;    // picture folder
  std::string title;     // the caption of the stage: "Stage 1"
  std::string subtitle;  // its name under the caption on the title's start button
  std::string bgm = "bgm_stage";
  int rooms = 4;
  std::vector<json> room_looks;  // per room: {"wall", "floor", "props": shapes}
  std::vector<Action> actions;
  std::vector<Item> items;
  std::vector<Input> inputs;
  std::vector<Zoom> zooms;
  std::vector<Release> releases;
  json hints;       // lines for the hints panel
  json step_hints;  // the steps of the way through with their three hint texts (hints.hpp)
};

// Reads and checks a description, against the game's own tables too (zoom views, answers, arrows);
// throws std::runtime_error with a message naming the fault.
Stage load(const std::string& path);

// The square arrow button d covers, in room coordinates: the arrows lie over the room window, the
// same in every room, and in a close-up the way-back arrow (1) covers the same part of the window.
Rect arrow_rect(int d);
// Whether the game's arrow table shows arrow d in that room of the stage.
bool room_shows_arrow(const Stage& s, int room, int d);

// The part of its room that a zoom view shows, in room coordinates.
Rect zoom_view(const Zoom& z, int rooms);

// Draws room `room` as the room sheet shows it: every action in its resting chip with the
// pictures of its click areas. `swap` draws one action in another chip instead, with or without
// those pictures (they vanish as the click areas are used), to see what its states look like.
struct ChipOverride {
  int action = -1;
  int chip = 0;
  bool overlays = true;
};
void draw_room_full(paint::Painter& p, const Stage& s, int room, const ChipOverride* swap = nullptr);

// Adds the jobs that draw every picture of the stage under out_dir.
void add_picture_jobs(const Stage& s, const std::string& out_dir, Jobs& jobs);

// The scene file's content.
nlohmann::ordered_json make_scene(const Stage& s);

}  // namespace content::stage
