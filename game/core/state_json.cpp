// JSON of the escape state for the state dump.
#include "game/core/state_json.hpp"

namespace game {

namespace {

using nlohmann::json;

// int8 fields go out as plain ints so that no JSON library treats them as characters.
int n(std::int8_t v) { return v; }

// The dump is built for every check a replay makes, so the builders below fill arrays and objects
// in place: a braced json{{key, value}, ...} first builds every pair as an array of its own.
template <std::size_t N>
json int8_array(const std::array<std::int8_t, N>& a) {
  // get_ref throws unless the value already holds the requested type, so the empty array has to
  // exist before items can refer to its vector.
  json out = json::array();
  auto& items = out.get_ref<json::array_t&>();
  items.reserve(N);
  for (std::int8_t v : a) items.emplace_back(n(v));
  return out;
}

// Each float widens exactly to json's double, so the dump shows the stored single-precision value
// rather than the decimal in the source: a scale written as 3.7f prints as 3.700000047683716, and
// comparing it with the double 3.7 fails. NaN or infinity would print as null.
template <std::size_t N>
json float_array(const std::array<float, N>& a) {
  json out = json::array();
  auto& items = out.get_ref<json::array_t&>();
  items.reserve(N);
  for (float v : a) items.emplace_back(v);
  return out;
}

// Appends a null element per record and lets the to_json overload for that record type fill it
// where it stands, so no finished object has to be moved in. Order is kept, so an element's
// position is its record's index. An empty container gives [] rather than null.
template <typename Records>
json record_array(const Records& a) {
  json out = json::array();
  auto& items = out.get_ref<json::array_t&>();
  items.reserve(a.size());
  for (const auto& v : a) to_json(items.emplace_back(), v);
  return out;
}

}  // namespace

// The assignment of an empty object matters twice, here and in the other record overloads: get_ref
// would throw on the null element that record_array passes in, and emplace keeps an entry that
// already exists, so a reused j would go on showing its old values.
void to_json(json& j, const roomsVars& v) {
  j = json::object();
  j.get_ref<json::object_t&>().emplace("arrow", int8_array(v.arrow));
}

// The order of these calls does not reach the output: json's default object type is a map sorted
// by key, so chip_Col_Height is printed first.
void to_json(json& j, const actsVars& v) {
  j = json::object();
  auto& o = j.get_ref<json::object_t&>();
  o.emplace("sts", n(v.sts));
  o.emplace("sub_sts", n(v.sub_sts));
  o.emplace("sts_tmp", n(v.sts_tmp));
  o.emplace("sub_sts_tmp", n(v.sub_sts_tmp));
  o.emplace("click_bit_sts", v.click_bit_sts);
  o.emplace("width", v.width);
  o.emplace("height", v.height);
  o.emplace("initial_x", v.initial_x);
  o.emplace("initial_y", v.initial_y);
  o.emplace("chip_Col_Width", n(v.chip_Col_Width));
  o.emplace("chip_Col_Height", n(v.chip_Col_Height));
}

void to_json(json& j, const itemsVars& v) {
  j = json::object();
  auto& o = j.get_ref<json::object_t&>();
  o.emplace("sts", n(v.sts));
  o.emplace("sub_sts", n(v.sub_sts));
  o.emplace("itemtbl_no", n(v.itemtbl_no));
}

void to_json(json& j, const inputsVars& v) {
  j = json::object();
  auto& o = j.get_ref<json::object_t&>();
  o.emplace("sts", n(v.sts));
  o.emplace("sub_sts", n(v.sub_sts));
  o.emplace("button_width", v.button_width);
  o.emplace("button_height", v.button_height);
  o.emplace("button_initial_x", v.button_initial_x);
  o.emplace("button_initial_y", v.button_initial_y);
  o.emplace("button_chip_Col_Width", n(v.button_chip_Col_Width));
  o.emplace("button_chip_Col_Height", n(v.button_chip_Col_Height));
  o.emplace("button_max", n(v.button_max));
  // Both branches are wrapped in json because the conditional operator needs one common type. The
  // answer stays text so that leading zeros survive: input 0 of stage 0 gives
  // "04010300000000000000".
  o.emplace("ans", v.ans.empty() ? json(nullptr) : json(v.ans));
}

// The arrays go out whole, including slots the stage tables do not name. Stage 0 lists zooms 0 to
// 10 and 20, yet index 11 is written too, which keeps a position in zoom_x, zoom_y and zoom_scale
// equal to the zoom number.
void to_json(json& j, const pu_EscVars& v) {
  j = json::object();
  auto& o = j.get_ref<json::object_t&>();
  o.emplace("act_roomNo", n(v.act_roomNo));
  o.emplace("roomsvs", record_array(v.roomsvs));
  o.emplace("actsvs", record_array(v.actsvs));
  o.emplace("itemsvs", record_array(v.itemsvs));
  o.emplace("inputsvs", record_array(v.inputsvs));
  o.emplace("zoom_x", float_array(v.zoom_x));
  o.emplace("zoom_y", float_array(v.zoom_y));
  o.emplace("zoom_scale", float_array(v.zoom_scale));
}

void to_json(json& j, const pu_itemTblVars& v) {
  j = json::object();
  j.get_ref<json::object_t&>().emplace("sts", n(v.sts));
}

void to_json(json& j, const pu_commonVars& v) {
  j = json::object();
  auto& o = j.get_ref<json::object_t&>();
  o.emplace("room_width", v.room_width);
  o.emplace("room_height", v.room_height);
  o.emplace("room_initial_x", v.room_initial_x);
  o.emplace("room_initial_y", v.room_initial_y);
  o.emplace("room_chip_Col_Width", n(v.room_chip_Col_Width));
  o.emplace("room_chip_Col_Height", n(v.room_chip_Col_Height));
  o.emplace("item_width", v.item_width);
  o.emplace("item_height", v.item_height);
  o.emplace("item_initial_x", v.item_initial_x);
  o.emplace("item_initial_y", v.item_initial_y);
  o.emplace("item_chip_Col_Width", n(v.item_chip_Col_Width));
  o.emplace("item_chip_Col_Height", n(v.item_chip_Col_Height));
  o.emplace("input_width", v.input_width);
  o.emplace("input_height", v.input_height);
  o.emplace("input_initial_x", v.input_initial_x);
  o.emplace("input_initial_y", v.input_initial_y);
  o.emplace("input_chip_Col_Width", n(v.input_chip_Col_Width));
  o.emplace("input_chip_Col_Height", n(v.input_chip_Col_Height));
  o.emplace("itemtbl_width", v.itemtbl_width);
  o.emplace("itemtbl_height", v.itemtbl_height);
  o.emplace("itemtbl_initial_x", v.itemtbl_initial_x);
  o.emplace("itemtbl_initial_y", v.itemtbl_initial_y);
  o.emplace("itemtbl_chip_Col_Width", n(v.itemtbl_chip_Col_Width));
  o.emplace("itemtbl_chip_Col_Height", n(v.itemtbl_chip_Col_Height));
  o.emplace("inputButton", int8_array(v.inputButton));
  o.emplace("actv_itemNo", n(v.actv_itemNo));
  o.emplace("actv_zoom_itemNo", n(v.actv_zoom_itemNo));
  o.emplace("actv_gameNo", n(v.actv_gameNo));
  o.emplace("actv_inputNo", n(v.actv_inputNo));
  o.emplace("actv_zoomNo", n(v.actv_zoomNo));
  o.emplace("last_click_actNo", n(v.last_click_actNo));
  o.emplace("last_click_clickNo", n(v.last_click_clickNo));
}

json to_json(const EscapeState& state) {
  json j = json::object();
  auto& o = j.get_ref<json::object_t&>();
  o.emplace("pu_escvs", record_array(state.pu_escvs));
  o.emplace("pu_itemtblvs", record_array(state.pu_itemtblvs));
  // The index operator inserts a null entry and returns a reference to it, which the two-argument
  // overload then fills in place. This is a single record, so it becomes an object and not an
  // array.
  to_json(o["pu_comvs"], state.pu_comvs);
  return j;
}

}  // namespace game
