// Device facts from the platform, build facts from compile definitions, and the device
// identifier file.
#include "engine/sys/system.hpp"

#include <cctype>
#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>

#include "engine/platform/files.hpp"
#include "engine/platform/platform.hpp"
#include "engine/sys/log.hpp"
#include "engine/sys/settings.hpp"

#ifndef ESCAPE_PRODUCT_NAME
#define ESCAPE_PRODUCT_NAME "Escape"
#endif
#ifndef ESCAPE_VERSION
#define ESCAPE_VERSION "0.0.0"
#endif

namespace engine::sys {
namespace {

struct State {
  std::string data_dir;
  std::string device_id;  // cached for the current data folder
};
State& state() {
  static State s;
  return s;
}

bool is_device_id(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s) {
    if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::string new_device_id() {
  std::random_device rd;  // the system's entropy source
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 4; ++i) {
    std::uint32_t word = rd();
    for (int k = 0; k < 8; ++k, word >>= 4) id += kHex[word & 0xF];
  }
  return id;
}

// Written durably (temporary file, sync, rename, folder sync): a crash never leaves a half-written
// id behind, and a power cut after the first start cannot lose it and make a new one.
bool write_id_file(const std::filesystem::path& file, const std::string& id) {
  platform::files().make_folders(file.parent_path().string());
  std::string error;
  if (platform::write_durably(platform::files(), file.string(), id + "\n", &error)) return true;
  log::write("device id: " + error);
  return false;
}

}  // namespace

void set_data_dir(const std::string& dir) {
  State& s = state();
  if (dir != s.data_dir) s.device_id.clear();
  s.data_dir = dir;
}

const std::string& data_dir() { return state().data_dir; }

std::string device_id() {
  State& s = state();
  if (!s.device_id.empty()) return s.device_id;
  if (auto own = platform::current().device_id(); own && !own->empty()) return s.device_id = *own;
  if (s.data_dir.empty()) {
    s.device_id = new_device_id();
    log::write("device id: no data folder; the id lasts for this run only");
    return s.device_id;
  }
  const std::filesystem::path file = std::filesystem::path(s.data_dir) / "device-id";
  {
    auto read = platform::files().read_regular(file.string(), 64);
    std::string id = read.data.substr(0, read.data.find('\n'));
    if (read.status == platform::FileLayer::Read::kOk && is_device_id(id)) {
      s.device_id = id;
      return s.device_id;
    }
    if (read.status != platform::FileLayer::Read::kMissing)
      log::write("device id: " + file.string() + " is not a device id; making a new one");
  }
  s.device_id = new_device_id();
  if (!write_id_file(file, s.device_id)) {
    log::write("device id: cannot write " + file.string() + "; the id lasts for this run only");
  }
  return s.device_id;
}

std::string device_name() { return platform::current().device_name(); }
std::string os_text() { return platform::current().os_text(); }

std::string product_name() { return ESCAPE_PRODUCT_NAME; }
std::string version_text() { return ESCAPE_VERSION; }

int local_millisecond() {
  // Time zones differ from UTC by whole minutes, so the millisecond part is the same in both.
  auto since_epoch = platform::current().wall_clock().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count() % 1000;
  return static_cast<int>(ms < 0 ? ms + 1000 : ms);
}

namespace {

// The store's own scheme opens only where the platform says so (a phone with the store's app);
// elsewhere its web page for the same identifier stands in.
std::string openable_here(const std::string& url) {
  static constexpr std::string_view kMarket = "market://details?id=";
  if (url.rfind(kMarket, 0) != 0 || platform::current().opens_store_links()) return url;
  const std::string web = settings::get(settings::kStoreWebUrl);
  if (web.empty()) return url;
  std::string page = web + url.substr(kMarket.size());
  log::write("open url: " + url + " cannot be opened on this system; opening " + page + " instead");
  return page;
}

}  // namespace

void open_url(const std::string& url) {
  const std::string target = openable_here(url);
  std::string why;
  if (!platform::current().open_url(target, &why)) log::write("open url " + target + " failed: " + why);
}

}  // namespace engine::sys
