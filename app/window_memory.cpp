/*
 * Keeps three values, width, height and the full-screen flag, as key=value lines in one small text
 * file. Loading is all or nothing: it returns options only when each value was found and in range,
 * so a caller gets a complete placement or none. Saving must write the keys and number format that
 * loading looks for, so the two change together.
 */
#include "app/window_memory.hpp"

#include <charconv>
#include <filesystem>
#include <sstream>

#include "engine/platform/files.hpp"
#include "engine/sys/log.hpp"

namespace app {
namespace {

std::string file_in(const std::string& data_dir) { return (std::filesystem::path(data_dir) / "window.ini").string(); }

// The same bounds as --size.
bool valid_side(int v) { return v >= 64 && v <= 16384; }

}  // namespace

std::optional<engine::backend::Options> load_window_placement(const std::string& data_dir) {
  using Read = engine::platform::FileLayer::Read;
  const std::string path = file_in(data_dir);
  auto r = engine::platform::files().read_regular(path, 4096);
  // A missing file is no error and returns without a log line, unlike an unreadable or damaged
  // one.
  if (r.status == Read::kMissing) return std::nullopt;
  if (r.status != Read::kOk) {
    engine::log::write("window: " + path + " cannot be read; the window opens at its default size");
    return std::nullopt;
  }
  engine::backend::Options o;
  int found = 0;
  std::istringstream in(r.data);
  for (std::string line; std::getline(in, line);) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    int n = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // The number must fill the whole value: "1280" passes, while "1280px" or a trailing space
    // leaves the line uncounted.
    if (ec != std::errc() || end != value.data() + value.size()) continue;
    if (key == "width" && valid_side(n))
      o.width = n, found |= 1;
    else if (key == "height" && valid_side(n))
      o.height = n, found |= 2;
    else if (key == "fullscreen" && (n == 0 || n == 1))
      o.fullscreen = n == 1, found |= 4;
  }
  // Width, height and fullscreen set bits 1, 2 and 4, so 7 means each was accepted; without height
  // the result is 5.
  if (found != 7) {
    engine::log::write("window: " + path + " is damaged; the window opens at its default size");
    return std::nullopt;
  }
  return o;
}

bool save_window_placement(const std::string& data_dir, const engine::backend::Options& p) {
  const std::string text = "width=" + std::to_string(p.width) + "\nheight=" + std::to_string(p.height) +
                           "\nfullscreen=" + (p.fullscreen ? "1" : "0") + "\n";
  std::string error;
  if (engine::platform::write_durably(engine::platform::files(), file_in(data_dir), text, &error)) return true;
  engine::log::write("window: the size is not kept: " + error);
  return false;
}

}  // namespace app
