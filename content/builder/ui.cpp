// Shared scene parts, the title scene, the effect templates and their pictures; see ui.hpp.
#include "content/builder/ui.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "content/builder/paint.hpp"
#include "content/builder/scene.hpp"
#include "content/builder/shapes.hpp"
#include "game/core/stage_tables.hpp"

namespace content::ui {

using paint::Color;
using paint::hex;
using paint::Painter;
using scene::add;
using scene::call;
using scene::call_arg;
using scene::component;
using scene::object;

namespace {

// The opaque colour that main_canvas lays behind everything else in the canvas.
const char* kBorder = "#1f2b33";
// The light text colour, in spite of the name: it goes on the dark surfaces, such as the main
// buttons, the side menu and the title picture, while kDark goes on the cream cards and light
// buttons.
const char* kInk = "#fdf8ee";
const char* kDark = "#2b3440";

// Cards of panels come in a few sizes; each size has its own picture so the corners stay round.
struct CardSize {
  // Width and height in panel units, which are also the size handed to the painter and the two
  // numbers in the picture's name.
  int w, h;
};
// Every size given to panel_base or card_picture must stand in this list, because the card job in
// add_picture_jobs draws only these. A panel with a new size would otherwise name a picture that
// is never made.
const std::vector<CardSize> kCards = {{760, 820}, {1120, 860}, {760, 560}, {900, 600},  {1300, 820}, {1000, 660},
                                      {900, 560}, {900, 460},  {700, 300}, {1200, 900}, {1300, 900}};

// The dimmer under every panel.
constexpr double kDimRGBA[4] = {0.05, 0.07, 0.1, 0.62};
// Worked from kDimRGBA times 255: 12.75, 17.85, 25.5 and 158.1 round to 0d, 12, 1a and 9e. Change
// both together, or the corner pieces of the item view will differ in shade from the strips beside
// them.
const char* kDimHex = "#0d121a9e";  // the same colour as a picture's pixels
// The corners of the inventory bar's back are rounded with this radius (panel units).
constexpr double kBarCorner = 36;

// The inventory bar's back: centre and size in panel units.
struct Box {
  // x and y are the centre, with y growing upwards as for all scene objects here; the painters
  // below count y downwards from the top left.
  double x, y, w, h;
};
// inventory_bar places its slots by this box and item_panel cuts its dimmer around it, so both
// must be given the same slot size. The width is seven slots with six gaps, a wider gap of 30, one
// more slot for the magnifier and a margin of 20 at either end. A slot of 140 gives 980 + 96 + 30
// + 140 = 1246 inside and a back of 1286 x 180.
Box bar_back_box(double slot) {
  const double gap = 16;
  const double total = 7 * slot + 6 * gap + 30 + slot;
  return {kRoomX, -444, total + 40, slot + 40};
}

// Named by the number of birds and not by the stage, so stages that free equally many share one
// picture. The stage-clear panel and the job that draws the picture both take the name from here.
std::string clear_birds_picture(int birds) { return "Sprites/ui/clear_birds_" + std::to_string(birds); }

// Turns 760 and 820 into "Sprites/ui/card_760x820"; the panels and the card job both use it, so
// the names can't drift apart.
std::string card_picture(int w, int h) { return "Sprites/ui/card_" + std::to_string(w) + "x" + std::to_string(h); }

// The default colour suits text on a card; text that lies straight on the dark backdrop or on a
// dark button has to pass kInk.
json text_obj(const std::string& name, const std::string& t, double w, double h, double x, double y, double size,
              const std::string& colr = kDark, const std::string& align = "center") {
  json o = object(name, w, h, x, y);
  component(o, scene::text(t, size, colr, align));
  return o;
}

// The style is part of the picture's name, and only "main" and "light" are drawn. Any style but
// "main" gets the dark caption. The letters scale with the button, 0.38 of its height, so a height
// of 90 gives a size of 34.2.
json text_button(const std::string& name, const std::string& label, double w, double h, double x, double y, json calls,
                 const std::string& style = "main") {
  json o = object(name, w, h, x, y);
  component(o, scene::image("Sprites/ui/button_" + style, true));
  component(o, scene::button(std::move(calls)));
  add(o, text_obj("Caption", label, w - 20, h, 0, 0, h * 0.38, style == "main" ? kInk : kDark));
  return o;
}

// The size is fixed because the picture has its round icon painted in at the left, ending 92 from
// the left edge, which is 48 left of the centre. The caption is 170 wide around x 40, so it starts
// at -45, just clear of the icon. The icon must be one of the names that menu_icon draws.
json icon_button(const std::string& name, const std::string& icon, const std::string& label, double x, double y,
                 json calls) {
  json o = object(name, 280, 104, x, y);
  component(o, scene::image("Sprites/ui/menu_" + icon, true));
  component(o, scene::button(std::move(calls)));
  add(o, text_obj("Caption", label, 170, 104, 40, 0, 36, kInk, "left"));
  return o;
}

// A full-panel overlay: dims and blocks the game beneath, holds a card.
json panel_base(const std::string& name, int card_w, int card_h, double on_x = 0, double on_y = 0) {
  // The panel is parked 3000 units below its shown place, while the animator is given the shown
  // place (on_x, on_y) itself.
  json p = object(name, kPanelW, kPanelH, on_x, on_y - 3000);
  component(p, scene::panel_animator(on_x, on_y));
  component(p, scene::behaviour("Animation_UnscaledTime"));
  // Keep the dimmer as child 0 and the card as child 1: item_panel and input_panel pick them out
  // by index. At 1.4 times the panel's size the dimmer reaches a fifth of the panel past each
  // edge.
  json dim = object(name + "_Dim", kPanelW * 1.4, kPanelH * 1.4);
  component(dim, scene::color_image(kDimRGBA[0], kDimRGBA[1], kDimRGBA[2], kDimRGBA[3], true));
  add(p, dim);
  json card = object(name + "_Card", card_w, card_h);
  component(card, scene::image(card_picture(card_w, card_h), true));
  add(p, card);
  return p;
}

// The behaviour's name is used twice, as a component on the slider and as the prefix of the method
// called on a change. The call finds its target by the object's own name, so the two have to stay
// on the same object.
json slider(const std::string& name, const std::string& behaviour, double x, double y) {
  json s = object(name, 560, 36, x, y);
  component(s, scene::image("Sprites/ui/slider_track", true));
  // The range is 0 to 1 and the scene file starts it at the full value. The call passes the
  // control itself, unlike the toggles and the dropdown, which pass their value.
  component(
      s, {{"type", "Slider"},
          {"min", 0},
          {"max", 1},
          {"value", 1},
          {"on_changed", json::array({{{"target", name}, {"method", behaviour + ".Changed"}, {"pass", "control"}}})}});
  component(s, scene::behaviour(behaviour));
  json h = object("Handle", 64, 64);
  component(h, scene::image("Sprites/ui/slider_knob"));
  add(s, h);
  return s;
}

// The caption starts 40 right of the box's centre whatever its width, 8 beyond the box's edge,
// since its own centre is put at 40 + caption_w / 2: a width of 240 gives x 160 and a width of 360
// gives x 220.
json toggle(const std::string& name, const std::string& label, double x, double y, json calls,
            const std::string& group = "", double caption_w = 240) {
  json t = object(name, 64, 64, x, y);
  component(t, scene::image("Sprites/ui/toggle_box", true));
  json tc = {{"type", "Toggle"}, {"is_on", false}, {"on_changed", std::move(calls)}};
  // The key is written only for a named group; without it the toggle stands alone and can be
  // switched on and off freely.
  if (!group.empty()) tc["group"] = group;
  component(t, tc);
  json c = object("Checkmark", 64, 64);
  component(c, scene::image("Sprites/ui/toggle_check"));
  add(t, c);
  add(t, text_obj("Caption", label, caption_w, 64, 40 + caption_w / 2, 0, 34, kDark, "left"));
  return t;
}

}  // namespace

// The two audio sources differ only in looping: the first repeats its sound, the second plays it
// once. Both scenes must keep that order if code picks them by position.
json common_object() {
  json o = object("ComObj", 10, 10);
  component(o, scene::behaviour("ComObj"));
  component(o, {{"type", "AudioSource"}, {"volume", 1}, {"loop", true}});
  component(o, {{"type", "AudioSource"}, {"volume", 1}, {"loop", false}});
  return o;
}

// The canvas takes the panel's size as its reference, so positions and sizes below it are written
// in panel units.
json main_canvas() {
  json c = object("MainCanvas", kPanelW, kPanelH);
  component(c, {{"type", "Canvas"}, {"reference", {kPanelW, kPanelH}}});
  component(c, scene::color_image(hex(kBorder).r, hex(kBorder).g, hex(kBorder).b, 1));
  return c;
}

// The backdrop of the stage scenes, with a mask that clips what is put inside it. The title scene
// builds a MyPanel of its own because it shows another picture.
json my_panel() {
  json p = object("MyPanel", kPanelW, kPanelH);
  component(p, {{"type", "Mask"}});
  component(p, scene::image("Sprites/ui/stage_back"));
  return p;
}

// The frame is 36 larger than the 1536 x 864 room window in both directions, which leaves a border
// of 18 on each side. The room_frame picture is drawn for the same 1572 x 900, so change the two
// together.
void game_window_chrome(json& gw, const std::string& title) {
  json f = object("My_GWP_Frame", 1536 + 36, 864 + 36, kRoomX, kRoomY);
  component(f, scene::image("Sprites/ui/room_frame"));
  add(gw, f);
  add(gw, text_obj("My_GWP_Title", title, 300, 70, 780, 484, 44, kInk));
}

// Centres lie 76 inside the edges of the room window: direction 0 is 356 above the window's centre
// (432 - 76) and direction 3 is 692 right of it (768 - 76). Any number other than 0, 1 or 2 counts
// as right.
Point arrow_centre(int direction) {
  const double hw = 1536 / 2.0, hh = 864 / 2.0, in = 76;
  switch (direction) {
    case 0: return {kRoomX, kRoomY + hh - in};
    case 1: return {kRoomX, kRoomY - hh + in};
    case 2: return {kRoomX - hw + in, kRoomY};
    default: return {kRoomX + hw - in, kRoomY};
  }
}

// The index d ties everything together: it picks the picture, the place from arrow_centre, the
// object's name and the number handed to GameMgr. All four arrows go into the scene, whatever a
// room allows.
void arrows(json& gw) {
  const char* pic[4] = {"arrow_up", "arrow_down", "arrow_left", "arrow_right"};
  for (int d = 0; d < 4; ++d) {
    Point c = arrow_centre(d);
    json a = object("My_GWP_Arrow" + std::to_string(d) + "_Image", kArrowSize, kArrowSize, c.x, c.y);
    component(a, scene::image(std::string("Sprites/ui/") + pic[d], true));
    component(a, scene::button(json::array({call_arg("GameMgr", "GameMgr.pu_Esc_ArrowCtrl", d)})));
    add(gw, a);
  }
}

// Builds seven masked slot windows, each with its own copy of the whole item sheet behind it. The
// window shows one chip at a time, so moving the sheet by whole slots changes the item shown.
void inventory_bar(json& gw, const std::string& slot_picture, double sheet_w, double sheet_h, double slot) {
  const Box box = bar_back_box(slot);
  const double gap = 16, y = box.y;
  const double total = box.w - 40;
  // Centre of the first slot in panel units: with a slot of 140 the row is 1246 wide and the first
  // slot lies 553 left of kRoomX.
  const double x0 = kRoomX - total / 2 + slot / 2;
  json back = object("ItemTbl_Back", box.w, box.h, box.x, y);
  component(back, scene::image("Sprites/ui/bar_back"));
  add(gw, back);
  // The bar stands at x 0 and not at box.x, because x0 already includes kRoomX and would otherwise
  // be shifted twice. Its y does come from the box, so the children use y 0.
  json bar = object("ItemTbl_Bar", total, slot, 0, y);
  for (int k = 0; k < 7; ++k) {
    char name[32];
    // Two digits with leading zeros, from ItemTbl00_Mask to ItemTbl06_Mask.
    std::snprintf(name, sizeof name, "ItemTbl%02d_Mask", k);
    json w = object(name, slot, slot, x0 + k * (slot + gap), 0);
    component(w, {{"type", "Mask"}});
    component(w, scene::image("Sprites/ui/slot"));
    // An empty slot shows chip (-1, -1): the sheet stands one chip right of and above the window.
    json s =
        object("ItemTbl_AreaObject", sheet_w, sheet_h, sheet_w / 2 - slot / 2 + slot, slot / 2 - sheet_h / 2 - slot);
    // With a slot of 140 and a sheet of 1400 x 1400 the sheet's centre is at (770, -770). At (630,
    // -630) its top left chip would fill the window; the extra slot right and down leaves nothing
    // of it inside.
    component(s, scene::image(slot_picture));
    // The click area is as large as the sheet and hangs on it, so it moves along when the sheet is
    // shifted to another item.
    json t = object("ItemTbl_Click", sheet_w, sheet_h);
    for (auto& c : scene::listener("Esc_ItemTblClickBaseListener")) component(t, c);
    add(s, t);
    add(w, s);
    add(bar, w);
  }
  // The selection ring waits at y -2000, far off the bar, as nothing is held at the start. It
  // already has the first slot's x and is a child of the bar, so its coordinates are those of the
  // slots.
  json sel = object("ItemTbl_Select_Image", slot + 12, slot + 12, x0, -2000);
  component(sel, scene::image("Sprites/ui/select"));
  add(bar, sel);
  add(gw, bar);
  // The loop's spacing would leave a gap of 16 after the seventh slot; adding 30 and taking the
  // gap off makes it 30. With a slot of 140 the magnifier's centre is 170 beyond the last slot's,
  // and its right edge ends the row exactly.
  json look = object("Btn_AboutItem", slot, slot, x0 + 7 * (slot + gap) + 30 - gap, y);
  component(look, scene::image("Sprites/ui/magnifier", true));
  component(look, scene::button(json::array({call("GameMgr", "GameMgr.Button_AboutItem")})));
  add(gw, look);
}

// The four buttons stand in one column at x 780, 130 apart from y 350 down to -40, and the bird
// count fills the space below them.
void stage_menu(json& gw, int stage) {
  add(gw, icon_button("Btn_Pause", "pause", "Pause", 780, 350, json::array({call("GameMgr", "GameMgr.Button_Pause")})));
  // The button reads "Hints" but calls Button_Items, in line with the ItemsPanel of stage_panels,
  // which holds the hint lines.
  add(gw, icon_button("Btn_Hints", "hints", "Hints", 780, 220, json::array({call("GameMgr", "GameMgr.Button_Items")})));
  add(gw, icon_button("Btn_Setting", "setting", "Sound", 780, 90,
                      json::array({call("GameMgr", "GameMgr.Button_Setting")})));
  add(gw,
      icon_button("Btn_Review", "review", "Rate", 780, -40, json::array({call("GameMgr", "GameMgr.Button_Review")})));
  // The birds freed so far and the number to free: a plain board that counts, not a button.
  json tip = object("My_GWP_Tip", 300, 300, 780, -250);
  component(tip, scene::behaviour("FreedBirdsCount"));
  json rule = object("Rule", 240, 3, 0, 146);
  component(rule, scene::color_image(hex(kInk).r, hex(kInk).g, hex(kInk).b, 0.3));
  add(tip, rule);
  add(tip, text_obj("Title", "Birds freed", 300, 50, 0, 110, 32, kInk));
  json pic = object("Picture", 140, 170, -72, -30);
  component(pic, scene::image("Sprites/ui/tip"));
  add(tip, pic);
  // The starting text; the total comes from the same game table as the number on the stage-clear
  // panel, so the two agree.
  add(tip, text_obj("Count", "0 / " + std::to_string(game::birds_to_free(stage)), 170, 90, 68, -30, 54, kInk));
  add(gw, tip);
}

json item_panel(json item_sheet, double view, double slot) {
  // The dimmer covers the whole screen but the inventory bar, which stays lit and tappable so that
  // another item can be held while one is viewed: four strips around the bar, which also take the
  // taps meant for the game beneath, and four corner pieces that follow the bar's round corners.
  json p = panel_base("ItemPanel", 760, 820);
  // The full dimmer goes, since it would cover the bar. This moves the card down to index 0, which
  // is why the next line finds it there.
  p["children"].erase(0);
  // Raising the card by 90 puts its lower edge at 90 - 410 = -320. With a slot of 140 the bar's
  // back ends at -354, so the card stays clear of it.
  p["children"][0]["pos"] = {0, 90, 0};
  const Box bar = bar_back_box(slot);
  // The same reach as the dimmer in panel_base, 0.7 of the panel's size to either side. The panel
  // is shown at (0, 0), so the bar's box can be used here without any shift.
  const double L = -kPanelW * 0.7, R = kPanelW * 0.7, B = -kPanelH * 0.7, T = kPanelH * 0.7;
  const double bx0 = bar.x - bar.w / 2, bx1 = bar.x + bar.w / 2, by0 = bar.y - bar.h / 2, by1 = bar.y + bar.h / 2;
  struct Strip {
    const char* name;
    double x0, y0, x1, y1;
  };
  // The upper and lower strips run the full width and the side ones are only as high as the bar,
  // so the four meet without overlapping. The colour is translucent, and an overlap would show as
  // a darker band.
  const Strip strips[] = {{"ItemPanel_Dim", L, by1, R, T},
                          {"ItemPanel_DimBelow", L, B, R, by0},
                          {"ItemPanel_DimLeft", L, by0, bx0, by1},
                          {"ItemPanel_DimRight", bx1, by0, R, by1}};
  json dims = json::array();
  for (const Strip& st : strips) {
    json d = object(st.name, st.x1 - st.x0, st.y1 - st.y0, (st.x0 + st.x1) / 2, (st.y0 + st.y1) / 2);
    component(d, scene::color_image(kDimRGBA[0], kDimRGBA[1], kDimRGBA[2], kDimRGBA[3], true));
    dims.push_back(d);
  }
  const char* corners[4] = {"tl", "tr", "bl", "br"};
  for (int k = 0; k < 4; ++k) {
    // Even k is left and k below 2 is top, matching the names above. Each piece is set half its
    // size inside the bar's box so that its outer corner falls on the box's corner: with a slot of
    // 140 the upper pieces are centred at y -354 - 18 = -372.
    const double cx = k % 2 == 0 ? bx0 + kBarCorner / 2 : bx1 - kBarCorner / 2;
    const double cy = k < 2 ? by1 - kBarCorner / 2 : by0 + kBarCorner / 2;
    json c = object(std::string("ItemPanel_DimCorner_") + corners[k], kBarCorner, kBarCorner, cx, cy);
    component(c, scene::image(std::string("Sprites/ui/dim_corner_") + corners[k]));
    dims.push_back(c);
  }
  // Rebuilds the list with the dimmer pieces ahead of the card, the order panel_base uses, before
  // the window and the texts are added after them.
  for (auto& child : p["children"]) dims.push_back(child);
  p["children"] = dims;
  // The mask clips the sheet to a single picture. The window is square, and its size should be
  // that of one picture of the sheet, or parts of the neighbours would show.
  json w = object("Item_Window", view, view, 0, 140);
  component(w, {{"type", "Mask"}});
  add(w, std::move(item_sheet));
  add(p, w);
  add(p, text_obj("Ite_Hint", "Tap it, or hold another item and tap it", 700, 50, 0, -190, 28, "#6b6f7a"));
  add(p, text_button("Btn_ItemExit", "Close", 300, 90, 0, -260,
                     json::array({call("GameMgr", "GameMgr.Button_ItemExit")})));
  return p;
}

// Keeps only the dimmer as a direct child of the panel and moves the rest onto a body of the
// panel's full size at (0, 0), so positions on the body are the same as on the panel.
json input_panel(json input_sheet, double w, double h) {
  json p = panel_base("InputPanel", 1120, 860);
  // Card, code window and close button ride on one body, which a wrong code shakes while the dimmer
  // stays put.
  json body = object("InputPanel_Body", kPanelW, kPanelH);
  component(body, {{"type", "Shake"}, {"amplitude", 28}, {"duration", 0.36}, {"swings", 3}});
  // The card has to be copied to the body before it is erased from the panel; its index 1 comes
  // from panel_base. Left in both places, it would appear twice and one copy would stand still
  // during the shake.
  add(body, p["children"][1]);
  p["children"].erase(1);
  // The window's top edge stays 370 above the panel's centre, whatever the chip's height.
  json win = object("Input_Window", w, h, 0, 370 - h / 2);
  component(win, {{"type", "Mask"}});
  add(win, std::move(input_sheet));
  add(body, win);
  add(body, text_button("Btn_InputExit", "Close", 300, 90, 0, -365,
                        json::array({call("GameMgr", "GameMgr.Button_InputExit")})));
  add(p, body);
  return p;
}

// Makes one help line per input, named by its number with two digits, such as Inp_Hint_03 for 3.
// It only returns the object; the caller chooses the place and adds it.
json input_help(int id, const std::string& line, double w, double x, double y) {
  char name[16];
  std::snprintf(name, sizeof name, "Inp_Hint_%02d", id);
  return text_obj(name, line, w, 50, x, y, 30, "#6b6f7a");
}

// Adds the stage's panels, each in a block of its own and each parked below the screen. Their
// buttons call GameMgr by method name, so a renamed method there has to be renamed in these
// strings too.
void stage_panels(json& panel, const nlohmann::json& hints, int stage) {
  {
    json p = panel_base("ItemsPanel", 1300, 820);
    add(p, text_obj("Itm_Title", "Hints", 1200, 80, 0, 330, 56, kDark));
    std::string body;
    // Each hint must be a JSON string, as get throws for another type. Every line ends with a line
    // break, and an empty or null list leaves the text empty.
    for (auto& l : hints) body += l.get<std::string>() + "\n";
    json t = object("Itm_Text", 1160, 560, 0, 10);
    component(t, scene::text(body, 34, kDark, "left", "top"));
    add(p, t);
    add(p, text_button("Btn_ItemsExit", "Close", 300, 90, 0, -340,
                       json::array({call("GameMgr", "GameMgr.Button_ItemsExit")})));
    add(panel, p);
  }
  {
    json p = panel_base("SettingPanel", 1000, 660);
    add(p, text_obj("Set_Title", "Sound", 900, 80, 0, 250, 56, kDark));
    add(p, text_obj("Set_Label_Bgm", "Music", 300, 60, -330, 110, 38, kDark, "left"));
    add(p, slider("Set_Slider_SoundBgm", "TitleSetting_Slider_SoundBgm", 120, 110));
    add(p, text_obj("Set_Label_SE", "Effects", 300, 60, -330, -10, 38, kDark, "left"));
    add(p, slider("Set_Slider_SoundSE", "TitleSetting_Slider_SoundSE", 120, -10));
    add(p, text_obj("Set_Text_Version", "", 600, 50, 0, -130, 28, "#6b6f7a"));
    add(p, text_button("Btn_SettingExit", "Close", 300, 90, 0, -240,
                       json::array({call("GameMgr", "GameMgr.Button_SettingExit")})));
    add(panel, p);
  }
  {
    json p = panel_base("ReviewPanel", 900, 560);
    add(p, text_obj("Rev_Title", "Enjoying the rooms?", 800, 80, 0, 170, 50, kDark));
    add(p, text_obj("Rev_Text", "A kind word in the store helps a lot.", 800, 60, 0, 70, 34, kDark));
    // The side menu's Rate button calls Button_Review, while this one calls
    // Button_Review_WindowOpen. The title scene has no such panel, so its Rate button makes the
    // second call directly.
    add(p, text_button("Btn_ReviewOpen", "Rate the game", 420, 96, 0, -50,
                       json::array({call("GameMgr", "GameMgr.Button_Review_WindowOpen")})));
    add(p, text_button("Btn_ReviewExit", "Close", 300, 90, 0, -180,
                       json::array({call("GameMgr", "GameMgr.Button_ReviewExit")}), "light"));
    add(panel, p);
  }
  {
    json p = panel_base("PausePanel", 760, 560);
    add(p, text_obj("Pau_Title", "Paused", 700, 90, 0, 170, 60, kDark));
    add(p, text_button("Btn_PauseExit", "Resume", 420, 100, 0, 30,
                       json::array({call("GameMgr", "GameMgr.Button_PauseExit")})));
    add(p, text_button("Btn_JumpTitle", "Back to title", 420, 100, 0, -120,
                       json::array({call("GameMgr", "GameMgr.Button_JumpTitle")}), "light"));
    add(panel, p);
  }
  {
    // Moved into place by position only, never by an animator.
    json p = object("ExplainPanel", kPanelW, kPanelH, 0, -3000);
    // Put together by hand and not by panel_base, so it has neither dimmer nor animator. Its card
    // picture still depends on the 900 x 460 entry in kCards.
    json m = object("Exp_MainPanel", 900, 460);
    component(m, scene::image(card_picture(900, 460), true));
    add(m, text_obj("Exp_Text", "", 800, 260, 0, 60, 34, kDark));
    add(m, text_button("Btn_ExplainExit", "Close", 300, 90, 0, -150,
                       json::array({call("GameMgr", "GameMgr.Button_ExplainExit")})));
    add(p, m);
    add(panel, p);
  }
  {
    json p = panel_base("GameoverPanel", 900, 600);
    // This number picks the picture and fills the text, so both follow the game's table. A
    // matching picture exists because the last but one job draws one for every count in that
    // table.
    const int birds = game::birds_to_free(stage);
    json pic = object("Gov_Picture", 620, 200, 0, 150);
    component(pic, scene::image(clear_birds_picture(birds)));
    add(p, pic);
    add(p, text_obj("Gov_Title", "Stage clear!", 800, 90, 0, 0, 64, kDark));
    add(p, text_obj("Gov_Text", "All " + std::to_string(birds) + " birds are free", 800, 50, 0, -70, 36, kDark));
    add(p, text_button("Btn_ClearTitle", "Back to title", 440, 100, 0, -190,
                       json::array({call("GameMgr", "GameMgr.Button_JumpTitle")})));
    add(panel, p);
  }
  {
    // There is no button on this panel, so the player can't close it; it has to be taken away by
    // the program.
    json p = panel_base("WaitingPanel", 700, 300);
    add(p, text_obj("Wai_Text", "Please wait…", 600, 80, 0, 0, 44, kDark));
    add(panel, p);
  }
  {
    json p = panel_base("MsgPanel", 900, 460);
    add(p, text_obj("Msg_Text", "", 800, 200, 0, 70, 40, kDark));
    add(p,
        text_button("Btn_MsgExit", "OK", 300, 90, 0, -140, json::array({call("GameMgr", "GameMgr.Button_MsgExit")})));
    add(panel, p);
  }
}

// ---------------------------------------------------------------- title

json title_scene(const std::vector<StageButton>& stages) {
  // The result is a list of root objects: the shared object, the music, the manager and the
  // canvas. Everything visible hangs below the canvas.
  json roots = json::array();
  roots.push_back(common_object());
  json music = object("SceneMusic", 10, 10);
  component(music, {{"type", "SceneMusic"}, {"bgm", "bgm_title"}});
  roots.push_back(music);
  json mgr = object("TitleMgr", 10, 10);
  component(mgr, scene::behaviour("TitleMgr"));
  roots.push_back(mgr);
  json canvas = main_canvas();
  json panel = object("MyPanel", kPanelW, kPanelH);
  component(panel, {{"type", "Mask"}});
  component(panel, scene::image("Sprites/title/back"));
  // Wraps one method of TitleMgr into the list of calls that a button expects, so
  // T("Button_Manual") becomes a single call of TitleMgr.Button_Manual.
  auto T = [](const std::string& m) { return json::array({call("TitleMgr", "TitleMgr." + m)}); };
  for (std::size_t k = 0; k < stages.size(); ++k) {
    // The index is made signed because the row's y can go below zero: the third button is at 190 -
    // 300 = -110, which would wrap round in unsigned arithmetic.
    const int i = static_cast<int>(k);
    const std::string n = std::to_string(stages[k].number);
    // Name and method come from the stage's own number, not its place in the list: stage 1 gives
    // StartButton01 and Button_Gama01. The rows are 150 apart. Three fit; a fourth would reach
    // down to -320, into the icon buttons whose tops are at -288.
    json b = object("StartButton0" + n, 520, 120, 560, 190 - i * 150);
    component(b, scene::image("Sprites/title/stage_button", true));
    component(b, scene::button(T("Button_Gama0" + n)));
    add(b, text_obj("Caption", stages[k].caption, 300, 50, 40, 22, 40, kInk, "left"));
    add(b, text_obj("Subtitle", stages[k].name, 360, 40, 40, -26, 30, "#ffe7b0", "left"));
    // Shown by the title manager once the stage has been cleared; the button stays playable.
    json mark = object("Cleared", 84, 84, -314, 0);
    mark["active"] = false;
    component(mark, scene::image("Sprites/title/cleared"));
    add(b, mark);
    add(panel, b);
  }
  add(panel, icon_button("Btn_Setting", "setting", "Settings", 400, -340, T("Button_Setting")));
  add(panel, icon_button("Btn_Manual", "hints", "How to", 700, -340, T("Button_Manual")));
  add(panel, icon_button("Btn_AboutUs", "about", "About", 400, -460, T("Button_AboutUs")));
  add(panel, icon_button("Btn_Review", "review", "Rate", 700, -460, T("Button_Review_WindowOpen")));
  json plate = object("Version_Plate", 220, 48, -822, -506);
  component(plate, scene::image("Sprites/title/version_plate"));
  add(panel, plate);
  add(panel, text_obj("Set_Text_Version", "", 190, 40, -822, -506, 26, kInk));

  {
    json p = panel_base("SettingPanel", 1200, 900);
    add(p, text_obj("Set_Title", "Settings", 1000, 80, 0, 360, 56, kDark));
    add(p, text_obj("Set_Label_Level", "Level", 300, 60, -395, 240, 36, kDark, "left"));
    // The options are told apart by position, so 0 is Easy. The label's first text repeats the
    // option at the starting value; change both if the default moves.
    json dd = object("Set_Dropdown_Level", 420, 80, 60, 240);
    component(dd, scene::image("Sprites/ui/button_light", true));
    component(dd, {{"type", "Dropdown"},
                   {"options", {"Easy", "Normal", "Hard"}},
                   {"value", 0},
                   {"on_changed", json::array({{{"target", "Set_Dropdown_Level"},
                                                {"method", "TitleSetting_DropDown_Level.Changed"},
                                                {"pass", "value"}}})}});
    component(dd, scene::behaviour("TitleSetting_DropDown_Level"));
    add(dd, text_obj("Label", "Easy", 380, 80, 0, 0, 36, kDark));
    add(p, dd);
    add(p, text_obj("Set_Label_Bgm", "Music", 300, 60, -395, 130, 36, kDark, "left"));
    add(p, slider("Set_Slider_SoundBgm", "TitleSetting_Slider_SoundBgm", 120, 130));
    add(p, text_obj("Set_Label_SE", "Effects", 300, 60, -395, 30, 36, kDark, "left"));
    add(p, slider("Set_Slider_SoundSE", "TitleSetting_Slider_SoundSE", 120, 30));
    add(p, text_obj("Set_Label_Back", "Backdrop", 300, 60, -395, -80, 36, kDark, "left"));
    // The behaviour sits on the group, and all three toggles report to it. Each toggle is named by
    // its index, "0" for Day, "1" for Dusk and "2" for Night, so a new order of the captions
    // changes what each name means. The group name passed to toggle must match this object's name.
    json group = object("Set_ToggleGroup_BackImage", 800, 80, 110, -80);
    component(group, {{"type", "ToggleGroup"}, {"allow_switch_off", false}});
    component(group, scene::behaviour("TitleSetting_ToggleGroup_BackImage"));
    const char* backs[3] = {"Day", "Dusk", "Night"};
    for (int i = 0; i < 3; ++i)
      add(group, toggle(std::to_string(i), backs[i], -330 + i * 260, 0,
                        json::array({{{"target", "Set_ToggleGroup_BackImage"},
                                      {"method", "TitleSetting_ToggleGroup_BackImage.ToggleGroup_Changed"},
                                      {"pass", "value"}}}),
                        "Set_ToggleGroup_BackImage"));
    add(p, group);
    add(p, text_obj("Set_Label_Pad", "Game pad", 300, 60, -395, -190, 36, kDark, "left"));
    // Unlike the backdrop toggles this one belongs to no group and carries its own behaviour, so
    // its change call targets the toggle itself. Its x is that of the first backdrop box: 110 -
    // 330 = -220.
    json pad = toggle(
        "Set_Toggle_GamePad", "Use a game pad", -220, -190,
        json::array(
            {{{"target", "Set_Toggle_GamePad"}, {"method", "TitleSetting_Toggle_GamePad.Changed"}, {"pass", "value"}}}),
        "", 360);
    component(pad, scene::behaviour("TitleSetting_Toggle_GamePad"));
    add(p, pad);
    add(p, text_button("Btn_SettingExit", "Close", 300, 90, 0, -350, T("Button_SettingExit")));
    add(panel, p);
  }
  {
    json p = panel_base("ManualPanel", 1300, 900);
    add(p, text_obj("Man_Title", "How to play", 1200, 80, 0, 370, 56, kDark));
    // The line breaks are written into the text by hand, so a longer line must still fit the width
    // of 1160 at size 36.
    json t = object("Man_Text", 1160, 620, 0, 20);
    component(t, scene::text("Each stage is a closed room with birds in cages.\n"
                             "Turn from wall to wall with the arrows at the sides.\n"
                             "Tap things to open them, look closer, or take what lies inside.\n"
                             "What you find goes into the bar below the room.\n"
                             "Tap an item there to hold it, then tap where it belongs.\n"
                             "The magnifier shows the held item large: tap it, it may change.\n"
                             "Locks with wheels open with the right code: every code\n"
                             "is hidden somewhere in the room for a careful eye.\n"
                             "Free every bird, then find the way out.",
                             36, kDark, "left", "top"));
    add(p, t);
    add(p, text_button("Btn_ManualExit", "Close", 300, 90, 0, -370, T("Button_ManualExit")));
    add(panel, p);
  }
  {
    json p = panel_base("RankingPanel", 760, 560);
    add(p, text_obj("Ran_Title", "Ranking", 700, 90, 0, 170, 56, kDark));
    add(p, text_obj("Ran_Text", "Nothing here yet.", 700, 60, 0, 40, 36, kDark));
    add(p, text_button("Btn_RankingExit", "Close", 300, 90, 0, -170, T("Button_RankingExit")));
    add(panel, p);
  }
  {
    json p = panel_base("AboutUsPanel", 1300, 900);
    add(p, text_obj("Abo_Title", "About", 1200, 80, 0, 370, 56, kDark));
    add(p, text_obj("Abo_Text_Version", "", 1000, 50, 0, 300, 30, "#6b6f7a"));
    add(p, text_obj("Abo_Label", "Write to us: your mail address and a message", 1100, 50, 0, 230, 32, kDark));
    // Adds one input field to the panel above. `multi` switches both line breaks in the input and
    // the vertical alignment. Text and placeholder get the same size and alignment, so the hint
    // stands where the typed text will begin.
    auto field = [&](const std::string& name, const std::string& hint, double y, double h, bool multi) {
      json f = object(name, 1000, h, 0, y);
      component(f, scene::image("Sprites/ui/field", true));
      component(f, {{"type", "InputField"}, {"text", ""}, {"multiline", multi}});
      json t = object("Text", 960, h - 20);
      component(t, scene::text("", 32, kDark, "left", multi ? "top" : "middle"));
      add(f, t);
      json ph = object("Placeholder", 960, h - 20);
      component(ph, scene::text(hint, 32, "#6b6f7a", "left", multi ? "top" : "middle"));
      add(f, ph);
      add(p, f);
    };
    field("Abo_InputField_ContactMail", "you@example.com", 150, 80, false);
    field("Abo_InputField_ContactMsg", "Your message", -20, 220, true);
    add(p, text_obj("Abo_Text_Contact", "", 1000, 50, 0, -160, 32, "#b0413e"));
    add(p, text_button("Btn_MsgSend", "Send", 300, 90, -340, -260, T("Button_AboutUs_MsgSend")));
    add(p, text_button("Btn_Policy", "Privacy policy", 360, 90, 30, -260, T("Button_PolycyUrlOpen"), "light"));
    add(p, text_button("Btn_AboutUsExit", "Close", 260, 90, 400, -260, T("Button_AboutUsExit"), "light"));
    add(panel, p);
  }
  {
    json p = panel_base("WaitingPanel", 700, 300);
    add(p, text_obj("Wai_Text", "Sending…", 600, 80, 0, 0, 44, kDark));
    add(panel, p);
  }
  {
    json p = panel_base("MsgPanel", 900, 460);
    add(p, text_obj("Msg_Text", "", 800, 200, 0, 70, 40, kDark));
    add(p, text_button("Btn_MsgExit", "OK", 300, 90, 0, -140, T("Button_MsgExit")));
    add(panel, p);
  }
  // JSON objects are held by value, so the panel goes into the canvas, and the canvas into the
  // roots, only when finished. Anything added to `panel` after this line would not reach the
  // scene.
  add(canvas, panel);
  roots.push_back(canvas);
  return json{{"objects", roots}};
}

json movie_template() {
  // A white cover over the whole panel with a mask, so the bird is cut off at the edge as it flies
  // out.
  json o = object("Esc_MovieT1", kPanelW, kPanelH);
  component(o, scene::color_image(1, 1, 1, 1, true));
  component(o, scene::behaviour("Esc_MovieT1"));
  component(o, {{"type", "Mask"}});
  // Over every release picture a bird leaves the open cage, which each picture draws in the same
  // place low on the left, and flies off to the upper right, beating its wings. It is the same plain
  // bird whichever was freed.
  // Positions are parts of the picture's size, since the rules stretch the overlay over the panel.
  json bird = object("FlyingBird", kFlyingBirdW, kFlyingBirdH);
  // The bird starts a quarter of the width left of the centre and 0.17 of the height below it. It
  // ends at (0.65, 0.68), beyond the edge at 0.5, so it is out of sight when the glide stops, 1.4
  // seconds after the start.
  component(bird, {{"type", "Glide"},
                   {"reference_width", kPanelW},
                   {"from", {-0.25, -0.17}},
                   {"by", {0.9, 0.85}},
                   {"delay", 0.15},
                   {"duration", 1.25},
                   {"bob", 0.025},
                   {"bob_period", 0.32}});
  // One duration for each child, in the order the loop below adds them: wings up, then wings down.
  // A new frame needs its own duration here.
  component(bird, {{"type", "Flipbook"}, {"durations", {0.11, 0.11}}});
  for (const char* frame : {"bird_wings_up", "bird_wings_down"}) {
    json f = object(frame, kFlyingBirdW, kFlyingBirdH);
    component(f, scene::image(std::string("Sprites/esc/movie/") + frame));
    scene::add(bird, f);
  }
  scene::add(o, bird);
  return o;  // a template file holds the object itself
}

// Returns the bare object, like movie_template, and not a scene with an "objects" list. Its text
// is empty in the template.
json zoom_text_template() {
  json o = object("ZoomMsgText1", 900, 140);
  component(o, scene::text("", 72, "#fff3c4"));
  component(o, scene::behaviour("ZoomMsgText1"));
  return o;
}

// ---------------------------------------------------------------- pictures

namespace {

// Takes the path as the scene writes it, without an ending, so the names here must match those
// given to scene::image letter for letter.
void save(Painter& p, const std::string& out, const std::string& path) { p.save(out + "/" + path + ".png"); }

// Draws from back to front: shadow, card, inner sheet, rim. The shadow reaches down to h - 2 and
// the card to h - 8, so 6 show below it and none at the sides. The inner sheet keeps 18 from the
// card's edge all round.
void card(Painter& p, double w, double h) {
  p.rrect(8, 14, w - 16, h - 16, 40, hex("#00000040"));
  p.rrect(4, 4, w - 8, h - 12, 40, hex("#fdf6e8"));
  p.rrect(22, 22, w - 44, h - 48, 28, hex("#fffaf1"));
  p.rrect_stroke(22, 22, w - 44, h - 48, 28, hex("#ecdcc0"), 3);
}

// Draws the plate and the round badge for every icon, then the sign. A name without a branch gives
// an empty badge and no error. The badge's place is the one icon_button leaves free for it.
void menu_icon(Painter& p, const std::string& icon) {
  p.rrect(4, 8, 272, 92, 46, hex("#00000040"));
  p.rrect(4, 4, 272, 92, 46, hex("#3f6577"));
  p.rrect(10, 10, 260, 40, 36, hex("#ffffff18"));
  double cx = 56, cy = 50;
  p.circle(cx, cy, 36, hex("#f2b84b"));
  Color ink = hex("#2b3440");
  if (icon == "pause") {
    p.rrect(cx - 15, cy - 18, 10, 36, 3, ink);
    p.rrect(cx + 5, cy - 18, 10, 36, 3, ink);
  } else if (icon == "hints") {
    p.circle(cx, cy - 6, 16, hex("#fff8d8"));
    p.rect(cx - 8, cy + 8, 16, 12, ink);
  } else if (icon == "setting") {
    // The sign is a loudspeaker with three sound lines; the same picture serves as "Sound" in a
    // stage and "Settings" on the title.
    p.poly({cx - 16, cy - 8, cx - 4, cy - 8, cx + 8, cy - 20, cx + 8, cy + 20, cx - 4, cy + 8, cx - 16, cy + 8}, ink);
    p.line(cx + 16, cy - 10, cx + 20, cy - 14, ink, 4);
    p.line(cx + 18, cy, cx + 24, cy, ink, 4);
    p.line(cx + 16, cy + 10, cx + 20, cy + 14, ink, 4);
  } else if (icon == "review") {
    paint::star(p, cx, cy, 24, ink);
  } else if (icon == "about") {
    p.circle(cx, cy - 16, 5, ink);
    p.rect(cx - 4, cy - 6, 8, 26, ink);
  }
}

}  // namespace

// Each job holds its own copy of the output folder, so it doesn't depend on this call still
// running. No two jobs write the same file, and none reads what another has drawn, so their order
// doesn't matter.
void add_picture_jobs(const std::string& out, Jobs& jobs) {
  jobs.add([out] {
    for (bool up : {true, false}) {
      Painter p(kFlyingBirdW, kFlyingBirdH, 0.5);
      // Both frames share every number and the colour, and differ only in the wings; otherwise the
      // bird would jump or change as the frames alternate.
      paint::bird(p, kFlyingBirdW * 0.48, kFlyingBirdH * 0.58, kFlyingBirdW * 0.62, hex("#f6f3ec"), 1, up);
      save(p, out, up ? "Sprites/esc/movie/bird_wings_up" : "Sprites/esc/movie/bird_wings_down");
    }
  });
  jobs.add([out] {
    // The order must be that of arrows() and arrow_centre, since d also picks the direction drawn.
    const char* names[4] = {"arrow_up", "arrow_down", "arrow_left", "arrow_right"};
    for (int d = 0; d < 4; ++d) {
      Painter p(120, 120, 1);
      p.circle(60, 64, 54, hex("#00000040"));
      p.circle(60, 60, 54, hex("#fdf8eee0"));
      p.circle_stroke(60, 60, 54, hex("#2b3440"), 4);
      paint::arrow_icon(p, 60, 60, 74, d, hex("#2b3440"));
      save(p, out, std::string("Sprites/ui/") + names[d]);
    }
  });
  jobs.add([out] {
    for (auto c : kCards) {
      Painter p(c.w, c.h, 1);
      card(p, c.w, c.h);
      save(p, out, card_picture(c.w, c.h));
    }
  });
  jobs.add([out] {
    {
      Painter p(140, 140, 1);
      p.rrect(4, 4, 132, 132, 18, hex("#f6efe2"));
      p.rrect_stroke(4, 4, 132, 132, 18, hex("#c8b89a"), 4);
      save(p, out, "Sprites/ui/slot");
    }
    {
      // 152 is a slot of 140 plus the 12 that inventory_bar adds, so the ring stands out 6 on each
      // side. That stays within the gap of 16 between slots.
      Painter p(152, 152, 1);
      p.rrect_stroke(5, 5, 142, 142, 20, hex("#f2b84b"), 10);
      p.rrect_stroke(12, 12, 128, 128, 14, hex("#fff3c4"), 3);
      save(p, out, "Sprites/ui/select");
    }
    {
      Painter p(140, 140, 1);
      p.rrect(4, 4, 132, 132, 18, hex("#3f6577"));
      p.circle(60, 58, 30, hex("#fdf8ee"));
      p.circle_stroke(60, 58, 30, hex("#f2b84b"), 10);
      p.line(82, 80, 108, 106, hex("#f2b84b"), 16);
      save(p, out, "Sprites/ui/magnifier");
    }
    {
      // The radius of 36 is the value of kBarCorner written out. If either changes, the curved
      // corner pieces of the item view no longer follow the bar.
      Painter p(1332, 180, 1);
      p.rrect(0, 6, 1332, 174, 36, hex("#00000038"));
      p.rrect(0, 0, 1332, 170, 36, hex("#31505f"));
      save(p, out, "Sprites/ui/bar_back");
    }
    {
      Painter p(1572, 900, 0.5);
      p.rrect(0, 8, 1572, 892, 28, hex("#00000050"));
      p.rrect(0, 0, 1572, 896, 28, hex("#6b4a33"));
      p.rrect(8, 8, 1556, 880, 22, hex("#8a6246"));
      save(p, out, "Sprites/ui/room_frame");
    }
    {
      Painter p(180, 96, 1);
      p.rrect(4, 8, 172, 84, 24, hex("#1d5230"));
      p.rrect(4, 4, 172, 82, 24, hex("#2c7a45"));
      p.text("OK", 90, 46, 44, hex("#ffffff"), Painter::Align::kCenter, true);
      save(p, out, "Sprites/ui/ok");
    }
    for (std::string style : {"main", "light"}) {
      Painter p(420, 100, 1);
      p.rrect(4, 10, 412, 88, 44, hex("#00000040"));
      // Deep enough for the light caption to stand out 5:1; the sheen stays above the caption.
      p.rrect(4, 4, 412, 88, 44, style == "main" ? hex("#ad521b") : hex("#efe4cf"));
      p.rrect(30, 9, 360, 14, 7, hex("#ffffff22"));
      save(p, out, "Sprites/ui/button_" + style);
    }
    // Must contain every icon name that icon_button is called with, on the title and in the
    // stages.
    for (std::string icon : {"pause", "hints", "setting", "review", "about"}) {
      Painter p(280, 104, 1);
      menu_icon(p, icon);
      save(p, out, "Sprites/ui/menu_" + icon);
    }
    {
      Painter p(560, 36, 1);
      p.rrect(0, 8, 560, 20, 10, hex("#d9cbb0"));
      save(p, out, "Sprites/ui/slider_track");
      Painter k(64, 64, 1);
      k.circle(32, 34, 28, hex("#00000040"));
      k.circle(32, 32, 28, hex("#e0873a"));
      k.circle(32, 32, 12, hex("#fff3c4"));
      save(k, out, "Sprites/ui/slider_knob");
      Painter b(64, 64, 1);
      b.rrect(4, 4, 56, 56, 12, hex("#ffffff"));
      b.rrect_stroke(4, 4, 56, 56, 12, hex("#8b7a5c"), 4);
      save(b, out, "Sprites/ui/toggle_box");
      Painter c(64, 64, 1);
      c.poly_stroke({16, 34, 28, 46, 50, 18}, hex("#2c7a45"), 9, false);
      save(c, out, "Sprites/ui/toggle_check");
      Painter f(1000, 220, 1);
      f.rrect(2, 2, 996, 216, 14, hex("#ffffff"));
      f.rrect_stroke(2, 2, 996, 216, 14, hex("#cbbd9f"), 3);
      save(f, out, "Sprites/ui/field");
    }
  });
  jobs.add([out] {
    Painter p(1920, 1080, 0.5);
    p.vgradient(0, 0, 1920, 1080, hex("#2d4653"), hex("#243a45"));
    for (double x = -200; x < 2200; x += 120) p.line(x, 0, x + 600, 1080, hex("#ffffff08"), 30);
    save(p, out, "Sprites/ui/stage_back");
  });
  jobs.add([out] {
    // The side board's picture: an open cage, a bird leaving it. No plate, so it reads as a sign.
    Painter p(140, 170, 1);
    paint::CageLook L;
    L.hanging = false;
    L.door_open = true;
    L.bird_inside = false;
    paint::cage(p, 6, 40, 100, 124, L);
    paint::bird(p, 108, 34, 60, hex("#f2c14e"), 1, true);
    save(p, out, "Sprites/ui/tip");
  });
  jobs.add([out] {
    // The corners of the item view's dimmer: dim but for a quarter circle where the bar's back is.
    const char* names[4] = {"tl", "tr", "bl", "br"};
    for (int k = 0; k < 4; ++k) {
      Painter p(kBarCorner, kBarCorner, 1);
      // Starts with the whole square dim and then cuts the bar's part out of it.
      p.fill_all(hex(kDimHex));
      // The circle's centre is the corner of the piece that points into the bar: the lower right
      // one, (36, 36), for "tl". The radius equals the piece's size, so only the sliver outside
      // the curve stays dim. Here y counts downwards, so the upper pieces take the larger cy.
      const double cx = k % 2 == 0 ? kBarCorner : 0, cy = k < 2 ? kBarCorner : 0;
      // CLEAR removes colour and opacity wherever the circle covers, so the black passed to it
      // never shows. Painted in the normal mode it would leave a black quarter circle instead.
      cairo_set_operator(p.cr(), CAIRO_OPERATOR_CLEAR);
      p.circle(cx, cy, kBarCorner, hex("#000000"));
      cairo_set_operator(p.cr(), CAIRO_OPERATOR_OVER);
      save(p, out, std::string("Sprites/ui/dim_corner_") + names[k]);
    }
  });
  jobs.add([out] {
    // The stage-clear picture of each stage: as many birds as it frees, in a gentle wave.
    const char* colours[] = {"#3f8fd8", "#f2c14e", "#d9534f", "#4caf6a", "#8e5bb5"};
    // Collects each different count once. Stages with equal counts share a file name, and drawing
    // it again would only repeat the work.
    std::vector<int> counts;
    for (std::size_t st = 0; st < game::stage_tables().size(); ++st)
      if (int n = game::birds_to_free(static_cast<int>(st)); std::find(counts.begin(), counts.end(), n) == counts.end())
        counts.push_back(n);
    for (int n : counts) {
      Painter p(620, 200, 1);
      // The spacing is 130 at most and shrinks so that the row never spans more than 520: five
      // birds are 130 apart, from x 50 to 570, and six are 104 apart over the same width. A single
      // bird would make the divisor zero, so it gets step 0 and stands in the middle at 310.
      const double size = n > 4 ? 100 : 115, step = n > 1 ? std::min(130.0, 520.0 / (n - 1)) : 0;
      const double x0 = 310 - step * (n - 1) / 2;
      // Birds alternate between two heights, and the first half faces the other way from the rest:
      // with five birds, two face one way and three the other. The colours start again after the
      // fifth.
      for (int i = 0; i < n; ++i)
        paint::bird(p, x0 + step * i, i % 2 == 0 ? 115 : 80, size, hex(colours[i % 5]), i < n / 2 ? 1 : -1, true);
      save(p, out, clear_birds_picture(n));
    }
  });
  // Title: a room wall with a window, birds flying out, the game's name.
  jobs.add([out] {
    Painter p(1920, 1080, 0.5);
    p.vgradient(0, 0, 1920, 1080, hex("#f3e4cc"), hex("#e7cfae"));
    for (double x = 30; x < 1920; x += 130) p.rect(x, 0, 50, 860, hex("#ffffff22"));
    p.rect(0, 860, 1920, 220, hex("#b98a5e"));
    for (double y = 860; y < 1080; y += 55) p.line(0, y, 1920, y, hex("#9d7249"), 3);
    // The skirting board is painted after wall and floor because it covers the seam between them
    // at y 860.
    p.rect(0, 830, 1920, 34, hex("#f7f2ea"));
    paint::window(p, 160, 160, 620, 520, hex("#f3efe6"), true);
    paint::bird(p, 420, 330, 110, hex("#3f8fd8"), -1, true);
    paint::bird(p, 600, 250, 90, hex("#f2c14e"), -1, true);
    paint::bird(p, 300, 470, 80, hex("#d9534f"), -1, true);
    paint::CageLook L;
    L.door_open = true;
    L.bird_inside = false;
    paint::cage(p, 880, 240, 260, 360, L);
    paint::plant(p, 1000, 860, 240, hex("#c0654a"));
    p.rrect(40, 40, 860, 110, 30, hex("#2b3440cc"));  // dark enough for the name to read 6:1
    p.text("Escape Rooms", 470, 95, 76, hex("#fdf8ee"), Painter::Align::kCenter, true);
    p.text("free the birds, then find the way out", 470, 720, 38, hex("#5b4636"), Painter::Align::kCenter, false);
    // A light shade over the right part of the picture, behind the start buttons and icon buttons
    // that title_scene places there.
    p.rrect(1180, 0, 740, 1080, 0, hex("#2b344030"));
    save(p, out, "Sprites/title/back");
    Painter b(520, 120, 1);
    b.rrect(4, 10, 512, 106, 30, hex("#00000040"));
    b.rrect(4, 4, 512, 106, 30, hex("#3f6577"));
    b.rrect(12, 10, 496, 40, 24, hex("#ffffff18"));
    paint::bird(b, 460, 58, 60, hex("#f2c14e"), -1, false);
    save(b, out, "Sprites/title/stage_button");
    Painter m(84, 84, 1);
    m.circle(42, 45, 38, hex("#00000040"));
    m.circle(42, 42, 38, hex("#2c7a45"));
    m.circle_stroke(42, 42, 38, hex("#fdf8ee"), 4);
    m.poly_stroke({24, 44, 37, 57, 61, 29}, hex("#fdf8ee"), 9, false);
    save(m, out, "Sprites/title/cleared");
    // The same 220 x 48 as the Version_Plate object, so the fully rounded ends keep their shape.
    Painter v(220, 48, 1);
    v.rrect(0, 0, 220, 48, 24, hex("#2b3440d9"));
    save(v, out, "Sprites/title/version_plate");
  });
}

}  // namespace content::ui
