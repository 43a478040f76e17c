// The scene reader on any text: it parses, is refused with a reason, or builds a tree; never more
// than that. The game's behaviour types are registered, as in the game.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/world.hpp"
#include "engine/res/scene_reader.hpp"
#include "engine/sys/log.hpp"
#include "game/register.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    engine::log::set_stderr(false);
    game::register_all();
    return true;
  }();
  (void)ready;
  const nlohmann::json j = nlohmann::json::parse(data, data + size, nullptr, false);
  if (j.is_discarded()) return 0;
  const nlohmann::json* objects = &j;
  if (j.is_object() && j.contains("objects") && j["objects"].is_array()) objects = &j["objects"];
  if (objects->is_array()) {
    for (const auto& o : *objects) engine::read_object(o);
  } else {
    engine::read_object(*objects);
  }
  return 0;
}
