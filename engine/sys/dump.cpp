#include "engine/sys/dump.hpp"

#include <map>

namespace engine::dump {
namespace {
std::map<std::string, std::function<nlohmann::json()>>& list() {
  static std::map<std::string, std::function<nlohmann::json()>> l;
  return l;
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

}  // namespace engine::dump
