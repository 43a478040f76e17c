// The code-input panel: the input sheet moved to the input's chip, each button sheet moved to the
// face of its entered value. Button windows carry their button number in characters 13 and 14.
#include "engine/anim/shake.hpp"
#include "engine/time/time.hpp"
#include "game/core/com_obj.hpp"
#include "game/core/name_parse.hpp"
#include "game/stage/chip_geometry.hpp"
#include "game/stage/game_mgr.hpp"
#include "game/stage/stage_access.hpp"

namespace game {

void GameMgr::Button_InputPanelShow(std::int8_t my_input_no) {
  if (lo_pausing.current() && lo_pausing.current() != pu_InputPanel) return;  // another panel is up
  ComObj& c = com_obj();
  if (c.current_stage().inputsvs.at(at_index(my_input_no)).sts < 0) return;  // solved: never opens again
  c.pu_comvs.actv_inputNo = my_input_no;
  c.pu_esc_init_inputButton();  // a half-entered code is not kept between openings
  pu_Esc_InputButtonReViewByInputNo(my_input_no);
  const pu_commonVars& cv = c.pu_comvs;
  if (pu_Input_AreaObject_trns)
    place_chip(*pu_Input_AreaObject_trns, cv.input_initial_x, cv.input_initial_y, cv.input_width, cv.input_height,
               chip_column(my_input_no, cv.input_chip_Col_Width), chip_row(my_input_no, cv.input_chip_Col_Width));
  lo_pausing.open(pu_InputPanel);
  set_panel_shown(pu_InputPanel, true);
}

void GameMgr::pu_Esc_InputButtonReViewByInputNo(std::int8_t my_inputNo) {
  for (std::size_t k = 0; k < pu_Input_BtnAreaObject_trns.size(); ++k) {
    engine::Object* sheet = pu_Input_BtnAreaObject_trns[k];
    if (!sheet || pu_Input_BtnAreaObject_inputno[k] != my_inputNo) continue;
    const engine::Object* window = sheet->parent();
    auto b = window ? parse_int8(window->name(), 13, 2) : std::nullopt;
    if (!b) return;  // a window without a button number ends the redraw of the rest
    pu_Esc_InputButtonReView(sheet, my_inputNo, *b);
  }
}

void GameMgr::pu_Esc_InputButtonReView(engine::Object* rt, std::int8_t my_inputNo, std::int8_t my_clickNo) {
  ComObj& c = com_obj();
  const int v = c.pu_comvs.inputButton.at(at_index(my_clickNo));
  const inputsVars& in = c.current_stage().inputsvs.at(at_index(my_inputNo));
  if (!rt) return;
  place_chip(*rt, in.button_initial_x, in.button_initial_y, in.button_width, in.button_height,
             chip_column(v, in.button_chip_Col_Width), chip_row(v, in.button_chip_Col_Width));
}

void GameMgr::pu_Esc_InputPanelShake() {
  engine::Object* body = pu_InputPanel ? pu_InputPanel->find_child("InputPanel_Body") : nullptr;
  if (auto* shake = body ? body->get<engine::Shake>() : nullptr) shake->play();
}

void GameMgr::Button_InputExit() {
  if (!lo_pausing.close(pu_InputPanel)) return;
  com_obj().pu_comvs.actv_inputNo = as_int8(255);
  set_panel_shown(pu_InputPanel, false);
}

}  // namespace game
