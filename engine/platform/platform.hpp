// Everything the engine asks of the system it runs on, in one place. A port implements this
// class (and make_native()) and nothing else: the engine reads its assets, keeps its saves, asks
// for device facts, the network, links and the time only through here.
//
// Three implementations: desktop (SDL and POSIX, engine/platform/desktop/), headless (plain
// folders, fixed device facts, a recorded link list; every in-process test runs on it) and the
// browser's (engine/platform/web/).
//
// All calls come from the game thread.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/files.hpp"

namespace engine::platform {

// An asset opened for reading piece by piece (a sound that streams, a font read as it is used).
class Stream {
 public:
  virtual ~Stream() = default;
  virtual std::int64_t size() const = 0;
  // Reads up to `n` bytes at the position and moves past them; 0 at the end, -1 on an error.
  virtual std::int64_t read(void* into, std::size_t n) = 0;
  // Moves to `offset` bytes from the start; false (and no move) outside 0..size().
  virtual bool seek(std::int64_t offset) = 0;
  virtual std::int64_t tell() const = 0;
};

// A stream over bytes already in memory.
std::unique_ptr<Stream> stream_of(std::string bytes);

class Platform {
 public:
  virtual ~Platform() = default;

  // "desktop", "headless", "web": for the log and the help text.
  virtual std::string name() const = 0;

  // ---- Folders
  // The player's data folder when the command line names none (preferences, log, device id).
  virtual std::string default_data_dir() = 0;

  // ---- Assets, by content path: a path relative to the content root, with its extension
  // ("Pictures/Title.png", "Scenes/Title.json"). Paths that would leave the root ("..",
  // absolute) are refused by every implementation.
  virtual void set_content_root(const std::string& root) = 0;
  virtual const std::string& content_root() const = 0;
  virtual bool has_asset(const std::string& path) = 0;
  // The whole asset, at most `max_bytes`; nullopt with the reason in *error.
  virtual std::optional<std::string> read_asset(const std::string& path, std::size_t max_bytes, std::string* error) = 0;
  // The asset as a stream; by default read whole and served from memory.
  virtual std::unique_ptr<Stream> open_asset(const std::string& path, std::size_t max_bytes, std::string* error);
  // Where an asset is, for messages a person reads ("content/Pictures/Title.png").
  virtual std::string describe_asset(const std::string& path) const { return content_root() + "/" + path; }

  // ---- Saves: small files read whole and written durably (see files.hpp).
  virtual FileLayer& files() = 0;

  // ---- Device facts
  // An identifier the system keeps for this device, where it has one (a phone); nullopt, and
  // the engine makes one and keeps it in the data folder.
  virtual std::optional<std::string> device_id() { return std::nullopt; }
  virtual std::string device_name() = 0;  // host name
  virtual std::string os_text() = 0;      // system name and release, e.g. "Linux 6.1.0"

  // ---- Network: whether some network is there at all (not whether a server answers).
  virtual bool network_reachable() = 0;

  // ---- Links: hands `url` to the system's opener; false with the reason in *error.
  virtual bool open_url(const std::string& url, std::string* error) = 0;
  // Whether the opener takes the app store's own links ("market://details?id=..."): only where
  // the store's app is (a phone). Elsewhere the engine opens the store's web page instead.
  virtual bool opens_store_links() const { return false; }

  // ---- Fonts: the system's font files, for characters the game's own font has no glyph for,
  // in the order to try them (a font library opens them by path); none by default.
  virtual std::vector<std::string> system_font_files() { return {}; }

  // ---- Clock
  virtual std::chrono::system_clock::time_point wall_clock() { return std::chrono::system_clock::now(); }
  virtual std::chrono::steady_clock::time_point monotonic() { return std::chrono::steady_clock::now(); }
};

// The platform in use: the one set, else a headless one made on first use.
Platform& current();
// Sets the platform in use (not owned; nullptr goes back to the default headless one).
void set_current(Platform* platform);

// The platform this executable was built for (desktop or web): defined by the platform library
// the executable links, so the common code chooses no platform itself.
std::unique_ptr<Platform> make_native();

// The null platform: assets and saves in plain folders, the data folder given (or a "data"
// folder in the working folder), device facts fixed, the network there, links recorded.
class Headless;
std::unique_ptr<Headless> make_headless(const std::string& data_dir = {});

// True for a content path that stays inside the content root.
bool inside_root(const std::string& path);

}  // namespace engine::platform
