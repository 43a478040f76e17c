// Builds object trees from scene-file JSON (see docs/engine.md).
#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/object.hpp"

namespace engine {

// Registers the engine's own component types (Image, Button, Animator, ...) once.
void register_builtin_types();

// How deep objects may nest in a scene file; deeper trees are refused, so no walk over a tree
// (drawing, hit testing, destroying) can run out of stack on one.
inline constexpr int kMaxSceneDepth = 256;
// The largest position, size or scale a scene file may give (canvas units).
inline constexpr float kMaxSceneCoordinate = 1e6f;
inline constexpr float kMaxSceneScale = 1000.0f;

// Builds one object with its components and children. Links (call targets, groups) are resolved
// separately. A member of the wrong type, a number out of range, an unknown component type or
// nesting deeper than kMaxSceneDepth makes the whole read fail:
// nullptr, and *error names the member by its JSON pointer below `where` and says what is wrong.
std::unique_ptr<Object> read_object(const nlohmann::json& j, std::string* error = nullptr,
                                    const std::string& where = "");

}  // namespace engine
