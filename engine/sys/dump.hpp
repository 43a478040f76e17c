// The state dump of the replay runner: providers register a JSON view of their state by name.
#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace engine::dump {

void add_provider(const std::string& name, std::function<nlohmann::json()> provider);
void remove_provider(const std::string& name);
// { name: provider(), ... } for every registered provider.
nlohmann::json providers();

}  // namespace engine::dump
