// The escape state as JSON under its own field names, for the state dump that replays and tests
// assert on. Numbers of things come out as signed numbers (none is -1), floats as numbers, an
// answer as its text or null while the input has none.
#pragma once
#include <nlohmann/json.hpp>

#include "game/core/esc_state.hpp"

namespace game {

// {"pu_escvs": [one per stage], "pu_itemtblvs": [...7], "pu_comvs": {...}}
nlohmann::json to_json(const EscapeState& state);

// The single records, found by nlohmann's conversions too (`nlohmann::json j = record;`).
void to_json(nlohmann::json& j, const roomsVars& v);
void to_json(nlohmann::json& j, const actsVars& v);
void to_json(nlohmann::json& j, const itemsVars& v);
void to_json(nlohmann::json& j, const inputsVars& v);
void to_json(nlohmann::json& j, const pu_EscVars& v);
void to_json(nlohmann::json& j, const pu_itemTblVars& v);
void to_json(nlohmann::json& j, const pu_commonVars& v);

}  // namespace game
