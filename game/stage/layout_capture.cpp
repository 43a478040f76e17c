// Layout capture at stage start: every stage back to its starting values, then the chip sheets of
// the scene measured into the state of the stage being played. Sizes and grids live in the scene,
// not in the program, so the scene and the state cannot disagree.
#include <string>
#include <string_view>

#include "engine/sys/log.hpp"
#include "game/core/com_obj.hpp"
#include "game/core/name_parse.hpp"
#include "game/stage/chip_geometry.hpp"
#include "game/stage/game_mgr.hpp"
#include "game/stage/stage_access.hpp"

namespace game {

namespace {

struct Measured {
  float w = 0, h = 0, initial_x = 0, initial_y = 0;
  std::int8_t columns = 0, rows = 0;
};

// A sheet against its window: (w, h) the window's size, the grid from the sheet's size.
Measured measure(float w, float h, const engine::Object& sheet) {
  Measured m;
  m.w = w;
  m.h = h;
  m.columns = chip_count(sheet.size.x, w);
  m.rows = chip_count(sheet.size.y, h);
  m.initial_x = chip_initial_x(w, m.columns);
  m.initial_y = chip_initial_y(h, m.rows);
  return m;
}

bool has_at(std::string_view name, std::size_t pos, std::string_view part) {
  return name.size() >= pos + part.size() && name.substr(pos, part.size()) == part;
}
// The name from `pos` on is exactly `tail` (a name shorter than `pos` has no such part).
bool ends_from(std::string_view name, std::size_t pos, std::string_view tail) {
  return name.size() >= pos && name.substr(pos) == tail;
}

// "Act" + three digits + "_Mask": the action number 0 to 49, or nothing.
std::optional<std::int8_t> action_number(std::string_view name) {
  if (!has_at(name, 0, "Act") || !ends_from(name, 6, "_Mask")) return std::nullopt;
  auto n = parse_int8(name, 3, 3);
  if (!n || *n < 0 || *n >= 50) return std::nullopt;
  return n;
}

// "Input_Btn_" + two digits + "_" + two digits + "_Mask": the input number 0 to 19, or nothing.
// The second number must read as one, but which button it is does not matter here.
std::optional<std::int8_t> button_input_number(std::string_view name) {
  if (!has_at(name, 0, "Input_Btn_") || !has_at(name, 12, "_") || !ends_from(name, 15, "_Mask")) return std::nullopt;
  auto n = parse_int8(name, 10, 2);
  if (!n || !parse_int8(name, 13, 2) || *n < 0 || *n >= 20) return std::nullopt;
  return n;
}

}  // namespace

void GameMgr::pu_esc_init_fromObjects_escvs(std::int8_t game_no) {
  ComObj& c = com_obj();
  pu_commonVars& cv = c.pu_comvs;

  // Every stage, not only the one about to be played: leaving a stage and entering any stage
  // later starts it afresh. Rooms, zoom views and answers are tables and stay.
  for (pu_EscVars& st : c.pu_escvs) {
    st.act_roomNo = 0;
    cv.actv_itemNo = as_int8(255);
    cv.actv_zoom_itemNo = as_int8(255);
    cv.actv_inputNo = as_int8(255);
    cv.actv_zoomNo = as_int8(255);
    cv.last_click_actNo = as_int8(255);
    cv.last_click_clickNo = as_int8(255);
    for (actsVars& a : st.actsvs) {
      a.sts = a.sub_sts = a.sts_tmp = a.sub_sts_tmp = 0;
      a.click_bit_sts = 0;
      a.width = a.height = -1.0f;
      a.chip_Col_Width = a.chip_Col_Height = as_int8(255);
    }
    for (itemsVars& it : st.itemsvs) it.sts = it.sub_sts = it.itemtbl_no = as_int8(255);
    for (inputsVars& in : st.inputsvs) {
      in.sts = in.sub_sts = 0;
      in.button_width = in.button_height = -1.0f;
      in.button_chip_Col_Width = in.button_chip_Col_Height = as_int8(255);
    }
  }

  pu_Input_BtnAreaObject_trns.fill(nullptr);
  pu_Input_BtnAreaObject_inputno.fill(as_int8(255));

  pu_EscVars& st = c.pu_escvs.at(static_cast<std::size_t>(game_no));

  // Room picture: its window is two levels up.
  if (engine::Object* sheet = pu_My_GWP_roomObject_trns) {
    if (engine::Object* win = sheet->parent() ? sheet->parent()->parent() : nullptr) {
      Measured m = measure(win->size.x, win->size.y, *sheet);
      cv.room_width = m.w;
      cv.room_height = m.h;
      cv.room_initial_x = m.initial_x;
      cv.room_initial_y = m.initial_y;
      cv.room_chip_Col_Width = m.columns;
      cv.room_chip_Col_Height = m.rows;
    }
  }

  if (engine::Object* sheet = pu_Item_AreaObject_trns; sheet && sheet->parent()) {
    Measured m = measure(sheet->parent()->size.x, sheet->parent()->size.y, *sheet);
    cv.item_width = m.w;
    cv.item_height = m.h;
    cv.item_initial_x = m.initial_x;
    cv.item_initial_y = m.initial_y;
    cv.item_chip_Col_Width = m.columns;
    cv.item_chip_Col_Height = m.rows;
  }

  // All seven slots share slot 0's geometry.
  if (engine::Object* sheet = pu_ItemTbl_ActAreaObject_trns[0]; sheet && sheet->parent()) {
    Measured m = measure(sheet->parent()->size.x, sheet->parent()->size.y, *sheet);
    cv.itemtbl_width = m.w;
    cv.itemtbl_height = m.h;
    cv.itemtbl_initial_x = m.initial_x;
    cv.itemtbl_initial_y = m.initial_y;
    cv.itemtbl_chip_Col_Width = m.columns;
    cv.itemtbl_chip_Col_Height = m.rows;
  }

  // Actions: windows two levels below the room sheet.
  if (pu_My_GWP_roomObject_trns) {
    for (const auto& layer : pu_My_GWP_roomObject_trns->children()) {
      for (const auto& win : layer->children()) {
        auto n = action_number(win->name());
        if (!n) continue;
        actsVars& a = st.actsvs[static_cast<std::size_t>(*n)];
        a.width = win->size.x;
        a.height = win->size.y;
        engine::Object* picture = win->find_child("ActAreaObject/Acts_Image");
        engine::Object* sheet = win->find_child("ActAreaObject");
        if (!picture || !sheet) continue;
        Measured m = measure(a.width, a.height, *picture);
        a.chip_Col_Width = m.columns;
        a.chip_Col_Height = m.rows;
        a.initial_x = m.initial_x;
        a.initial_y = m.initial_y;
        pu_My_ActAreaObject_trns[static_cast<std::size_t>(*n)] = sheet;
      }
    }
  }

  if (engine::Object* sheet = pu_Input_AreaObject_trns; sheet && sheet->parent()) {
    Measured m = measure(sheet->parent()->size.x, sheet->parent()->size.y, *sheet);
    cv.input_width = m.w;
    cv.input_height = m.h;
    cv.input_initial_x = m.initial_x;
    cv.input_initial_y = m.initial_y;
    cv.input_chip_Col_Width = m.columns;
    cv.input_chip_Col_Height = m.rows;
  }

  // Code-input buttons: recorded in the order met, all buttons of one input sharing one record.
  if (pu_Input_AreaObject_trns) {
    std::size_t k = 0;
    for (const auto& win : pu_Input_AreaObject_trns->children()) {
      auto n = button_input_number(win->name());
      if (!n) continue;
      inputsVars& in = st.inputsvs[static_cast<std::size_t>(*n)];
      in.button_width = win->size.x;
      in.button_height = win->size.y;
      engine::Object* sheet = win->find_child("Input_BtnAreaObject");
      if (!sheet) continue;
      if (k >= pu_Input_BtnAreaObject_trns.size()) {
        engine::log::write("GameMgr: more than 50 code-input buttons; \"" + win->name() +
                           "\" and later ones are not recorded");
        break;
      }
      Measured m = measure(in.button_width, in.button_height, *sheet);
      in.button_chip_Col_Width = m.columns;
      in.button_chip_Col_Height = m.rows;
      in.button_initial_x = m.initial_x;
      in.button_initial_y = m.initial_y;
      pu_Input_BtnAreaObject_trns[k] = sheet;
      pu_Input_BtnAreaObject_inputno[k] = *n;
      c.current_stage().inputsvs[static_cast<std::size_t>(*n)].button_max =
          as_int8(in.button_chip_Col_Width * in.button_chip_Col_Height);
      ++k;
    }
  }
}

void GameMgr::pu_esc_init_fromObjects_itemtblvs() {
  for (pu_itemTblVars& slot : com_obj().pu_itemtblvs) slot.sts = as_int8(255);
}

}  // namespace game
