/*
 * Finds the system's fonts without linking fontconfig, by reading its configuration for folders
 * and then walking those folders for font files. A Reader starts at the main file, follows
 * includes as it meets them and gathers folders in reading order; repeats are dropped afterwards.
 * That order carries through to the file list, where it decides which font is tried first.
 * Whatever is missing or unreadable is passed over, so the worst outcome is a shorter or empty
 * list.
 */
#include "engine/platform/system_fonts.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/platform/files.hpp"

namespace engine::platform {
namespace {
namespace fs = std::filesystem;

// A configuration larger than this is not fontconfig's; the whole tree is a few dozen files.
constexpr std::size_t kMaxConfigBytes = 1 << 20;
// Counts every file tried, readable or not, over the whole tree of includes, which also bounds how
// deep they can nest.
constexpr int kMaxConfigFiles = 256;

// An unset variable and an empty one look the same to the callers, and both lead to the defaults.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string home() { return env("HOME"); }

std::string xdg_data_home() {
  std::string d = env("XDG_DATA_HOME");
  if (!d.empty()) return d;
  return home().empty() ? "" : home() + "/.local/share";
}
std::string xdg_config_home() {
  std::string d = env("XDG_CONFIG_HOME");
  if (!d.empty()) return d;
  return home().empty() ? "" : home() + "/.config";
}

// The text of an element's content, with the five XML entities a path may carry.
std::string unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    static const std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    bool done = false;
    for (auto [name, c] : kEntities)
      if (s.substr(i, name.size()) == name) {
        out += c;
        // The loop's own step adds the last one. Decoded text is not looked at again, so
        // "&amp;lt;" becomes "&lt;" and not "<".
        i += name.size() - 1;
        done = true;
        break;
      }
    // An ampersand that begins none of the five stays as it is.
    if (!done) out += '&';
  }
  auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!out.empty() && blank(static_cast<unsigned char>(out.back()))) out.pop_back();
  std::size_t lead = 0;
  while (lead < out.size() && blank(static_cast<unsigned char>(out[lead]))) ++lead;
  return out.substr(lead);
}

// Gives "" for an attribute that is absent or not quoted. In dir prefix="xdg" the key is found at
// 4, the quotes stand at 11 and 15, and the three characters between them are the value.
std::string attribute(std::string_view tag, std::string_view name) {
  const std::string key = std::string(name) + "=";
  std::size_t at = tag.find(key);
  if (at == std::string_view::npos || at + key.size() >= tag.size()) return "";
  const char quote = tag[at + key.size()];
  if (quote != '"' && quote != '\'') return "";
  const std::size_t end = tag.find(quote, at + key.size() + 1);
  if (end == std::string_view::npos) return "";
  return std::string(tag.substr(at + key.size() + 1, end - at - key.size() - 1));
}

// A <dir> or <include> path as fontconfig resolves it; relative ones are relative to the
// configuration file's folder (includes) or taken as they are (dirs), "" when unusable.
std::string resolve(const std::string& path, const std::string& prefix, const fs::path& config_dir, bool include) {
  if (path.empty()) return "";
  if (prefix == "xdg") {
    const std::string base = include ? xdg_config_home() : xdg_data_home();
    return base.empty() ? "" : base + "/" + path;
  }
  // With HOME set to /home/me, "~/.fonts" becomes "/home/me/.fonts"; without HOME the entry is
  // dropped.
  if (path[0] == '~') return home().empty() ? "" : home() + path.substr(1);
  if (prefix == "relative" || (include && path[0] != '/')) return (config_dir / path).string();
  return path;
}

// The state of one pass over the configuration. read_path and read_file call each other for nested
// includes and share these fields, so the file limit and the check for repeats hold across the
// whole pass.
struct Reader {
  std::vector<std::string> folders;
  std::set<std::string> seen_files;
  int files_read = 0;

