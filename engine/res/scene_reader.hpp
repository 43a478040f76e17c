// Builds object trees from scene-file JSON (see docs/engine.md).
#pragma once
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/object.hpp"

namespace engine {

// Registers the engine's own component types (Image, Button, Animator, ...) once.
void register_builtin_types();

// Builds one object with its components and children. Unknown component types are written to
// the log and skipped. Links (call targets, groups) are resolved separately.
std::unique_ptr<Object> read_object(const nlohmann::json& j);

}  // namespace engine
