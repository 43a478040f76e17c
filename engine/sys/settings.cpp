#include "engine/sys/settings.hpp"

#include <charconv>
#include <fstream>

#include "engine/sys/log.hpp"

namespace engine::settings {
namespace {

const std::map<std::string, std::string>& defaults() {
  static const std::map<std::string, std::string> d = {
      {kWebBaseUrl, "https://contact.escape-rooms.example"},
      {kStoreId, "example.escape.rooms"},
      {kStorePassword, "Tq8vWmZ2cLr5NbKx7HdP"},
      {kStoreSalt, "Jd4RwX9pGe2MkT7sYb3C"},
      {kFixedStep, "0.02"},
      {kNetReachable, "auto"},
      {kHttpTimeout, "15"},
      {kHttpMaxReply, "65536"},
  };
  return d;
}

std::map<std::string, std::string>& overrides() {
  static std::map<std::string, std::string> o;
  return o;
}

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

}  // namespace

std::string get(const std::string& key) {
  if (auto it = overrides().find(key); it != overrides().end()) return it->second;
  if (auto it = defaults().find(key); it != defaults().end()) return it->second;
  return {};
}

float get_float(const std::string& key, float fallback) {
  std::string v = get(key);
  float out = fallback;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  return (ec == std::errc() && p == v.data() + v.size()) ? out : fallback;
}

long get_int(const std::string& key, long fallback) {
  std::string v = get(key);
  long out = fallback;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  return (ec == std::errc() && p == v.data() + v.size()) ? out : fallback;
}

bool get_bool(const std::string& key, bool fallback) {
  std::string v = get(key);
  if (v == "true" || v == "1" || v == "yes") return true;
  if (v == "false" || v == "0" || v == "no") return false;
  return fallback;
}

void set(const std::string& key, const std::string& value) { overrides()[key] = value; }

bool set_from_argument(const std::string& kv) {
  auto eq = kv.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  set(trim(kv.substr(0, eq)), trim(kv.substr(eq + 1)));
  return true;
}

bool load_file(const std::string& path) {
  std::ifstream in(path);
  if (!in) return true;  // no file: nothing to override
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    if (!set_from_argument(t)) log::write("settings: " + path + ":" + std::to_string(n) + " is not KEY=VALUE");
  }
  return !in.bad();
}

void reset() { overrides().clear(); }

}  // namespace engine::settings
