// The state dump of the replay runner: providers register a JSON view of their state by name.
#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace engine::dump {

void add_provider(const std::string& name, std::function<nlohmann::json()> provider);
void remove_provider(const std::string& name);
// { name: provider(), ... } for every registered provider.
nlohmann::json providers();
// One provider's view, or nothing when no provider has that name.
std::optional<nlohmann::json> provider(const std::string& name);

}  // namespace engine::dump
