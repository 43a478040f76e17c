// Code-input button presses: value buttons cycle their face through button_max values; OK
// compares all ten faces with the answer and, when right, solves the input, marks the room spot
// that opened the panel as used up and closes the panel.
#include "game/items/esc_input_btn_click.hpp"

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "game/core/com_obj.hpp"
#include "game/core/name_parse.hpp"
#include "game/core/tap_guard.hpp"
#include "game/rules/stages.hpp"
#include "game/stage/game_mgr.hpp"

namespace game {
namespace {

// Value buttons 0 to 4 exist on every input; input 3 is the one panel with ten buttons.
bool is_value_button(std::int8_t input, std::int8_t button) {
  if (button >= 0 && button <= 4) return true;
  return input == 3 && button >= 5 && button <= 9;
}

// The ten entered faces in the answer's form: two digits each, button 0 first.
std::string entered_text(const std::array<std::int8_t, 10>& faces) {
  std::string text;
  for (std::int8_t v : faces) {
    char two[8];
    std::snprintf(two, sizeof two, "%02d", static_cast<int>(v));
    text += two;
  }
  return text;
}

}  // namespace

void Esc_InputBtnClickBaseListener::awake() {
  add_guarded_tap(*this, [this] { lo_clickrtn(); });
}

void Esc_InputBtnClickBaseListener::lo_clickrtn() {
  const std::string& window = ancestor(object(), 2).name();
  const std::int8_t a = require_int8(window, 10, 2);
  const bool ok_press = std::string_view(window).substr(13, 2) == "OK";
  const std::int8_t b = ok_press ? as_int8(255) : require_int8(window, 13, 2);

  ComObj& com = com_obj();
  pu_commonVars& comvs = com.pu_comvs;
  if (!stage_def(comvs.actv_gameNo)) return;
  if (a != comvs.actv_inputNo || a < 0 || a > 9) return;
  pu_EscVars& stage = com.current_stage();
  inputsVars& input = stage.inputsvs.at(at_index(a));
  if (input.sts < 0) return;

  if (!ok_press) {
    if (!is_value_button(a, b)) return;
    com.audioPlaySE("se_NumberSet");
    std::int8_t& face = comvs.inputButton.at(at_index(b));
    face = as_int8(face + 1);
    if (face == input.button_max) face = 0;
    game_mgr().pu_Esc_InputButtonReView(object().parent(), a, b);
    return;
  }

  if (entered_text(comvs.inputButton) != input.ans) {
    // A wrong code: its sound, and the panel shakes; the faces stay as entered.
    com.audioPlaySE("se_NumberSet");
    game_mgr().pu_Esc_InputPanelShake();
    return;
  }
  com.audioPlaySE("se_KeyOpen");
  input.sts = as_int8(255);
  actsVars& act = stage.actsvs.at(at_index(comvs.last_click_actNo));
  act.click_bit_sts = ComObj::pu_bitflg_or(act.click_bit_sts, comvs.last_click_clickNo);
  GameMgr& mgr = game_mgr();
  mgr.pu_Esc_ActionReView(comvs.last_click_actNo, 1);
  mgr.Button_InputExit();
}

}  // namespace game
