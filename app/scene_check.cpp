#include "app/scene_check.hpp"

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/res/media_check.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/scene_reader.hpp"
#include "engine/ui/graphic.hpp"
#include "game/core/esc_state.hpp"
#include "game/core/stage_tables.hpp"
#include "game/register.hpp"

namespace app {
namespace {
using engine::Object;

struct Checker {
  std::string scene;
  int problems = 0;
  std::vector<std::unique_ptr<Object>> roots;

  void fail(const std::string& what) {
    ++problems;
    std::printf("%s: %s\n", scene.c_str(), what.c_str());
  }

  void each(const std::function<void(Object&)>& f) {
    std::function<void(Object&)> walk = [&](Object& o) {
      f(o);
      for (auto& c : o.children()) walk(*c);
    };
    for (auto& r : roots) walk(*r);
  }
  Object* named(const std::string& name) {
    Object* hit = nullptr;
    each([&](Object& o) {
      if (!hit && o.name() == name) hit = &o;
    });
    return hit;
  }
  Object* require(const std::string& name) {
    Object* o = named(name);
    if (!o) fail("missing object \"" + name + "\"");
    return o;
  }
  bool has_component(const std::string& type) {
    bool found = false;
    each([&](Object& o) { found = found || o.find_component(type); });
    return found;
  }
  void require_component(const std::string& type) {
    if (!has_component(type)) fail("no object carries " + type);
  }

  // A sheet must be a whole number of chips of its window.
  int whole(float sheet, float window, const std::string& what) {
    if (window <= 0) {
      fail(what + ": window size is " + std::to_string(window));
      return 0;
    }
    double n = sheet / window;
    if (std::fabs(n - std::round(n)) > 1e-3 || std::round(n) < 1)
      fail(what + ": sheet " + std::to_string(sheet) + " is not a whole multiple of its window " + std::to_string(window));
    return static_cast<int>(std::lround(n));
  }
  void sheet_fits(Object* window, Object* sheet, const std::string& what) {
    if (!window || !sheet) return;
    whole(sheet->size.x, window->size.x, what + " width");
    whole(sheet->size.y, window->size.y, what + " height");
  }

