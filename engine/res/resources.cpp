/*
 * Turns resource paths without extension into files of the content folder. The picture and audio
 * loaders only make a record that names the file, while load_json reads, parses and keeps the
 * document. The folder itself is held by the platform; two tables here depend on it, the JSON
 * cache and the misses already logged. They have no lock, so the loaders are for one thread at a
 * time.
 */
#include "engine/res/resources.hpp"

#include <map>
#include <set>

#include "engine/platform/platform.hpp"
#include "engine/sys/log.hpp"

namespace engine::res {
namespace {
// Scenes are some hundred kilobytes; anything far larger is not one of ours.
constexpr std::size_t kMaxJsonBytes = 32u << 20;
const std::string& dir() { return platform::current().content_root(); }
// Decoded JSON is kept: scenes and templates are read again on every load otherwise.
std::map<std::string, std::shared_ptr<const nlohmann::json>>& json_cache() {
  static std::map<std::string, std::shared_ptr<const nlohmann::json>> c;
  return c;
}
// A missing file is named once with where it was looked for: a frame asks for the same picture
// again and again.
std::set<std::string>& reported() {
  static std::set<std::string> r;
  return r;
}
void report_missing(const char* kind, std::string_view path, std::initializer_list<const char*> exts) {
  std::string key(path);
  if (!reported().insert(key).second) return;
  std::string tried;
  // For a sound "Audio/a" this gives "Audio/a.wav or Audio/a.ogg".
  for (const char* e : exts) tried += std::string(tried.empty() ? "" : " or ") + key + e;
  log::write(std::string("missing ") + kind + " " + key + ": no " + tried + " in " + dir());
}
}  // namespace

void set_content_dir(const std::string& d) {
  platform::current().set_content_root(d);
  // Both tables are keyed by path without the folder, so old entries would answer for the new one.
  // A caller still holding a cached document keeps it alive through its shared_ptr.
  json_cache().clear();
  reported().clear();
}
const std::string& content_dir() { return dir(); }

std::optional<std::string> resolve(std::string_view path, std::initializer_list<const char*> exts) {
  for (const char* ext : exts) {
    std::string asset = std::string(path) + ext;
    if (platform::current().has_asset(asset)) return asset;
  }
  return std::nullopt;
}

std::shared_ptr<const Picture> load_picture(std::string_view path) {
  auto f = resolve(path, {".png", ".jpg"});
  if (!f) {
    report_missing("picture", path, {".png", ".jpg"});
    return nullptr;
  }
  return std::make_shared<Picture>(Picture{std::string(path), *f});
}

std::shared_ptr<const AudioClip> load_audio(std::string_view path) {
  auto f = resolve(path, {".wav", ".ogg"});
  if (!f) {
    report_missing("sound", path, {".wav", ".ogg"});
    return nullptr;
  }
  std::string p(path);
  auto slash = p.rfind('/');
  return std::make_shared<AudioClip>(AudioClip{p, slash == std::string::npos ? p : p.substr(slash + 1), *f});
}

std::shared_ptr<const nlohmann::json> load_json(std::string_view path) {
  std::string key(path);
  if (auto it = json_cache().find(key); it != json_cache().end()) return it->second;
  auto f = resolve(path, {".json"});
  // Unlike the other loaders this one logs nothing for a missing file, so the caller has to.
  // Failures are not cached: the next call tries again.
  if (!f) return nullptr;
  std::string error;
  auto bytes = platform::current().read_asset(*f, kMaxJsonBytes, &error);
  if (!bytes) {
    log::write("resource " + key + ": " + platform::current().describe_asset(*f) + " cannot be read: " + error);
    return nullptr;
  }
  // The false turns exceptions off: bad text gives a discarded value instead.
  nlohmann::json j = nlohmann::json::parse(*bytes, nullptr, false);
  if (j.is_discarded()) {
    log::write("resource " + key + ": " + platform::current().describe_asset(*f) + " is not valid JSON");
    return nullptr;
  }
  auto shared = std::make_shared<const nlohmann::json>(std::move(j));
  json_cache()[key] = shared;
  return shared;
}

}  // namespace engine::res
