#include "engine/sys/dump.hpp"

#include <map>

namespace engine::dump {
namespace {
// Never destroyed: objects with static lifetime (a backend kept by a fuzz target or a test) remove
// their providers at exit, after function statics made later than them are gone.
std::map<std::string, std::function<nlohmann::json()>>& list() {
  static auto* l = new std::map<std::string, std::function<nlohmann::json()>>;
  return *l;
}
}  // namespace

void add_provider(const std::string& name, std::function<nlohmann::json()> provider) {
  list()[name] = std::move(provider);
}
void remove_provider(const std::string& name) { list().erase(name); }

nlohmann::json providers() {
  nlohmann::json out = nlohmann::json::object();
  for (auto& [name, p] : list()) out[name] = p();
  return out;
}

std::optional<nlohmann::json> provider(const std::string& name) {
  auto it = list().find(name);
  if (it == list().end()) return std::nullopt;
  return it->second();
}

}  // namespace engine::dump