  void resources() {
    each([&](Object& o) {
      if (auto* img = o.get<engine::Image>()) {
        if (!img->picture) return;
        if (img->picture->file.empty()) {
          fail("picture \"" + img->picture->path + "\" of " + o.name() + " is missing");
        } else if (std::string why = engine::res::picture_file_refusal(img->picture->file); !why.empty()) {
          fail(o.name() + ": " + why);
        }
      }
    });
  }
};

int digits(const std::string& s, std::size_t pos, std::size_t len) {
  if (s.size() < pos + len) return -1;
  int v = 0;
  for (std::size_t i = pos; i < pos + len; ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

void check_title(Checker& c) {
  for (const char* n : {"MainCanvas", "MyPanel", "SettingPanel", "ManualPanel", "RankingPanel", "AboutUsPanel",
                        "WaitingPanel", "MsgPanel", "StartButton00", "StartButton01", "StartButton02",
                        "Set_Text_Version", "Abo_InputField_ContactMail", "Abo_InputField_ContactMsg",
                        "Abo_Text_Contact", "Abo_Text_Version", "Msg_Text", "Set_Dropdown_Level",
                        "Set_Slider_SoundBgm", "Set_Slider_SoundSE", "Set_Toggle_GamePad"})
    c.require(n);
  for (const char* t : {"ComObj", "TitleMgr", "TitleSetting_DropDown_Level", "TitleSetting_Slider_SoundBgm",
                        "TitleSetting_Slider_SoundSE", "TitleSetting_ToggleGroup_BackImage",
                        "TitleSetting_Toggle_GamePad"})
    c.require_component(t);
}

void check_stage(Checker& c, int stage, const game::pu_EscVars& tables) {
  for (const char* n : {"MainCanvas", "MyPanel", "SettingPanel", "PausePanel", "ItemsPanel", "GameoverPanel",
                        "ReviewPanel", "ExplainPanel", "InputPanel", "ItemPanel", "WaitingPanel", "MsgPanel",
                        "My_GameWindowPanel", "My_GWP_roomObject00", "My_GWP_actObject0", "Input_AreaObject",
                        "Item_AreaObject", "ItemTbl_Select_Image", "My_GWP_Arrow0_Image", "My_GWP_Arrow1_Image",
                        "My_GWP_Arrow2_Image", "My_GWP_Arrow3_Image", "Msg_Text", "Set_Text_Version"})
    c.require(n);
  for (const char* t : {"ComObj", "GameMgr"}) c.require_component(t);

  // Rooms: one column of room chips in a window two levels up.
  Object* room = c.named("My_GWP_roomObject00");
  Object* room_window = room && room->parent() ? room->parent()->parent() : nullptr;
  if (room && !room_window) c.fail("the room sheet has no window two levels up");
  c.sheet_fits(room_window, room, "room sheet");

  // Inventory slots, item view and code-input panel.
  for (int k = 0; k < 7; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "ItemTbl%02d_Mask", k);
    Object* slot = c.require(name);
    Object* sheet = slot ? slot->find_child("ItemTbl_AreaObject") : nullptr;
    if (slot && !sheet) c.fail(std::string(name) + " has no ItemTbl_AreaObject");
    c.sheet_fits(slot, sheet, name);
  }
  if (Object* item = c.named("Item_AreaObject")) c.sheet_fits(item->parent(), item, "item view sheet");
  Object* input = c.named("Input_AreaObject");
  if (input) c.sheet_fits(input->parent(), input, "code-input sheet");

  // Actions: windows under a child of the room sheet; click areas on chips of their sheet.
  if (room)
    for (auto& layer : room->children())
      for (auto& g : layer->children()) {
        const std::string& n = g->name();
        if (n.rfind("Act", 0) != 0 || n.size() < 6 || n.substr(6) != "_Mask") continue;
        int a = digits(n, 3, 3);
        if (a < 0 || a > 49) {
          c.fail(n + ": not an action number 0 to 49");
          continue;
        }
        Object* sheet = g->find_child("ActAreaObject");
        Object* pic = g->find_child("ActAreaObject/Acts_Image");
        if (!sheet || !pic) {
          c.fail(n + " lacks ActAreaObject/Acts_Image");
          continue;
        }
        c.sheet_fits(g.get(), pic, n);
        for (auto& area : sheet->children()) {
          const std::string& an = area->name();
          if (an.rfind("Click0", 0) != 0) continue;
          if (an.size() != 10 || digits(an, 6, 1) < 0 || an.substr(7) != "_RI") {
            c.fail(n + "/" + an + ": click areas are named Click0<digit>_RI");
            continue;
          }
          // The area must lie on one chip of the sheet (sheet-local, centre origin).
          float w = g->size.x, h = g->size.y;
          float left = area->local_position.x - area->size.x / 2 + pic->size.x / 2;
          float top = pic->size.y / 2 - (area->local_position.y + area->size.y / 2);
          float right = left + area->size.x, bottom = top + area->size.y;
          int col = static_cast<int>(std::floor(left / w)), row = static_cast<int>(std::floor(top / h));
          if (left < -0.5f || top < -0.5f || right > pic->size.x + 0.5f || bottom > pic->size.y + 0.5f ||
              right > (col + 1) * w + 0.5f || bottom > (row + 1) * h + 0.5f)
            c.fail(n + "/" + an + " does not lie on one chip of its sheet");
        }
      }

  // Code inputs: enough faces and buttons for every answer.
  std::map<int, std::set<int>> buttons;
  std::map<int, int> faces;
  if (input)
    for (auto& b : input->children()) {
      const std::string& n = b->name();
      if (n.rfind("Input_Btn_", 0) != 0) continue;
      int in = digits(n, 10, 2);
      if (n.size() >= 15 && n.compare(13, 2, "OK") == 0) continue;  // the OK press needs no faces
      if (in < 0 || in > 19 || n.size() < 15 || n[12] != '_') {
        c.fail(n + ": not a code-input button name");
        continue;
      }
      Object* sheet = b->find_child("Input_BtnAreaObject");
      if (!sheet) {
        c.fail(n + " lacks Input_BtnAreaObject");
        continue;
      }
      int cols = c.whole(sheet->size.x, b->size.x, n + " width");
      int rows = c.whole(sheet->size.y, b->size.y, n + " height");
      faces[in] = cols * rows;
      int btn = digits(n, 13, 2);
      if (btn >= 0) buttons[in].insert(btn);
    }
  for (auto& [in, set] : buttons) {
    const std::string& ans = tables.inputsvs.at(static_cast<std::size_t>(in)).ans;
    if (ans.size() != 20) continue;  // a lock that never opens (a decoy) needs no faces
    for (int k = 0; k < 10; ++k) {
      int face = digits(ans, static_cast<std::size_t>(k) * 2, 2);
      if (face > 0 && !set.count(k))
        c.fail("code input " + std::to_string(in) + " needs button " + std::to_string(k) + " (face " +
               std::to_string(face) + ")");
      if (face >= faces[in])
        c.fail("code input " + std::to_string(in) + " has " + std::to_string(faces[in]) + " faces, its answer needs " +
               std::to_string(face + 1));
    }
  }

  // Zoom spots: every view lies wholly inside one room chip.
  if (room && room_window)
    c.each([&](Object& o) {
      if (!o.find_component("Esc_ZoomClickBaseListener")) return;
      int z = digits(o.name(), 10, 2);
      if (z < 0 || z > 24) {
        c.fail(o.name() + ": zoom spots carry a two-digit zoom number at characters 10 and 11");
        return;
      }
      float x = tables.zoom_x.at(static_cast<std::size_t>(z)), y = tables.zoom_y.at(static_cast<std::size_t>(z));
      float s = tables.zoom_scale.at(static_cast<std::size_t>(z));
      if (s <= 0) {
        c.fail("zoom " + std::to_string(z) + " has no view in this stage");
        return;
      }
      float w = room_window->size.x, h = room_window->size.y, H = room->size.y, W = room->size.x;
      // The window shows sheet-local points ((-w/2 - x)/s .. (w/2 - x)/s); rows count from the top.
      float l = (-w / 2 - x) / s, r = (w / 2 - x) / s, b = (-h / 2 - y) / s, t = (h / 2 - y) / s;
      float top_from_top = H / 2 - t, bottom_from_top = H / 2 - b;
      int row = static_cast<int>(std::floor(top_from_top / h));
      bool inside = l >= -W / 2 - 0.5f && r <= -W / 2 + w + 0.5f && top_from_top >= -0.5f &&
                    bottom_from_top <= (row + 1) * h + 0.5f && bottom_from_top <= H + 0.5f;
      if (!inside) c.fail("zoom " + std::to_string(z) + " (" + o.name() + ") is not wholly inside one room");
    });
  (void)stage;
}

}  // namespace

int check_scenes(const std::string& content_dir) {
  engine::res::set_content_dir(content_dir);
  game::register_all();
  game::EscapeState tables;
  game::write_stage_tables(tables.pu_escvs);
  int problems = 0;
  const std::vector<std::string> scenes = {"Title", "Game00", "Game01", "Game02"};
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    Checker c;
    c.scene = scenes[i];
    auto json = engine::res::load_json("Scenes/" + scenes[i]);
    if (!json || !json->contains("objects")) {
      c.fail("scene file missing or not valid");
      problems += c.problems;
      continue;
    }
    const auto& objects = (*json)["objects"];
    bool read = objects.is_array();
    for (std::size_t k = 0; read && k < objects.size(); ++k) {
      std::string error;
      c.roots.push_back(engine::read_object(objects[k], &error, "/objects/" + std::to_string(k)));
      if (!c.roots.back()) {
        c.fail("refused: " + error);
        c.roots.pop_back();
        read = false;
      }
    }
    if (!read) {
      problems += c.problems;
      continue;
    }
    c.resources();
    if (i == 0)
      check_title(c);
    else
      check_stage(c, static_cast<int>(i) - 1, tables.pu_escvs[i - 1]);
    problems += c.problems;
  }
  // Resources the code loads by path: each must be there and must load, not merely exist.
  auto need = [&](const std::string& path, std::initializer_list<const char*> ext,
                  const std::function<std::string(const std::string&)>& load) {
    auto file = engine::res::resolve(path, ext);
    std::string why = file ? load(*file) : "is missing";
    if (!why.empty()) {
      ++problems;
      std::printf("resources: \"%s\" %s\n", path.c_str(), why.c_str());
    }
  };
  for (const char* p : {"Prefabs/Esc_MovieT1", "Prefabs/ZoomMsgText1"})
    need(p, {".json"}, [p](const std::string&) -> std::string {
      auto json = engine::res::load_json(p);
      if (!json) return "is not valid JSON";
      std::string error;
      auto copy = engine::read_object(*json, &error);
      if (!copy) return "is refused: " + error;
      const std::string behaviour = std::string(p).substr(8);  // the template's own behaviour
      if (!copy->find_component(behaviour)) return "carries no " + behaviour;
      return "";
    });
  for (const char* p : {"Sprites/esc/movie/freethebird", "Sprites/esc/stage01/movie/free",
                        "Sprites/esc/stage02/movie/free1", "Sprites/esc/stage02/movie/free2"})
    need(p, {".png", ".jpg"}, engine::res::picture_file_refusal);
  for (const char* s : {"se_OpenWood", "se_DoorNotOpen", "se_ItemGet", "se_Ending", "se_OpenMetal", "se_Move",
                        "se_Cut", "se_Jya", "se_Paper", "se_Cloth", "se_Screw", "se_Water", "se_KeyOpen",
                        "se_NumberSet"})
    need(std::string("Audio/") + s, {".wav", ".ogg"}, engine::res::sound_file_refusal);
  std::printf("scene check: %d problem(s) in %s\n", problems, content_dir.c_str());
  return problems == 0 ? 0 : 1;
}

}  // namespace app