  // A folder stands for the .conf files directly in it. A path that does not exist goes to
  // read_file, which gives up on it quietly.
  void read_path(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
      std::vector<std::string> confs;
      for (const auto& e : fs::directory_iterator(path, ec))
        if (e.path().extension() == ".conf") confs.push_back(e.path().string());
      std::sort(confs.begin(), confs.end());  // fontconfig reads them in name order
      for (const auto& c : confs) read_file(c);
    } else {
      read_file(path);
    }
  }

  void read_file(const std::string& path) {
    // The path is noted before the file is read, so a file that includes itself, directly or
    // through others, is not entered again.
    if (files_read >= kMaxConfigFiles || !seen_files.insert(path).second) return;
    ++files_read;
    FileLayer::ReadResult r = os_files().read_regular(path, kMaxConfigBytes);
    if (r.status != FileLayer::Read::kOk) return;
    const fs::path dir = fs::path(path).parent_path();
    const std::string_view text = r.data;
    std::size_t pos = 0;
    // A plain scan for two elements, not an XML parser: other tags are stepped over one at a time,
    // so a dir or include is found at any depth. Text that breaks off inside a comment, tag or
    // element ends the scan, keeping the folders found so far.
    while ((pos = text.find('<', pos)) != std::string_view::npos) {
      if (text.substr(pos, 4) == "<!--") {  // a comment may hold whole elements
        const std::size_t end = text.find("-->", pos + 4);
        if (end == std::string_view::npos) break;
        pos = end + 3;
        continue;
      }
      const std::size_t close = text.find('>', pos);
      if (close == std::string_view::npos) break;
      const std::string_view tag = text.substr(pos + 1, close - pos - 1);
      pos = close + 1;
      // A closing tag begins with the slash, so its name comes out empty and it is skipped below.
      std::string_view name = tag.substr(0, tag.find_first_of(" \t\r\n/"));
      if (name != "dir" && name != "include") continue;
      // An element closed in its own tag has no content; looking for its end tag would swallow
      // text up to that of a later element.
      if (tag.ends_with("/")) continue;
      const std::string end_tag = "</" + std::string(name) + ">";
      const std::size_t end = text.find(end_tag, pos);
      if (end == std::string_view::npos) break;
      const std::string value = unescape(text.substr(pos, end - pos));
      pos = end + end_tag.size();
      // An include is read on the spot, so its folders come before those listed further down in
      // this file.
      const std::string resolved = resolve(value, attribute(tag, "prefix"), dir, name == "include");
      if (resolved.empty()) continue;
      if (name == "dir")
        folders.push_back(resolved);
      else
        read_path(resolved);
    }
  }
};

}  // namespace

// FONTCONFIG_FILE wins over FONTCONFIG_PATH, which replaces only the folder of fonts.conf. The
// first mention of a folder fixes its place in the result.
std::vector<std::string> font_folders() {
  std::string config = env("FONTCONFIG_FILE");
  if (config.empty()) {
    const std::string dir = env("FONTCONFIG_PATH");
    config = (dir.empty() ? std::string("/etc/fonts") : dir) + "/fonts.conf";
  }
  Reader r;
  r.read_path(config);
  std::vector<std::string> out;
  for (auto& f : r.folders)
    if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
  return out;
}

std::vector<std::string> font_files_in(const std::vector<std::string>& folders) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const auto& folder : folders) {
    std::vector<std::string> here;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    // A folder that cannot be opened sets ec and adds nothing; an error on the way ends this
    // folder's walk but keeps the files already found.
    for (; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      std::string ext = it->path().extension().string();
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
      if (ext != ".ttf" && ext != ".otf" && ext != ".ttc") continue;
      // One listed folder may lie inside another; the file then counts for the folder that was
      // walked first.
      if (seen.insert(it->path().string()).second) here.push_back(it->path().string());
    }
    // The walk's order is unspecified, so names are sorted within each folder, while the folders
    // keep the order given.
    std::sort(here.begin(), here.end());
    out.insert(out.end(), here.begin(), here.end());
  }
  return out;
}

}  // namespace engine::platform
