// JSON of the escape state for the state dump.
#include "game/core/state_json.hpp"

namespace game {

namespace {

using nlohmann::json;

// int8 fields go out as plain ints so that no JSON library treats them as characters.
int n(std::int8_t v) { return v; }

template <std::size_t N>
json int8_array(const std::array<std::int8_t, N>& a) {
  json out = json::array();
  for (std::int8_t v : a) out.push_back(n(v));
  return out;
}

template <std::size_t N>
json float_array(const std::array<float, N>& a) {
  json out = json::array();
  for (float v : a) out.push_back(v);
  return out;
}

template <typename Records>
json record_array(const Records& a) {
  json out = json::array();
  for (const auto& v : a) {
    json e;
    to_json(e, v);
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace

void to_json(json& j, const roomsVars& v) { j = json{{"arrow", int8_array(v.arrow)}}; }

void to_json(json& j, const actsVars& v) {
  j = json{{"sts", n(v.sts)},
           {"sub_sts", n(v.sub_sts)},
           {"sts_tmp", n(v.sts_tmp)},
           {"sub_sts_tmp", n(v.sub_sts_tmp)},
           {"click_bit_sts", v.click_bit_sts},
           {"width", v.width},
           {"height", v.height},
           {"initial_x", v.initial_x},
           {"initial_y", v.initial_y},
           {"chip_Col_Width", n(v.chip_Col_Width)},
           {"chip_Col_Height", n(v.chip_Col_Height)}};
}

void to_json(json& j, const itemsVars& v) {
  j = json{{"sts", n(v.sts)}, {"sub_sts", n(v.sub_sts)}, {"itemtbl_no", n(v.itemtbl_no)}};
}

void to_json(json& j, const inputsVars& v) {
  j = json{{"sts", n(v.sts)},
           {"sub_sts", n(v.sub_sts)},
           {"button_width", v.button_width},
           {"button_height", v.button_height},
           {"button_initial_x", v.button_initial_x},
           {"button_initial_y", v.button_initial_y},
           {"button_chip_Col_Width", n(v.button_chip_Col_Width)},
           {"button_chip_Col_Height", n(v.button_chip_Col_Height)},
           {"button_max", n(v.button_max)},
           {"ans", v.ans.empty() ? json(nullptr) : json(v.ans)}};
}

void to_json(json& j, const pu_EscVars& v) {
  j = json{{"act_roomNo", n(v.act_roomNo)},        {"roomsvs", record_array(v.roomsvs)},
           {"actsvs", record_array(v.actsvs)},     {"itemsvs", record_array(v.itemsvs)},
           {"inputsvs", record_array(v.inputsvs)}, {"zoom_x", float_array(v.zoom_x)},
           {"zoom_y", float_array(v.zoom_y)},      {"zoom_scale", float_array(v.zoom_scale)}};
}

void to_json(json& j, const pu_itemTblVars& v) { j = json{{"sts", n(v.sts)}}; }

void to_json(json& j, const pu_commonVars& v) {
  j = json{{"room_width", v.room_width},
           {"room_height", v.room_height},
           {"room_initial_x", v.room_initial_x},
           {"room_initial_y", v.room_initial_y},
           {"room_chip_Col_Width", n(v.room_chip_Col_Width)},
           {"room_chip_Col_Height", n(v.room_chip_Col_Height)},
           {"item_width", v.item_width},
           {"item_height", v.item_height},
           {"item_initial_x", v.item_initial_x},
           {"item_initial_y", v.item_initial_y},
           {"item_chip_Col_Width", n(v.item_chip_Col_Width)},
           {"item_chip_Col_Height", n(v.item_chip_Col_Height)},
           {"input_width", v.input_width},
           {"input_height", v.input_height},
           {"input_initial_x", v.input_initial_x},
           {"input_initial_y", v.input_initial_y},
           {"input_chip_Col_Width", n(v.input_chip_Col_Width)},
           {"input_chip_Col_Height", n(v.input_chip_Col_Height)},
           {"itemtbl_width", v.itemtbl_width},
           {"itemtbl_height", v.itemtbl_height},
           {"itemtbl_initial_x", v.itemtbl_initial_x},
           {"itemtbl_initial_y", v.itemtbl_initial_y},
           {"itemtbl_chip_Col_Width", n(v.itemtbl_chip_Col_Width)},
           {"itemtbl_chip_Col_Height", n(v.itemtbl_chip_Col_Height)},
           {"inputButton", int8_array(v.inputButton)},
           {"actv_itemNo", n(v.actv_itemNo)},
           {"actv_zoom_itemNo", n(v.actv_zoom_itemNo)},
           {"actv_gameNo", n(v.actv_gameNo)},
           {"actv_inputNo", n(v.actv_inputNo)},
           {"actv_zoomNo", n(v.actv_zoomNo)},
           {"last_click_actNo", n(v.last_click_actNo)},
           {"last_click_clickNo", n(v.last_click_clickNo)}};
}

json to_json(const EscapeState& state) {
  return json{{"pu_escvs", record_array(state.pu_escvs)},
              {"pu_itemtblvs", record_array(state.pu_itemtblvs)},
              {"pu_comvs", [&] {
                 json c;
                 to_json(c, state.pu_comvs);
                 return c;
               }()}};
}

}  // namespace game
